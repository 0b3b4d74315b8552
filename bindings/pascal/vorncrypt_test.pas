{ The Pascal unit against the built library: record sizes, every one of
  the 28 declarations called, the fixed answers of known_answers.txt (its
  path is the first argument) and the rules of the interface. A wrong
  calling convention, argument order or record layout changes an answer. }
program vorncrypt_test;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

uses
  SysUtils, VornCrypt;

var
  Passed: Integer = 0;
  Failed: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  if Condition then
    Inc(Passed)
  else
  begin
    Inc(Failed);
    WriteLn('FAILED: ', What);
  end;
end;

procedure CheckEqual(const Got, Wanted, What: string);
begin
  Check(Got = Wanted, What + ': got ' + Got + ', wanted ' + Wanted);
end;

function HexToNumber(const Hex: string): TBigNumber;
var
  I, Digit, Place: Integer;
begin
  FillChar(Result, SizeOf(Result), 0);
  for I := 0 to Length(Hex) - 1 do
  begin
    Digit := StrToInt('$' + Hex[Length(Hex) - I]);
    Place := 1 + I div 4;
    Result.Words[Place] := Result.Words[Place] or (Digit shl (4 * (I mod 4)));
    if Digit <> 0 then
      if Place > Result.Words[0] then
        Result.Words[0] := Place;
  end;
end;

function NumberToHex(const Number: TBigNumber): string;
var
  I: Integer;
begin
  Result := '';
  for I := Number.Words[0] downto 1 do
    Result := Result + LowerCase(IntToHex(Number.Words[I], 4));
  while (Length(Result) > 1) and (Result[1] = '0') do
    Delete(Result, 1, 1);
  if Result = '' then
    Result := '0';
end;

function IsAllZero(const Pair: TNumberPair): Boolean;
var
  I: Integer;
begin
  Result := True;
  for I := 0 to 18 do
    Result := Result and (Pair.First.Words[I] = 0) and (Pair.Second.Words[I] = 0);
end;

var
  Known: array of record Name, Hex: string; end;

function Answer(const Name: string): string;
var
  I: Integer;
begin
  for I := 0 to High(Known) do
    if Known[I].Name = Name then
      Exit(Known[I].Hex);
  raise Exception.Create('known_answers.txt lacks ' + Name);
end;

procedure ReadKnownAnswers(const Path: string);
var
  F: TextFile;
  Line: string;
  Space: Integer;
begin
  AssignFile(F, Path);
  Reset(F);
  while not Eof(F) do
  begin
    ReadLn(F, Line);
    Space := Pos(' ', Line);
    if (Line = '') or (Line[1] = '#') or (Space = 0) then
      Continue;
    SetLength(Known, Length(Known) + 1);
    Known[High(Known)].Name := Copy(Line, 1, Space - 1);
    Known[High(Known)].Hex := Copy(Line, Space + 1, MaxInt);
  end;
  CloseFile(F);
end;

{ From $FFFFFFFF, 'abc' and its terminator give $4DFC7F47 however they are
  fed, and the prefixed names give what their twins give. }
procedure TestChecksums;
const
  Bytes: array[0..3] of Byte = ($61, $62, $63, 0);
var
  Crc: array[0..9] of UInt32;
  I: Integer;
begin
  for I := 0 to High(Crc) do
    Crc[I] := $FFFFFFFF;
  DoCRCString('abc', Crc[0]);
  VornCrypt_DoCRCString('abc', Crc[1]);
  DoCRCData(@Bytes, Crc[2], 4);
  VornCrypt_DoCRCData(@Bytes, Crc[3], 4);
  for I := 0 to 3 do
  begin
    DoCRC8(Bytes[I], Crc[4]);
    VornCrypt_DoCRC8(Bytes[I] or $100, Crc[5]);  { only the low 8 bits count }
  end;
  DoCRC16($6261, Crc[6]);
  DoCRC16($0063, Crc[6]);
  VornCrypt_DoCRC16($6261, Crc[7]);
  VornCrypt_DoCRC16($10063, Crc[7]);
  DoCRC32($00636261, Crc[8]);
  VornCrypt_DoCRC32($00636261, Crc[9]);
  for I := 0 to High(Crc) do
    CheckEqual(IntToHex(Crc[I], 8), '4DFC7F47', 'checksum of abc, way ' + IntToStr(I));
  CheckEqual(IntToHex(CalcUserCRC(' A B  C'), 8), '4DFC7F47', 'CalcUserCRC');
  CheckEqual(IntToHex(VornCrypt_CalcUserCRC('a b c'), 8), '4DFC7F47', 'VornCrypt_CalcUserCRC');
  Crc[0] := $12345678;
  DoCRCData(@Bytes, Crc[0], 0);
  CheckEqual(IntToHex(Crc[0], 8), '12345678', 'DoCRCData of length 0 feeds nothing');
