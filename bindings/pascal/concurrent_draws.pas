{ Draws from the system's random source as many times as its argument
  says, each draw opening the source anew; two of these run at once must
  both succeed, as two programs issuing keys at the same moment do. }
program concurrent_draws;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

uses
  SysUtils, VornCrypt;

var
  Buffer: array[0..31] of Byte;
  I: Integer;
begin
  for I := 1 to StrToInt(ParamStr(1)) do
    SystemRandom(Buffer, SizeOf(Buffer));
  WriteLn(ParamStr(1), ' draws');
end.