end;

procedure TestCooking;
var
  Buffer: array[0..79] of AnsiChar;
begin
  CookText(Buffer, '  Ada   LOVELACE ', SizeOf(Buffer));
  CheckEqual(string(Buffer), 'adalovelace', 'CookText');
  VornCrypt_CookText(Buffer, 'A B  C', SizeOf(Buffer));
  CheckEqual(string(Buffer), 'abc', 'VornCrypt_CookText');
  CookKey(Buffer, '12-AB:cd Ef', SizeOf(Buffer));
  CheckEqual(string(Buffer), '12abcdef', 'CookKey');
  CookText(Buffer, 'ABCDEF', 3);
  CheckEqual(string(Buffer), 'ab', 'CookText writes at most Size - 1 characters');
end;

procedure TestPublicKeyOperations;
var
  D, K, M, E, Q, Message, Shared, Received, Recovered: TBigNumber;
  Pair, Twin: TNumberPair;
begin
  Check(VornCrypt_Init = 0, 'VornCrypt_Init');
  D := HexToNumber(Answer('private_key'));
  K := HexToNumber(Answer('one_time'));
  M := HexToNumber(Answer('value'));
  VornCrypt_MakePublicKey(Q, D);
  CheckEqual(NumberToHex(Q), Answer('public_key'), 'MakePublicKey');

  FillChar(Pair, SizeOf(Pair), $6B);
  VornCrypt_Sign(D, K, M, Pair);
  CheckEqual(NumberToHex(Pair.First), Answer('r'), 'Sign: r');
  CheckEqual(NumberToHex(Pair.Second), Answer('s'), 'Sign: s');
  VornCrypt_EncodePublic(D, K, M, Twin);
  Check(CompareMem(@Pair, @Twin, SizeOf(Pair)), 'EncodePublic is Sign');
  Check(VornCrypt_Verify(Q, M, Pair) = 1, 'Verify a genuine pair');
  VornCrypt_DecodePublic(Q, Recovered, Pair);
  CheckEqual(NumberToHex(Recovered), Answer('value'), 'DecodePublic');
  Inc(Pair.Second.Words[1]);
  Check(VornCrypt_Verify(Q, M, Pair) = 0, 'Verify a changed pair');

  E := HexToNumber(Answer('sender_one_time'));
  Shared := E;
  VornCrypt_EncodeSecret(Q, Message, Shared);
  CheckEqual(NumberToHex(Message), Answer('message'), 'EncodeSecret: message');
  CheckEqual(NumberToHex(Shared), Answer('shared'), 'EncodeSecret: shared value');
  VornCrypt_DecodeSecret(D, Message, Received);
  CheckEqual(NumberToHex(Received), Answer('shared'), 'DecodeSecret');

  VornCrypt_Quit;
  VornCrypt_MakePublicKey(Q, D);
  CheckEqual(NumberToHex(Q), '0', 'MakePublicKey after Quit writes zero');
end;

procedure TestPairs;
var
  Pair, Before: TNumberPair;
begin
  FillChar(Pair, SizeOf(Pair), $6B);
  Before := Pair;
  VornCrypt_PairBegin(Pair);
  Check(CompareMem(@Pair, @Before, SizeOf(Pair)), 'PairBegin touches nothing');
  VornCrypt_PairEnd(Pair);
  Check(IsAllZero(Pair), 'PairEnd clears');
  FillChar(Pair, SizeOf(Pair), $6B);
  VornCrypt_Clear(Pair);
  Check(IsAllZero(Pair), 'Clear clears');
  Check(AssembleKeys(Pair, '01000101000a') = 1, 'AssembleKeys reads pair text');
  CheckEqual(NumberToHex(Pair.First) + ' ' + NumberToHex(Pair.Second), 'a 1',
    'AssembleKeys: s comes first');
  Check(AssembleKeys(Pair, '0100') = 0, 'AssembleKeys refuses a lone number');
end;

begin
  ReadKnownAnswers(ParamStr(1));
  Check(SizeOf(TBigNumber) = 38, 'TBigNumber is 19 words');
  Check(SizeOf(TNumberPair) = 76, 'TNumberPair is 38 words');
  TestChecksums;
  TestCooking;
  TestPublicKeyOperations;
  TestPairs;
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then
    Halt(1);
end.
