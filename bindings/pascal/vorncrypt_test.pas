{ The Pascal unit against the built library: record sizes, every one of
  the 28 declarations called, the fixed answers of known_answers.txt (its
  path is the first argument) and the rules of the interface. A wrong
  calling convention, argument order or record layout changes an answer.
  Then license keys, signed revocation lists and activation tokens. }
program vorncrypt_test;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}
{$CODEPAGE UTF8}

uses
  Classes, DateUtils, SysUtils, ctypes, openssl, VornCrypt;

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
  { Each line of known_answers.txt: its keyword, and its fields as they
    stand after it. }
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
    if Line[1] = '#' then
      Continue;
    { A keyword alone, such as the empty name's, has no fields. }
    Space := Pos(' ', Line + ' ');
    SetLength(Known, Length(Known) + 1);
    Known[High(Known)].Name := Copy(Line, 1, Space - 1);
    Known[High(Known)].Hex := Copy(Line, Space + 1, MaxInt);
  end;
  CloseFile(F);
end;

{ The fields after a rule line's keyword. }
function Fields(const Text: string): TStringArray;
var
  Rest: string;
  Space: Integer;
begin
  Result := nil;
  Rest := Text;
  while Rest <> '' do
  begin
    Space := Pos(' ', Rest);
    if Space = 0 then
      Space := Length(Rest) + 1;
    SetLength(Result, Length(Result) + 1);
    Result[High(Result)] := Copy(Rest, 1, Space - 1);
    Delete(Rest, 1, Space);
  end;
end;

{ A name of the rule lines, its code points written in UTF-8; surrogates
  too, as three bytes that are no valid UTF-8. }
function NameOf(const CodePoints: string): UTF8String;
var
  Point: string;
  C: UInt32;
begin
  Result := '';
  for Point in Fields(CodePoints) do
  begin
    C := StrToInt('$' + Point);
    if C < $80 then
      Result := Result + AnsiChar(C)
    else if C < $800 then
      Result := Result + AnsiChar($C0 or C shr 6) + AnsiChar($80 or C and $3F)
    else if C < $10000 then
      Result := Result + AnsiChar($E0 or C shr 12) + AnsiChar($80 or C shr 6 and $3F) +
        AnsiChar($80 or C and $3F)
    else
      Result := Result + AnsiChar($F0 or C shr 18) + AnsiChar($80 or C shr 12 and $3F) +
        AnsiChar($80 or C shr 6 and $3F) + AnsiChar($80 or C and $3F);
  end;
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

const
  Hex = '0123456789abcdef';
  Order = '1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111';

function AllHex(const Text: AnsiString): Boolean;
var
  I: Integer;
begin
  Result := True;
  for I := 1 to Length(Text) do
    Result := Result and (Pos(Text[I], Hex) > 0);
end;

function Every(const Text, Separator: AnsiString; Size: Integer): AnsiString;
var
  I: Integer;
begin
  Result := '';
  I := 1;
  while I <= Length(Text) do
  begin
    if I > 1 then
      Result := Result + Separator;
    Result := Result + Copy(Text, I, Size);
    Inc(I, Size);
  end;
end;

{ The names' bytes spelled out, and their checksums written out
  independently of the library. }
procedure TestNamesAreBytes;
var
  Utf8: UTF8String;
  Windows1252, Zoe: RawByteString;
begin
  Utf8 := 'Jürgen Größ';
  Check(Length(Utf8) = 14, 'the test source is read as UTF-8');
  Windows1252 := 'J'#$FC'rgen Gr'#$F6#$DF;
  Zoe := 'Zo'#$EB' '#$C5'ngstr'#$F6'm';
  CheckEqual(IntToHex(UserCRC(Utf8), 8), '1A7722A8', 'UserCRC of the UTF-8 bytes');
  CheckEqual(IntToHex(UserCRC(Windows1252), 8), '5482249E', 'UserCRC of the windows-1252 bytes');
  CheckEqual(IntToHex(UserCRC(UTF8String('Zoë Ångström')), 8), '45CAE512', 'UserCRC of Zoë');
  CheckEqual(IntToHex(UserCRC(Zoe), 8), '1EB3ED61',
    'UserCRC of Zoë in windows-1252');
end;

procedure CheckTypedForms(const Q: AnsiString; const Name: RawByteString; const Key, What: string);
begin
  Check(CheckKey(Q, Name, Key), What + ': as issued');
  Check(CheckKey(Q, Name, UpperCase(Key)), What + ': upper case');
  Check(CheckKey(Q, Name, Key + #13#10), What + ': a trailing line break');
  Check(CheckKey(Q, Name, ' ' + Key + ' '#10), What + ': spaces');
  Check(CheckKey(Q, Name, Every(Key, '-', 4)), What + ': dashes');
  Check(CheckKey(Q, Name, Every(Key, ' ', 11)), What + ': groups of 11');
  Check(CheckKey(Q, Name, Every(Key, #10, 44)), What + ': lines of 44');
end;

procedure TestKeys;
var
  D, Q, Key, Grouped: AnsiString;
  Utf8: UTF8String;
  Windows1252: RawByteString;
  Pair: TNumberPair;
  Value, PublicKey: TBigNumber;
begin
  { TestPublicKeyOperations ended with VornCrypt_Quit. }
  Check(VornCrypt_Init = 0, 'VornCrypt_Init again');
  D := Answer('private_key');
  Q := Answer('public_key');
  Utf8 := 'Jürgen Größ';
  Windows1252 := 'J'#$FC'rgen Gr'#$F6#$DF;

  Key := IssueKey(D, Utf8);
  Check((Length(Key) = 132) and AllHex(Key), 'a UTF-8 key has 132 hex digits: ' + Key);
  { Independently of CheckKey: the key signs the checksum of the bytes. }
  PublicKey := HexToNumber(Q);
  Value := HexToNumber('1a7722a8');
  Check((AssembleKeys(Pair, PAnsiChar(Key)) = 1) and (VornCrypt_Verify(PublicKey, Value, Pair) = 1),
    'the UTF-8 key signs the checksum of the UTF-8 bytes');
  CheckTypedForms(Q, Utf8, Key, 'UTF-8 key');
  Check(not CheckKey(Q, Windows1252, Key), 'the UTF-8 key is not the windows-1252 key');
  Check(CheckKey('000' + Q, UTF8String('jürgen größ'), Key), 'leading zeros; A-Z fold');
  Check(not CheckKey(Q, UTF8String('JÜRGEN GRÖSS'), Key), 'only A-Z fold');

  Key := IssueKey(D, Windows1252);
  Check((Length(Key) = 132) and AllHex(Key), 'a windows-1252 key has 132 hex digits');
  CheckTypedForms(Q, Windows1252, Key, 'windows-1252 key');
  Check(not CheckKey(Q, Utf8, Key), 'the windows-1252 key is not the UTF-8 key');

  Key := IssueKey(D, UTF8String('Ada Lovelace'));
  Windows1252 := ' ADA LOVELACE ';
  Check(CheckKey(Q, Windows1252, Key), 'ASCII names are alike in both');
  Check(not CheckKey(Q, UTF8String('Ada Lovelace!'), Key), 'another name');
  Check(not CheckKey(Q, UTF8String('Ada Lovelace'), Copy(Key, 1, 131)), 'a digit short');
  Check(Key <> IssueKey(D, UTF8String('Ada Lovelace')), 'each key has a fresh one-time number');
  Grouped := IssueKey(D, UTF8String('Ada Lovelace'), 5);
  CheckEqual(IntToStr(Length(Grouped)), IntToStr(132 + 26), 'groups of 5 take 26 dashes');
  Check((Grouped[6] = '-') and (Grouped[Length(Grouped) - 2] = '-'), 'dashes every 5 digits');
  Check(CheckKey(Q, UTF8String('Ada Lovelace'), Grouped), 'a grouped key checks');
end;

{ A number's field as keys were written before: in as few words as it
  needs. }
function ShortField(const Number: TBigNumber): AnsiString;
var
  I: Integer;
begin
  Result := LowerCase(IntToHex(Number.Words[0], 2));
  for I := 1 to Number.Words[0] do
    Result := Result + LowerCase(IntToHex(Number.Words[I], 4));
end;

{ Keys as they were written before keep checking. }
procedure TestOldKeys;
var
  D, K, M, Q: TBigNumber;
  Pair: TNumberPair;
  Old: AnsiString;
begin
  D := HexToNumber(Answer('private_key'));
  K := HexToNumber(Answer('one_time'));
  M := HexToNumber(LowerCase(IntToHex(UserCRC(UTF8String('Ada Lovelace')), 8)));
  VornCrypt_MakePublicKey(Q, D);
  VornCrypt_Sign(D, K, M, Pair);
  Old := ShortField(Pair.Second) + ShortField(Pair.First);
  Check(Length(Old) < 132, 'the old form is shorter');
  Check(CheckKey(NumberToHex(Q), UTF8String('Ada Lovelace'), Old), 'an old key checks');
  Check(CheckKey(NumberToHex(Q), UTF8String('Ada Lovelace'), UpperCase(Old) + #10),
    'an old key typed in upper case');
  CheckEqual(IntToStr(Length(PairText(Pair))), '132', 'PairText writes 132 digits');
end;

function CheckRaises(const PublicKeyHex, Key: AnsiString; Kind: ExceptClass): Boolean;
begin
  try
    CheckKey(PublicKeyHex, UTF8String('Ada'), Key);
    Result := False;
  except
    on E: Exception do
      Result := E is Kind;
  end;
end;

function IssueRaises(const PrivateKeyHex: AnsiString; const Name: RawByteString; Group: Integer;
  Kind: ExceptClass): Boolean;
begin
  try
    IssueKey(PrivateKeyHex, Name, Group);
    Result := False;
  except
    on E: Exception do
      Result := E is Kind;
  end;
end;

{ The one-time numbers' source for the tests: each draw takes the next
  number of Draws, as 32 bytes, least significant first. }
var
  Draws: array of TBigNumber;
  Drawn: Integer;

procedure QueuedDraws(var Buffer; Size: Integer);
begin
  if (Size <> 32) or (Drawn > High(Draws)) then
    raise Exception.Create('an unexpected draw');
  Move(Draws[Drawn].Words[1], Buffer, Size);
  Inc(Drawn);
end;

procedure QueueDraws(const Hex: array of string);
var
  I: Integer;
begin
  SetLength(Draws, Length(Hex));
  for I := 0 to High(Hex) do
    Draws[I] := HexToNumber(Hex[I]);
  Drawn := 0;
  RandomSource := QueuedDraws;
end;

{ The key for Name that the one-time number OneTimeHex gives, signed here
  through the library itself. }
{ The pair text of the known key's signature of ValueHex with OneTimeHex. }
function SignedWith(const OneTimeHex, ValueHex: string): AnsiString;
var
  D, K, M: TBigNumber;
  Pair: TNumberPair;
begin
  D := HexToNumber(Answer('private_key'));
  K := HexToNumber(OneTimeHex);
  M := HexToNumber(ValueHex);
  VornCrypt_Sign(D, K, M, Pair);
  Result := PairText(Pair);
end;

function KeyWithOneTime(const Name: UTF8String; const OneTimeHex: string): AnsiString;
begin
  Result := SignedWith(OneTimeHex, LowerCase(IntToHex(UserCRC(Name), 8)));
end;

{ One-time numbers are 241 bits, drawn again until they lie in 1 .. n - 1:
  the source's bytes are masked, never counted on. }
procedure TestOneTimeNumbers;
const
  { Bit 240 set, with all the bits above it that the mask drops. }
  TopBits = 'ffff000000000000000000000000000000000000000000000000000000000005';
  Masked = '1000000000000000000000000000000000000000000000000000000000005';
  AllOnes = 'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff';
var
  D, Name: AnsiString;
  I: Integer;
begin
  D := Answer('private_key');
  Name := 'Ada Lovelace';
  QueueDraws([TopBits]);
  CheckEqual(IssueKey(D, UTF8String(Name)),
    KeyWithOneTime(UTF8String(Name), Masked),
    'bit 240 is drawn, the bits above it are not');
  Check(Drawn = 1, 'one draw is enough for a number below n');
  QueueDraws([AllOnes, '0', Order, Copy(Order, 1, Length(Order) - 1) + '2', 'abc']);
  CheckEqual(IssueKey(D, UTF8String(Name)), KeyWithOneTime(UTF8String(Name), 'abc'),
    'numbers of n or more and zero are drawn again');
  CheckEqual(IntToStr(Drawn), '5', 'each number outside 1 .. n - 1 is drawn again');
  QueueDraws([Copy(Order, 1, Length(Order) - 1) + '0']);
  CheckEqual(IssueKey(D, UTF8String(Name)),
    KeyWithOneTime(UTF8String(Name), Copy(Order, 1, Length(Order) - 1) + '0'), 'n - 1 is drawn');
  for I := 0 to High(Known) do
    if Known[I].Name = 'grouped_text' then
    begin
      QueueDraws([Answer('one_time')]);
      CheckEqual(IssueKey(D, NameOf(Answer('value_name')),
        StrToInt(Fields(Known[I].Hex)[0])), Fields(Known[I].Hex)[1],
        'grouped_text ' + Fields(Known[I].Hex)[0]);
    end;
  RandomSource := SystemRandom;
end;

var
  Warnings: Integer;

procedure CountWarning(const Message: string);
begin
  Check(Pos('79', Message) > 0, 'the warning says how many bytes count: ' + Message);
  Inc(Warnings);
end;

function IssueRefused(const Name: UTF8String): Boolean;
begin
  try
    IssueKey(Answer('private_key'), Name);
    Result := False;
  except
    on E: EArgumentException do
      Result := True;
  end;
end;

{ The rule lines of known_answers.txt: the key text, the names refused,
  and the warning past 79 cooked bytes, which issues all the same. }
procedure TestRuleLines;
var
  I: Integer;
  Line: TStringArray;
  Pair, Read: TNumberPair;
  Name: UTF8String;
  Key: AnsiString;
begin
  OnWarning := CountWarning;
  for I := 0 to High(Known) do
  begin
    Line := Fields(Known[I].Hex);
    if Pos('_name', Known[I].Name) > 0 then
      Name := NameOf(Known[I].Hex);
    Warnings := 0;
    if Known[I].Name = 'pair_text' then
    begin
      Pair.First := HexToNumber(Line[0]);
      Pair.Second := HexToNumber(Line[1]);
      CheckEqual(PairText(Pair), Line[2], 'pair_text ' + Line[0] + ' ' + Line[1]);
      Check((AssembleKeys(Read, PAnsiChar(AnsiString(Line[2]))) = 1) and
        (NumberToHex(Read.First) = Line[0]) and (NumberToHex(Read.Second) = Line[1]),
        'the pair text reads back: ' + Line[2]);
    end
    else if Known[I].Name = 'empty_name' then
      Check(IssueRefused(Name), 'a name that cooks to nothing is refused: ' + Known[I].Hex)
    else if Known[I].Name = 'invalid_name' then
    begin
      Check(IssueRefused(Name), 'a name of no valid UTF-8 is refused: ' + Known[I].Hex);
      Check(not CheckKey(Answer('public_key'), Name, IssueKey(Answer('private_key'),
        RawByteString(Name))), 'no key checks for a name of no valid UTF-8: ' + Known[I].Hex);
    end
    else if (Known[I].Name = 'long_name') or (Known[I].Name = 'full_name') then
    begin
      Key := IssueKey(Answer('private_key'), Name);
      CheckEqual(IntToStr(Warnings), IntToStr(Ord(Known[I].Name = 'long_name')),
        'warnings for ' + Known[I].Name + ' ' + Known[I].Hex);
      Check(CheckKey(Answer('public_key'), Name, Key), 'the key checks: ' + Known[I].Hex);
    end;
  end;
  OnWarning := nil;
end;

{ Whether issuing a key (or checking Key) raises EInvalidOpException
  naming VornCrypt_Init. }
function NamesInit(Issuing: Boolean; const Key: AnsiString): Boolean;
begin
  try
    if Issuing then
      IssueKey(Answer('private_key'), UTF8String('Ada'))
    else
      CheckKey(Answer('public_key'), UTF8String('Ada'), Key);
    Result := False;
  except
    on E: EInvalidOpException do
      Result := Pos('VornCrypt_Init', E.Message) > 0;
  end;
end;

{ Without the library's tables, issuing and checking say so at once. }
procedure TestBeforeInit;
var
  Key: AnsiString;
begin
  Key := IssueKey(Answer('private_key'), UTF8String('Ada'));
  VornCrypt_Quit;
  Check(NamesInit(True, Key), 'IssueKey before VornCrypt_Init names it');
  Check(NamesInit(False, Key), 'CheckKey before VornCrypt_Init names it');
  Check(VornCrypt_Init = 0, 'VornCrypt_Init once more');
  Check(CheckKey(Answer('public_key'), UTF8String('Ada'), Key), 'and the key checks');
end;

procedure TestRefusals;
const
  NoHex: array[0..3] of AnsiString =
    ('', 'xyz', '12 34', '10000000000000000000000000000000000000000000000000000000000000000');
  NoKeyText: array[0..3] of AnsiString = ('', 'zz', '0100', '01000101000');
var
  D, Q, Key: AnsiString;
  OutOfRange: array[0..3] of AnsiString;
  Name, Zeroed: RawByteString;
  I: Integer;
begin
  D := Answer('private_key');
  Q := Answer('public_key');
  Name := 'Ada';
  Key := IssueKey(D, UTF8String('Ada Lovelace'));
  for I := 0 to High(NoHex) do
  begin
    Check(CheckRaises(NoHex[I], Key, EConvertError), 'public key ''' + NoHex[I] + '''');
    Check(IssueRaises(NoHex[I], Name, 0, EConvertError), 'private key ''' + NoHex[I] + '''');
  end;
  OutOfRange[0] := '0';
  OutOfRange[1] := '000';
  OutOfRange[2] := Order;
  OutOfRange[3] := '2' + Copy(Order, 2, MaxInt);
  for I := 0 to High(OutOfRange) do
    Check(IssueRaises(OutOfRange[I], Name, 0, EArgumentException),
      'private key out of range: ' + OutOfRange[I]);
  Check(not IssueRaises(Copy(Order, 1, Length(Order) - 1) + '0', Name, 0, Exception),
    'n - 1 is a private key');
  Check(IssueRaises(D, Name, -1, EArgumentException), 'a negative group');
  Zeroed := 'Ada'#0'Lovelace';
  Check(IssueRaises(D, Zeroed, 0, EArgumentException), 'a name with a zero byte is not issued');
  Zeroed := 'Ada Lovelace'#0'!';
  Check(not CheckKey(Q, Zeroed, Key), 'a name with a zero byte has no key');
  Check(not CheckKey('0', UTF8String('Ada Lovelace'), Key), 'unusable public key 0');
  Check(not CheckKey('1', UTF8String('Ada Lovelace'), Key), 'unusable public key 1');
  for I := 0 to High(NoKeyText) do
    Check(not CheckKey(Q, UTF8String('Ada Lovelace'), NoKeyText[I]),
      'key text ''' + NoKeyText[I] + '''');
end;

{ License keys: the vectors every implementation checks, the attacks that
  must fail, expiry at its last day and revocation. }

const
  LicenseIds: array[0..4] of string = ('ascii', 'cp1252', 'never', 'version2', 'long');

{ The parts of each line of Keyword (license, revocation) for case Id and
  Field, one line each. }
function CaseLines(const Keyword, Id, Field: string): TStringArray;
var
  I: Integer;
  Prefix: string;
begin
  Result := nil;
  Prefix := Id + ' ' + Field + ' ';
  for I := 0 to High(Known) do
    if (Known[I].Name = Keyword) and (Copy(Known[I].Hex, 1, Length(Prefix)) = Prefix) then
    begin
      SetLength(Result, Length(Result) + 1);
      Result[High(Result)] := Copy(Known[I].Hex, Length(Prefix) + 1, MaxInt);
    end;
end;

function CaseField(const Keyword, Id, Field: string): string;
var
  Lines: TStringArray;
begin
  Lines := CaseLines(Keyword, Id, Field);
  if Length(Lines) <> 1 then
    raise Exception.Create(Keyword + ' ' + Id + ' has no single ' + Field);
  Result := Lines[0];
end;

function LicenseLines(const Id, Field: string): TStringArray;
begin
  Result := CaseLines('license', Id, Field);
end;

function LicenseField(const Id, Field: string): string;
begin
  Result := CaseField('license', Id, Field);
end;

function HexBytes(const Hex: string): RawByteString;
var
  I: Integer;
begin
  SetLength(Result, Length(Hex) div 2);
  for I := 1 to Length(Result) do
    Result[I] := AnsiChar(StrToInt('$' + Copy(Hex, 2 * I - 1, 2)));
end;

function Day(const Iso: string): TDateTime;
begin
  Result := EncodeDate(StrToInt(Copy(Iso, 1, 4)), StrToInt(Copy(Iso, 6, 2)),
    StrToInt(Copy(Iso, 9, 2)));
end;

type
  TSerials = array of UInt32;

function Serials(const Text: string): TSerials;
var
  Parts: TStringArray;
  I: Integer;
begin
  Result := nil;
  if Text = '-' then
    Exit;
  Parts := Text.Split([',']);
  SetLength(Result, Length(Parts));
  for I := 0 to High(Parts) do
    Result[I] := StrToDWord(Parts[I]);
end;

function FieldsOf(const Id: string): TLicense;
var
  Part: string;
begin
  FillChar(Result, SizeOf(Result), 0);
  Result.Product := StrToInt(LicenseField(Id, 'product'));
  Result.Edition := StrToInt(LicenseField(Id, 'edition'));
  if LicenseField(Id, 'features') <> '-' then
    for Part in LicenseField(Id, 'features').Split([',']) do
      Include(Result.Features, StrToInt(Part));
  Result.Expires := NeverExpires;
  if LicenseField(Id, 'expires') <> 'never' then
    Result.Expires := Day(LicenseField(Id, 'expires'));
  Result.Seats := StrToInt(LicenseField(Id, 'seats'));
  Result.Serial := StrToDWord(LicenseField(Id, 'serial'));
end;

{ The fields as the tool's words: features joined by commas, or '-'. }
function Describe(const License: TLicense): string;
var
  Feature: Integer;
  Features: string;
begin
  Features := '';
  for Feature := 0 to 15 do
    if Feature in License.Features then
      Features := Features + ',' + IntToStr(Feature);
  if Features = '' then
    Features := ',-';
  Result := Format('%d %d %s', [License.Product, License.Edition, Copy(Features, 2, MaxInt)]);
  if License.Expires = NeverExpires then
    Result := Result + ' never'
  else
    Result := Result + ' ' + FormatDateTime('yyyy-mm-dd', License.Expires);
  Result := Result + Format(' %d %u', [License.Seats, License.Serial]);
end;

{ 'invalid' for False, else the status and the days left ('never' for no
  expiry), as the check lines write them. }
function StatusOf(Genuine: Boolean; const License: TLicense): string;
const
  Names: array[TLicenseStatus] of string = ('valid', 'expired', 'revoked');
begin
  if not Genuine then
    Exit('invalid');
  Result := Names[License.Status] + ' ';
  if License.Expires = NeverExpires then
    Result := Result + 'never'
  else
    Result := Result + IntToStr(License.DaysLeft);
end;

function CheckedOn(const Name: RawByteString; const Key: AnsiString; Today: TDateTime;
  const Revoked: array of UInt32; out License: TLicense): string;
begin
  Result := StatusOf(CheckLicense(Answer('public_key'), Name, Key, Today, Revoked, License),
    License);
end;

procedure TestLicenseVectors;
var
  Id, Line, Key, What: string;
  Parts: TStringArray;
  Name: RawByteString;
  License: TLicense;
begin
  for Id in LicenseIds do
  begin
    What := 'license ' + Id;
    Name := HexBytes(LicenseField(Id, 'name_bytes'));
    Key := LicenseField(Id, 'key');
    if LicenseField(Id, 'encoding') = 'utf-8' then
      Check(RawByteString(NameOf(LicenseField(Id, 'name'))) = Name, What + ': name_bytes');
    for Line in LicenseLines(Id, 'check') do
    begin
      Parts := Fields(Line);
      if Parts[1] = 'invalid' then
        CheckEqual(CheckedOn(Name, Key, Day(Parts[0]), Serials(Parts[3]), License), 'invalid',
          What + ' on ' + Parts[0])
      else
      begin
        CheckEqual(CheckedOn(Name, Key, Day(Parts[0]), Serials(Parts[3]), License),
          Parts[1] + ' ' + Parts[2], What + ' on ' + Parts[0]);
        CheckEqual(Describe(License), Describe(FieldsOf(Id)), What + ': fields');
        Check(License.Expired = (Parts[1] = 'expired'), What + ': Expired on ' + Parts[0]);
      end;
    end;
    for Line in LicenseLines(Id, 'other_name') do
    begin
      Parts := Fields(Line);
      CheckEqual(CheckedOn(HexBytes(Parts[0]), Key, Day('2026-12-25'), [], License), Parts[1],
        What + ': another name');
    end;
    if LicenseField(Id, 'version') = '1' then
    begin
      QueueDraws([LicenseField(Id, 'one_time')]);
      CheckEqual(IssueLicense(Answer('private_key'), Name, FieldsOf(Id)), Key,
        What + ': issued with its one-time number');
    end;
  end;
  RandomSource := SystemRandom;
end;

{ A genuine signature of any value under the known key: what its owner
  could issue, so only the value's form can make it fail. }
function Signed(const Value: RawByteString): AnsiString;
var
  Hex: string;
  I: Integer;
begin
  Hex := '';
  for I := 1 to Length(Value) do
    Hex := Hex + LowerCase(IntToHex(Ord(Value[I]), 2));
  Result := SignedWith(Answer('one_time'), Hex);
end;

procedure TestLicenseAttacks;
var
  Name, Value, Changed, Forged: RawByteString;
  Plain, Key: AnsiString;
  License: TLicense;
  Bit, Refused: Integer;
  Carry: UInt32;
  Today: TDateTime;
  Pair: TNumberPair;
  OrderNumber: TBigNumber;
begin
  Name := HexBytes(LicenseField('cp1252', 'name_bytes'));
  Value := HexBytes(LicenseField('cp1252', 'value'));
  Today := Day('2027-01-01');
  CheckEqual(CheckedOn(Name, Signed(Value), Today, [], License), 'valid 180',
    'the value signed again');
  Refused := 0;
  for Bit := 0 to 239 do
  begin
    Changed := Value;
    UniqueString(Changed);
    Changed[1 + Bit div 8] := AnsiChar(Ord(Changed[1 + Bit div 8]) xor (1 shl (Bit mod 8)));
    if CheckedOn(Name, Signed(Changed), Today, [], License) = 'invalid' then
      Inc(Refused);
  end;
  CheckEqual(IntToStr(Refused), '240', 'each bit of version, fields and digest changed');
  Changed := Copy(Value, 1, 22) + StringOfChar(#0, 8);
  CheckEqual(CheckedOn(Name, Signed(Changed), Today, [], License), 'invalid',
    'the digest cut to 8 bytes');
  Changed := StringOfChar(#0, 8) + Copy(Value, 1, 22);
  CheckEqual(CheckedOn(Name, Signed(Changed), Today, [], License), 'invalid',
    'the digest cut to 8 bytes, shifted down');
  Changed := #2 + Copy(Value, 2, MaxInt);
  CheckEqual(CheckedOn(Name, Signed(Changed), Today, [], License), 'invalid',
    'an unknown version');
  Plain := IssueKey(Answer('private_key'), Name);
  Check(CheckKey(Answer('public_key'), Name, Plain) and
    (CheckedOn(Name, Plain, Today, [], License) = 'invalid'), 'a plain key is no license');
  { The tool's name of the same checksum takes a plain key, not the license. }
  Forged := HexBytes(Fields(LicenseLines('cp1252', 'other_name')[0])[0]);
  Check((UserCRC(Forged) = UserCRC(Name)) and CheckKey(Answer('public_key'), Forged, Plain),
    'the other name shares the checksum and takes the plain key');
  CheckEqual(CheckedOn(Forged, LicenseField('cp1252', 'key'), Today, [], License), 'invalid',
    'the other name does not take the license');
  FillChar(License, SizeOf(License), 0);
  License.Serial := 5;
  Key := IssueLicense(Answer('private_key'), UTF8String('Ada Lovelace'), License);
  CheckEqual(CheckedOn(' ada LOVELACE', Key, Today, [], License), 'valid never', 'cooked names');
  CheckEqual(CheckedOn('Ada Lovelace!', Key, Today, [], License), 'invalid', 'another name');
  CheckEqual(CheckedOn('Ada Lovelace'#0'!', Key, Today, [], License), 'invalid',
    'a name with a zero byte');
  Check(not CheckLicense('0', UTF8String('Ada Lovelace'), Key, License), 'unusable public key 0');
  Check(not CheckLicense(Answer('public_key'), UTF8String('Ada Lovelace'), Copy(Key, 1, 131),
    License), 'a digit short');
  { The same pair with s moved up by n recovers the same value, but is no
    signature. }
  AssembleKeys(Pair, PAnsiChar(Key));
  Carry := 0;
  OrderNumber := HexToNumber(Order);
  for Bit := 1 to 16 do
  begin
    Carry := Carry + Pair.Second.Words[Bit] + OrderNumber.Words[Bit];
    Pair.Second.Words[Bit] := Carry and $FFFF;
    Carry := Carry shr 16;
  end;
  Pair.Second.Words[0] := 16;
  CheckEqual(CheckedOn('Ada Lovelace', PairText(Pair), Today, [], License), 'invalid',
    's moved up by n');
  FillChar(License, SizeOf(License), 0);
  Key := IssueLicense(Answer('private_key'), UTF8String(StringOfChar('x', 79) + '1'), License);
  Check((CheckedOn(StringOfChar('x', 79) + '1', Key, Today, [], License) = 'valid never') and
    (CheckedOn(StringOfChar('x', 79) + '2', Key, Today, [], License) = 'invalid'),
    'names alike in their first 79 cooked bytes');
end;

procedure TestLicenseDates;
var
  Last: TDateTime;
  License: TLicense;
  Key: AnsiString;
  I: Integer;
begin
  RandSeed := 20;
  for I := 1 to 5 do
  begin
    Last := UnixDateDelta + 1 + Random(65535);
    FillChar(License, SizeOf(License), 0);
    License.Serial := 7;
    License.Expires := Last;
    Key := IssueLicense(Answer('private_key'), UTF8String('Ada Lovelace'), License);
    CheckEqual(CheckedOn('Ada Lovelace', Key, Last, [], License), 'valid 0',
      'the last day ' + DateToStr(Last));
    CheckEqual(CheckedOn('Ada Lovelace', Key, Last + 1, [], License), 'expired -1',
      'the day after ' + DateToStr(Last));
    CheckEqual(CheckedOn('Ada Lovelace', Key, Last + 0.98, [], License), 'valid 0',
      'late on the last day');
  end;
  FillChar(License, SizeOf(License), 0);
  License.Expires := Date;
  Key := IssueLicense(Answer('private_key'), UTF8String('Ada Lovelace'), License);
  Check(CheckLicense(Answer('public_key'), UTF8String('Ada Lovelace'), Key, License) and
    (License.DaysLeft <= 0) and (License.DaysLeft >= -1),
    'today is the host clock''s local date unless given');
  FillChar(License, SizeOf(License), 0);
  License.Serial := 4000000123;
  License.Expires := Day('2027-06-30');
  Key := IssueLicense(Answer('private_key'), UTF8String('Ada Lovelace'), License);
  CheckEqual(CheckedOn('Ada Lovelace', Key, Day('2027-01-01'), [17, 4000000122], License),
    'valid 180', 'others revoked');
  CheckEqual(CheckedOn('Ada Lovelace', Key, Day('2027-01-01'), [17, 4000000123], License),
    'revoked 180', 'revoked');
  CheckEqual(CheckedOn('Ada Lovelace', Key, Day('2028-01-01'), [4000000123], License),
    'revoked -185', 'revocation outranks expiry');
  Check(License.Expired, 'a revoked license past its expiry is expired too');
end;

function LicenseRefused(const Name: RawByteString; Expires: TDateTime): Boolean;
var
  License: TLicense;
begin
  FillChar(License, SizeOf(License), 0);
  License.Expires := Expires;
  try
    IssueLicense(Answer('private_key'), Name, License);
    Result := False;
  except
    on E: EArgumentException do
      Result := True;
  end;
end;

procedure TestLicenseRefusals;
var
  License: TLicense;
  Key: AnsiString;
begin
  Check(LicenseRefused('Ada', EncodeDate(1970, 1, 1)), 'expiry 1970-01-01');
  Check(LicenseRefused('Ada', EncodeDate(2149, 6, 7)), 'expiry 2149-06-07');
  Check(LicenseRefused('   ', NeverExpires), 'a name that cooks to nothing');
  Check(LicenseRefused('Ada'#0'Lovelace', NeverExpires), 'a name with a zero byte');
  License.Product := 65535;
  License.Edition := 255;
  License.Features := [0..15];
  License.Expires := EncodeDate(2149, 6, 6);
  License.Seats := 65535;
  License.Serial := High(UInt32);
  Key := IssueLicense(Answer('private_key'), UTF8String('Ada'), License, 4);
  CheckEqual(IntToStr(Length(Key)), IntToStr(132 + 32), 'groups of 4');
  CheckEqual(CheckedOn('Ada', Key, EncodeDate(1970, 1, 2), [], License), 'valid 65534',
    'the widest expiry');
  CheckEqual(Describe(License), '65535 255 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 2149-06-06 ' +
    '65535 4294967295', 'the widest fields');
end;

{ Licenses passed between implementations (the Python test drives these):
  each line of standard input is a case, each line out its answer.
  --check-licenses PUBLIC: ENCODING UTF8_HEX BYTES_HEX KEY TODAY in, the
  status and fields out as the tool's words, or invalid. --issue-licenses
  PRIVATE: ENCODING UTF8_HEX BYTES_HEX PRODUCT EDITION FEATURES EXPIRES
  SEATS SERIAL in, the key out. The name is its bytes as the host passes
  them; a UTF-8 name goes through the UTF8String overloads. }
procedure PassLicenses(const Mode, VendorKey: string);
var
  Line, Part: string;
  Parts: TStringArray;
  Bytes: RawByteString;
  License: TLicense;
  Genuine: Boolean;
begin
  if VornCrypt_Init <> 0 then
    raise Exception.Create('VornCrypt_Init failed');
  while not Eof(Input) do
  begin
    ReadLn(Line);
    Parts := Fields(Line);
    Bytes := HexBytes(Parts[2]);
    if Mode = '--issue-licenses' then
    begin
      FillChar(License, SizeOf(License), 0);
      License.Product := StrToInt(Parts[3]);
      License.Edition := StrToInt(Parts[4]);
      if Parts[5] <> '-' then
        for Part in Parts[5].Split([',']) do
          Include(License.Features, StrToInt(Part));
      License.Expires := NeverExpires;
      if Parts[6] <> 'never' then
        License.Expires := Day(Parts[6]);
      License.Seats := StrToInt(Parts[7]);
      License.Serial := StrToDWord(Parts[8]);
      if Parts[0] = 'utf-8' then
        WriteLn(IssueLicense(VendorKey, UTF8String(Bytes), License))
      else
        WriteLn(IssueLicense(VendorKey, Bytes, License));
      Continue;
    end;
    if Parts[0] = 'utf-8' then
      Genuine := CheckLicense(VendorKey, UTF8String(Bytes), Parts[3], Day(Parts[4]), [], License)
    else
      Genuine := CheckLicense(VendorKey, Bytes, Parts[3], Day(Parts[4]), [], License);
    if Genuine then
      WriteLn(StatusOf(True, License), ' ', Describe(License))
    else
      WriteLn('invalid');
  end;
end;

{ Signed revocation lists: the vectors every implementation checks, every
  bit of a list flipped, genuine signatures of values that are not the
  list's, the rules of a body's lines, and what a license check takes.
  Lists are made as hex, so that no code page touches their bytes. }

function RevocationLines(const Id, Field: string): TStringArray;
begin
  Result := CaseLines('revocation', Id, Field);
end;

function RevocationField(const Id, Field: string): string;
begin
  Result := CaseField('revocation', Id, Field);
end;

function HexOf(const Bytes: RawByteString): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(Bytes) do
    Result := Result + LowerCase(IntToHex(Ord(Bytes[I]), 2));
end;

function AsciiHex(const Text: string): string;
begin
  Result := HexOf(RawByteString(Text));
end;

function MinuteOf(const Text: string): UInt32;
begin
  Result := Round((Day(Copy(Text, 1, 10)) + EncodeTime(StrToInt(Copy(Text, 12, 2)),
    StrToInt(Copy(Text, 15, 2)), 0, 0) - UnixDateDelta) * MinsPerDay);
end;

function Sha256Hex(const Message: RawByteString): string;
var
  Context: PEVP_MD_CTX;
  Digest: array[0..EVP_MAX_MD_SIZE - 1] of Byte;
  Size: cuint;
  I: Integer;
begin
  Context := EVP_MD_CTX_new;
  Check((EVP_DigestInit(Context, EVP_sha256()) = 1) and
    (EVP_DigestUpdate(Context, PAnsiChar(Message), Length(Message)) = 1) and
    (EVP_DigestFinal(Context, @Digest[0], @Size) = 1), 'SHA-256');
  EVP_MD_CTX_free(Context);
  Result := '';
  for I := 0 to 31 do
    Result := Result + LowerCase(IntToHex(Digest[I], 2));
end;

{ The value a list signs, in hex, written out here from the format: kind,
  revision, count, minute and a spare byte, then the first half of SHA-256
  over the domain text, those 14 bytes and the body. }
function ListValueHex(const BodyHex: string; Revision, Count, Minute: UInt32;
  Kind: Byte = $80; Spare: Byte = 0): string;
var
  Head: string;
begin
  Head := LowerCase(IntToHex(Kind, 2) + IntToHex(Revision, 8) + IntToHex(Count, 8) +
    IntToHex(Minute, 8) + IntToHex(Spare, 2));
  Result := Head + Copy(Sha256Hex(HexBytes(AsciiHex('VornCrypt revocation list') + '00' + Head +
    BodyHex)), 1, 32);
end;

{ The body with a genuine signature line of ValueHex under the known key. }
function SignedList(const BodyHex, ValueHex: string): RawByteString;
begin
  Result := HexBytes(BodyHex + AsciiHex('# signature ' + SignedWith(Answer('one_time'), ValueHex)) +
    '0a');
end;

function VectorList(const Id: string): RawByteString;
begin
  Result := HexBytes(RevocationField(Id, 'body') +
    AsciiHex('# signature ' + RevocationField(Id, 'signature')) + '0a');
end;

{ A list as the check lines and the other programs write it: the status,
  and for a valid list its revision, minute and serials. }
function DescribeList(const List: TRevocationList): string;
var
  Serial: UInt32;
  Serials: string;
begin
  case List.Status of
    rlUnsigned: Exit('unsigned');
    rlInvalid: Exit('invalid');
  end;
  Serials := '';
  for Serial in List.Serials do
    Serials := Serials + ',' + IntToStr(Serial);
  if Serials = '' then
    Serials := ',-';
  Result := Format('valid %u %u %s', [List.Revision, List.Minute, Copy(Serials, 2, MaxInt)]);
end;

function CheckedList(const Text: RawByteString): string;
var
  List: TRevocationList;
begin
  if CheckRevocationList(Answer('public_key'), Text, List) <> (List.Status = rlValid) then
    Exit('a result that is not its status');
  Result := DescribeList(List);
end;

const
  RevocationIds: array[0..1] of string = ('empty', 'two');

procedure TestRevocationVectors;
var
  Id, What, Tampered: string;
  Minute: UInt32;
  List: TRevocationList;
begin
  CheckEqual(IntToStr(Length(RevocationLines('two', 'tampered'))), '2', 'two tampered lists');
  for Id in RevocationIds do
  begin
    What := 'revocation ' + Id;
    Minute := MinuteOf(RevocationField(Id, 'minute'));
    { The value as written out here, and its signature with the vector's
      one-time number, are the vector's: the lists signed below are made as
      the vendor makes them. }
    CheckEqual(ListValueHex(RevocationField(Id, 'body'),
      StrToDWord(RevocationField(Id, 'revision')), StrToDWord(RevocationField(Id, 'count')),
      Minute), RevocationField(Id, 'value'), What + ': the value');
    CheckEqual(SignedWith(RevocationField(Id, 'one_time'), RevocationField(Id, 'value')),
      RevocationField(Id, 'signature'), What + ': the signature');
    CheckEqual(CheckedList(VectorList(Id)), Format('valid %s %u %s',
      [RevocationField(Id, 'revision'), Minute, RevocationField(Id, 'serials')]), What);
    CheckRevocationList(Answer('public_key'), VectorList(Id), List);
    CheckEqual(IntToStr(Length(List.Serials)), RevocationField(Id, 'count'), What + ': the count');
    CheckEqual(FormatDateTime('yyyy-mm-dd"T"hh:nn"Z"', List.Made), RevocationField(Id, 'minute'),
      What + ': made');
    CheckEqual(CheckedList(HexBytes(RevocationField(Id, 'body'))), 'unsigned',
      What + ': the body alone');
    for Tampered in RevocationLines(Id, 'tampered') do
      CheckEqual(CheckedList(HexBytes(Tampered)), 'invalid', What + ': tampered');
  end;
end;

{ A flip in the signature line's label, its LF or the LF before it leaves
  no signature line, so the list is unsigned; any other is invalid. }
procedure TestRevocationFlips;
var
  List, Flipped: RawByteString;
  Bit, At, Line, Wrong: Integer;
  Wanted: string;
begin
  List := VectorList('two');
  Line := Length(List) - 144;
  Wrong := 0;
  for Bit := 0 to 8 * Length(List) - 1 do
  begin
    Flipped := List;
    UniqueString(Flipped);
    At := 1 + Bit div 8;
    Flipped[At] := AnsiChar(Ord(Flipped[At]) xor (1 shl (Bit mod 8)));
    if (At = Line - 1) or (At = Length(List)) or ((At >= Line) and (At < Line + 12)) then
      Wanted := 'unsigned'
    else
      Wanted := 'invalid';
    if CheckedList(Flipped) <> Wanted then
      Inc(Wrong);
  end;
  CheckEqual(IntToStr(Wrong), '0', 'lists with a bit flipped, found otherwise than they must be');
end;

{ Signed by the vendor's own key, so only the value can make them fail:
  each of its 240 bits flipped (a digest byte among them), and values whose
  digest matches their head but whose kind, spare byte or count is not a
  list's. }
procedure TestRevocationAttacks;
var
  Body: string;
  Value, Changed: RawByteString;
  Bit, Refused: Integer;
  Minute: UInt32;
  Kind: Byte;
  License: TLicense;
begin
  Body := RevocationField('two', 'body');
  Value := HexBytes(RevocationField('two', 'value'));
  Minute := MinuteOf('2027-03-01T17:45Z');
  CheckEqual(CheckedList(SignedList(Body, HexOf(Value))), 'valid 7 30065385 17,4294967295',
    'the list''s value signed again');
  Refused := 0;
  for Bit := 0 to 239 do
  begin
    Changed := Value;
    UniqueString(Changed);
    Changed[1 + Bit div 8] := AnsiChar(Ord(Changed[1 + Bit div 8]) xor (1 shl (Bit mod 8)));
    if CheckedList(SignedList(Body, HexOf(Changed))) = 'invalid' then
      Inc(Refused);
  end;
  CheckEqual(IntToStr(Refused), '240', 'each bit of the list''s value changed');
  for Kind in [$00, $01, $7F, $81, $FF] do
    CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 2, Minute, Kind))), 'invalid',
      'kind ' + IntToStr(Kind));
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 2, Minute, $80, 1))), 'invalid',
    'spare byte 1');
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 2, Minute, $80, $80))), 'invalid',
    'spare byte $80');
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 1, Minute))), 'invalid', 'count 1');
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 3, Minute))), 'invalid', 'count 3');
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, 0, Minute))), 'invalid', 'count 0');
  CheckEqual(CheckedList(SignedList(Body, ListValueHex(Body, 7, High(UInt32), Minute))), 'invalid',
    'count 2^32 - 1');
  { Above 2^240 (and below n), where no list's value lies; a license's
    value signs no list, nor a list's a license. }
  CheckEqual(CheckedList(SignedList(Body, '01' + Copy(HexOf(Value), 1, 58))), 'invalid',
    '2^240 and more');
  CheckEqual(CheckedList(SignedList(Body, LicenseField('ascii', 'value'))), 'invalid', 'a license');
  Check(not CheckLicense(Answer('public_key'), HexBytes('78'),
    SignedWith(Answer('one_time'), HexOf(Value)), License), 'a list''s value signs no license');
end;

{ Bodies and what a checker reads in them, each signed with the count of
  serials it has (or, for one refused, the lines that look like serials). }
procedure TestRevocationBodies;
const
  Bodies: array[0..22] of array[0..2] of string = (
    ('', '0', '-'), ('0a', '0', '-'), ('31370a', '1', '17'),
    ('2320610a0a2020200a0d0a3137 20200d0a300a343239343936373239350a', '3', '17,0,4294967295'),
    ('303030303030303031370a', '1', '17'), ('31370d0d200a', '1', '17'),
    ('31370a31370a', '2', '17,17'), ('2331370a232031380a230a', '0', '-'),
    ('343239343936373239360a', '1', 'invalid'), ('30303030303030303031370a', '1', 'invalid'),
    ('2031370a', '1', 'invalid'), ('2b31370a', '1', 'invalid'), ('2d310a', '1', 'invalid'),
    ('3137610a', '1', 'invalid'), ('3120370a', '1', 'invalid'), ('3137090a', '1', 'invalid'),
    ('3137000a', '1', 'invalid'), ('307831310a', '1', 'invalid'),
    ('2023206e6f74206120636f6d6d656e740a', '1', 'invalid'), ('d9a1d9a70a', '1', 'invalid'),
    ('efbc91efbc970a', '1', 'invalid'), ('31370aff0a', '2', 'invalid'),
    ('2331370d0a', '0', '-'));
var
  I: Integer;
  Hex, Wanted: string;
  Last: TRevocationList;
begin
  for I := 0 to High(Bodies) do
  begin
    Hex := StringReplace(Bodies[I][0], ' ', '', [rfReplaceAll]);
    Wanted := Bodies[I][2];
    if Wanted <> 'invalid' then
      Wanted := 'valid 3 1000 ' + Wanted;
    CheckEqual(CheckedList(SignedList(Hex, ListValueHex(Hex, 3, StrToDWord(Bodies[I][1]), 1000))),
      Wanted, 'the body ' + Hex);
  end;
  Check(CheckRevocationList(Answer('public_key'),
    SignedList('', ListValueHex('', 1, 0, High(UInt32))), Last), 'the last minute');
  { Past the year 9999, which no date of SysUtils can show. }
  CheckEqual(FloatToStr(Round((Last.Made - UnixDateDelta) * MinsPerDay)), '4294967295',
    'the last minute''s time');
end;

procedure TestRevocationUse;
var
  Two, Refused: TRevocationList;
  License: TLicense;
  Key, Other: AnsiString;
  Text: RawByteString;
  Unusable: string;
  Raised: Boolean;
begin
  CheckRevocationList(Answer('public_key'), VectorList('two'), Two);
  FillChar(License, SizeOf(License), 0);
  License.Serial := 17;
  Key := IssueLicense(Answer('private_key'), UTF8String('Ada'), License);
  License.Serial := 18;
  Other := IssueLicense(Answer('private_key'), UTF8String('Ada'), License);
  Check(CheckLicense(Answer('public_key'), UTF8String('Ada'), Key, Date, Two, License) and
    (License.Status = lsRevoked), 'a license a checked list revokes');
  Check(CheckLicense(Answer('public_key'), HexBytes('416461'), Other, Date, Two, License) and
    (License.Status = lsValid), 'a license a checked list does not revoke');
  for Text in [HexBytes(RevocationField('two', 'body')),
    HexBytes(RevocationLines('two', 'tampered')[0])] do
  begin
    Check(not CheckRevocationList(Answer('public_key'), Text, Refused) and
      (Refused.Serials = nil) and (Refused.Revision = 0) and (Refused.Minute = 0),
      'a list that is not valid says nothing');
    Raised := False;
    try
      CheckLicense(Answer('public_key'), UTF8String('Ada'), Key, Date, Refused, License);
    except
      on E: EArgumentException do
        Raised := Pos(DescribeList(Refused), E.Message) > 0;
    end;
    Check(Raised, 'a license check refuses a list that is ' + DescribeList(Refused));
  end;
  for Unusable in ['0', '1', '25ec'] do
    Check(not CheckRevocationList(Unusable, VectorList('two'), Refused) and
      (Refused.Status = rlInvalid), 'public key ' + Unusable);
  Raised := False;
  try
    CheckRevocationList('xyz', VectorList('two'), Refused);
  except
    on E: EConvertError do
      Raised := True;
  end;
  Check(Raised, 'a public key that is no hex');
  VornCrypt_Quit;
  Raised := False;
  try
    CheckRevocationList(Answer('public_key'), VectorList('two'), Refused);
  except
    on E: EInvalidOpException do
      Raised := Pos('VornCrypt_Init', E.Message) > 0;
  end;
  Check(Raised, 'CheckRevocationList before VornCrypt_Init names it');
  Check((VornCrypt_Init = 0) and CheckRevocationList(Answer('public_key'), VectorList('two'), Two),
    'and the list checks once the tables are built');
end;

{ Lists passed between implementations (the Python test drives this):
  --check-lists PUBLIC, each line of standard input the hex of a whole
  list, each line out its description. }
procedure PassLists(const PublicKeyHex: string);
var
  Line: string;
  List: TRevocationList;
begin
  if VornCrypt_Init <> 0 then
    raise Exception.Create('VornCrypt_Init failed');
  while not Eof(Input) do
  begin
    ReadLn(Line);
    CheckRevocationList(PublicKeyHex, HexBytes(Line), List);
    WriteLn(DescribeList(List));
  end;
end;

{ Activation tokens: the vectors every implementation checks, every bit of
  a token flipped, tokens moved to another machine, name or key, the minute
  a lease ends, and the machine's id from the platform's. }

{ The machine's id written out here: SHA-256 of the domain text and its
  zero byte, the product in two bytes big-endian and the platform's id. }
function MachineIdHere(Product: UInt16; const Platform: RawByteString): string;
begin
  Result := Sha256Hex(HexBytes(AsciiHex('VornCrypt machine id') + '00' +
    LowerCase(IntToHex(Product, 4)) + HexOf(Platform)));
end;

{ The value a token signs, in hex, written out here from the format: kind,
  serial, seat, lease end and three zero bytes, then the first half of
  SHA-256 over the domain text, those 14 bytes, the key's r and s (32 bytes
  each), the machine's id and the whole cooked name (spaces dropped, A-Z
  lowered). }
function TokenValueHex(Serial: UInt32; Seat: UInt16; LeaseEnd: UInt32; const Key: AnsiString;
  const MachineHex: string; const Name: RawByteString; Kind: Byte = $81; Spare: Byte = 0): string;
var
  Head, Cooked: string;
  Pair: TNumberPair;
  I: Integer;
begin
  Head := LowerCase(IntToHex(Kind, 2) + IntToHex(Serial, 8) + IntToHex(Seat, 4) +
    IntToHex(LeaseEnd, 8) + '0000' + IntToHex(Spare, 2));
  Check(AssembleKeys(Pair, PAnsiChar(Key)) = 1, 'the key of a token');
  Cooked := '';
  for I := 1 to Length(Name) do
    if Name[I] in ['A'..'Z'] then
      Cooked := Cooked + LowerCase(IntToHex(Ord(Name[I]) + 32, 2))
    else if Name[I] <> ' ' then
      Cooked := Cooked + LowerCase(IntToHex(Ord(Name[I]), 2));
  Result := Head + Copy(Sha256Hex(HexBytes(AsciiHex('VornCrypt activation token') + '00' + Head +
    StringOfChar('0', 64 - Length(NumberToHex(Pair.First))) + NumberToHex(Pair.First) +
    StringOfChar('0', 64 - Length(NumberToHex(Pair.Second))) + NumberToHex(Pair.Second) +
    MachineHex + Cooked)), 1, 32);
end;

function AtMinute(Minute: Int64): TDateTime;
begin
  Result := UnixDateDelta + Minute / MinsPerDay;
end;

{ A token as the check lines and the other programs write it. }
function DescribeActivation(const Activation: TActivation): string;
begin
  case Activation.Status of
    asInvalid: Exit('invalid');
    asValid: Result := 'valid';
  else
    Result := 'lease_ended';
  end;
  Result := Format('%s %u %u %u', [Result, Activation.Serial, Activation.Seat,
    Activation.LeaseEnd]);
end;

function TokenStatus(const Name: RawByteString; const Key, Machine, Token: AnsiString;
  Now: TDateTime): string;
var
  Activation: TActivation;
begin
  if CheckActivation(Answer('public_key'), Name, Key, Machine, Token, Now, Activation) <>
    (Activation.Status = asValid) then
    Exit('a result that is not its status');
  Result := DescribeActivation(Activation);
  Result := Copy(Result, 1, Pos(' ', Result + ' ') - 1);
end;

const
  ActivationIds: array[0..2] of string = ('ascii', 'cp1252', 'never');

procedure TestActivationVectors;
var
  Id, What, Facts, Line, Machine: string;
  Name: RawByteString;
  Key, Token: AnsiString;
  LeaseEnd: UInt32;
  Activation: TActivation;
  Parts: TStringArray;
  BeforeEnd: TDateTime;
  Field: string;
begin
  for Id in ActivationIds do
  begin
    What := 'activation ' + Id;
    Name := HexBytes(CaseField('activation', Id, 'name_bytes'));
    Key := CaseField('activation', Id, 'key');
    Machine := CaseField('activation', Id, 'machine');
    Token := CaseField('activation', Id, 'token');
    LeaseEnd := MinuteOf(CaseField('activation', Id, 'lease_ends'));
    { The id and the value as written out here, and the value's signature
      with the vector's one-time number, are the vector's: the tokens
      signed below are made as the key server makes them. }
    CheckEqual(MachineIdHere(StrToInt(CaseField('activation', Id, 'product')),
      HexBytes(CaseField('activation', Id, 'platform_id'))), Machine, What + ': the id written out');
    CheckEqual(MachineIdOf(StrToInt(CaseField('activation', Id, 'product')),
      HexBytes(CaseField('activation', Id, 'platform_id'))), Machine, What + ': the machine''s id');
    CheckEqual(TokenValueHex(StrToInt64(CaseField('activation', Id, 'serial')),
      StrToInt(CaseField('activation', Id, 'seat')), LeaseEnd, Key, Machine, Name),
      CaseField('activation', Id, 'value'), What + ': the value');
    CheckEqual(SignedWith(CaseField('activation', Id, 'one_time'), CaseField('activation', Id, 'value')), Token,
      What + ': the token');
    Facts := Format(' %s %s %u', [CaseField('activation', Id, 'serial'), CaseField('activation', Id, 'seat'),
      LeaseEnd]);
    for Line in CaseLines('activation', Id, 'check') do
    begin
      Parts := Line.Split([' ']);
      CheckActivation(Answer('public_key'), Name, Key, Machine, Token,
        AtMinute(MinuteOf(Parts[0])), Activation);
      CheckEqual(DescribeActivation(Activation), Parts[1] + Facts, What + ' at ' + Parts[0]);
      Check(Abs(Activation.LeaseEnds - AtMinute(LeaseEnd)) < 1 / MSecsPerDay,
        What + ': when its lease ends');
      CheckEqual(Activation.Token, Token, What + ': the token''s text');
    end;
    BeforeEnd := AtMinute(Int64(LeaseEnd) - 1);
    for Line in CaseLines('activation', Id, 'other_name') do
    begin
      Parts := Line.Split([' ']);
      CheckEqual(TokenStatus(HexBytes(Parts[0]), Key, Machine, Token, BeforeEnd), Parts[1],
        What + ': the name ' + Parts[0]);
    end;
    for Line in CaseLines('activation', Id, 'other_key') do
    begin
      Parts := Line.Split([' ']);
      CheckEqual(TokenStatus(Name, Parts[0], Machine, Token, BeforeEnd), Parts[1],
        What + ': the key ' + Parts[0]);
    end;
    for Line in CaseLines('activation', Id, 'other_machine') do
    begin
      Parts := Line.Split([' ']);
      CheckEqual(TokenStatus(Name, Key, Parts[0], Token, BeforeEnd), Parts[1],
        What + ': the machine ' + Parts[0]);
    end;
    for Line in CaseLines('activation', Id, 'no_token') do
      CheckEqual(TokenStatus(Name, Key, Machine, Line, BeforeEnd), 'invalid',
        What + ': no token ' + Line);
    CheckEqual(TokenStatus(Name, Key, UpperCase(Machine), UpperCase(Token), BeforeEnd), 'valid',
      What + ': the machine and the token in capitals');
    CheckActivation(Answer('public_key'), Name, Key, Machine, Copy(UpperCase(Token), 1, 60) +
      '-'#13#10 + Copy(UpperCase(Token), 61, MaxInt), BeforeEnd, Activation);
    CheckEqual(Activation.Token, Token, What + ': a token typed otherwise, as pair text');
    for Field in [Copy(Token, 1, 131), Copy(Token, 1, 66), ''] do
      CheckEqual(TokenStatus(Name, Key, Machine, Field, BeforeEnd), 'invalid',
        What + ': a token cut short');
    CheckEqual(TokenStatus(Name, Key, Machine, Key, BeforeEnd), 'invalid',
      What + ': the key as a token');
    CheckEqual(TokenStatus(Name, 'not a key', Machine, Token, BeforeEnd), 'invalid',
      What + ': no key');
    CheckEqual(TokenStatus(Name + #0'A', Key, Machine, Token, BeforeEnd), 'invalid',
      What + ': the name with a zero byte and more');
  end;
  Name := HexBytes(CaseField('activation', 'cp1252', 'name_bytes'));
  Check(not CheckActivation(Answer('public_key'), UTF8String(Name), CaseField('activation', 'cp1252', 'key'),
    CaseField('activation', 'cp1252', 'machine'), CaseField('activation', 'cp1252', 'token'), AtMinute(0),
    Activation) and (Activation.Status = asInvalid),
    'windows-1252 bytes as a UTF8String are no valid UTF-8');
end;

{ Signed by the vendor's own key, so only the value can make them fail:
  each of its 240 bits flipped; and the token's own pair with each bit of r
  or s flipped. }
procedure TestTokenTampering;
var
  Name, Value, Changed: RawByteString;
  Key, Machine, Moved: AnsiString;
  BeforeEnd: TDateTime;
  Bit, Refused, Place: Integer;
  Pair: TNumberPair;
  Serial, LeaseEnd: UInt32;
  Seat: UInt16;
  Kind: Byte;
begin
  Name := HexBytes(CaseField('activation', 'ascii', 'name_bytes'));
  Key := CaseField('activation', 'ascii', 'key');
  Machine := CaseField('activation', 'ascii', 'machine');
  Value := HexBytes(CaseField('activation', 'ascii', 'value'));
  BeforeEnd := AtMinute(Int64(MinuteOf(CaseField('activation', 'ascii', 'lease_ends'))) - 1);
  CheckEqual(TokenStatus(Name, Key, Machine, Signed(Value), BeforeEnd), 'valid',
    'the token''s value signed again');
  Refused := 0;
  for Bit := 0 to 239 do
  begin
    Changed := Value;
    UniqueString(Changed);
    Changed[1 + Bit div 8] := AnsiChar(Ord(Changed[1 + Bit div 8]) xor (1 shl (Bit mod 8)));
    if TokenStatus(Name, Key, Machine, Signed(Changed), BeforeEnd) = 'invalid' then
      Inc(Refused);
  end;
  CheckEqual(IntToStr(Refused), '240', 'each bit of the token''s value changed');
  Refused := 0;
  for Bit := 0 to 511 do
  begin
    Check(AssembleKeys(Pair, PAnsiChar(CaseField('activation', 'ascii', 'token'))) = 1, 'the token''s pair');
    Place := 1 + (Bit mod 256) div 16;
    if Bit < 256 then
      Pair.First.Words[Place] := Pair.First.Words[Place] xor (1 shl (Bit mod 16))
    else
      Pair.Second.Words[Place] := Pair.Second.Words[Place] xor (1 shl (Bit mod 16));
    Pair.First.Words[0] := 16;
    Pair.Second.Words[0] := 16;
    if TokenStatus(Name, Key, Machine, PairText(Pair), BeforeEnd) = 'invalid' then
      Inc(Refused);
  end;
  CheckEqual(IntToStr(Refused), '512', 'each bit of the token''s r and s changed');
  CheckEqual(TokenStatus(Name, Key, Machine, Signed(#1 + Copy(Value, 1, 29)), BeforeEnd), 'invalid',
    'a value of 2^240 and more');
  { Values whose digest matches their head, but whose kind is no token's or
    whose zero bytes are not; and a token genuinely made for a key whose r
    is zero, no license's pair. }
  Serial := StrToInt64(CaseField('activation', 'ascii', 'serial'));
  Seat := StrToInt(CaseField('activation', 'ascii', 'seat'));
  LeaseEnd := MinuteOf(CaseField('activation', 'ascii', 'lease_ends'));
  CheckEqual(TokenStatus(Name, Key, Machine, Signed(HexBytes(TokenValueHex(Serial, Seat, LeaseEnd, Key,
    Machine, Name))), BeforeEnd), 'valid', 'the token''s value written out');
  for Kind in [$80, $01, $82, $00] do
    CheckEqual(TokenStatus(Name, Key, Machine, Signed(HexBytes(TokenValueHex(Serial, Seat, LeaseEnd, Key,
      Machine, Name, Kind))), BeforeEnd), 'invalid', 'a value of kind ' + IntToStr(Kind));
  CheckEqual(TokenStatus(Name, Key, Machine, Signed(HexBytes(TokenValueHex(Serial, Seat, LeaseEnd, Key,
    Machine, Name, $81, 1))), BeforeEnd), 'invalid', 'a value whose last zero byte is 1');
  Check(AssembleKeys(Pair, PAnsiChar(Key)) = 1, 'the key''s pair');
  FillChar(Pair.First, SizeOf(Pair.First), 0);
  Moved := PairText(Pair);
  CheckEqual(TokenStatus(Name, Moved, Machine, Signed(HexBytes(TokenValueHex(Serial, Seat, LeaseEnd, Moved,
    Machine, Name))), BeforeEnd), 'invalid', 'a token made for a key whose r is zero');
end;

{ Random tokens: one for machine A fails on every machine B one bit away;
  each holds until the minute its lease ends, and not in it. }
procedure TestTokenMachinesAndLeases;
var
  Round, Bit, Refused, I: Integer;
  Name: RawByteString;
  Key, Token, MachineA, MachineB: AnsiString;
  License: TLicense;
  LeaseEnd: UInt32;
  Ends: TDateTime;
  Activation: TActivation;
  Raised: Boolean;
begin
  RandSeed := 41;
  for Round := 0 to 3 do
  begin
    Name := RawByteString('Ada ' + IntToStr(Random(1000000)));
    FillChar(License, SizeOf(License), 0);
    License.Product := 7;
    License.Seats := 5;
    License.Serial := Random(MaxInt);
    Key := IssueLicense(Answer('private_key'), Name, License);
    MachineA := '';
    for I := 1 to 32 do
      MachineA := MachineA + LowerCase(IntToHex(Random(256), 2));
    if Round = 0 then
      LeaseEnd := 1
    else
      LeaseEnd := 2 + Trunc(Random * 4223371677.0);
    Token := Signed(HexBytes(TokenValueHex(3, 2, LeaseEnd, Key, MachineA, Name)));
    Ends := AtMinute(LeaseEnd);
    CheckEqual(TokenStatus(Name, Key, MachineA, Token, Ends - 1 / MinsPerDay), 'valid',
      'the minute before');
    CheckEqual(TokenStatus(Name, Key, MachineA, Token, Ends - 1 / MSecsPerDay), 'valid',
      'the last millisecond before');
    CheckEqual(TokenStatus(Name, Key, MachineA, Token, Ends), 'lease_ended', 'the lease''s end');
    CheckEqual(TokenStatus(Name, Key, MachineA, Token, Ends + 59 / SecsPerDay), 'lease_ended',
      'late in the lease''s end minute');
    Refused := 0;
    for Bit := 0 to 255 do
    begin
      MachineB := MachineA;
      UniqueString(MachineB);
      I := 1 + Bit div 4;
      MachineB[I] := LowerCase(IntToHex(StrToInt('$' + MachineB[I]) xor (1 shl (Bit mod 4)), 1))[1];
      if TokenStatus(Name, Key, MachineB, Token, AtMinute(0)) = 'invalid' then
        Inc(Refused);
    end;
    CheckEqual(IntToStr(Refused), '256', 'machines one bit away');
  end;
  { The host clock's now unless given. }
  LeaseEnd := MinuteOf(FormatDateTime('yyyy-mm-dd"T"hh:nn"Z"', LocalTimeToUniversal(Now))) + 2;
  Token := Signed(HexBytes(TokenValueHex(3, 2, LeaseEnd, Key, MachineA, Name)));
  Check(CheckActivation(Answer('public_key'), Name, Key, MachineA, Token, Activation),
    'valid two minutes before its lease ends, by the host clock');
  Token := Signed(HexBytes(TokenValueHex(3, 2, LeaseEnd - 3, Key, MachineA, Name)));
  Check(not CheckActivation(Answer('public_key'), Name, Key, MachineA, Token, Activation) and
    (Activation.Status = asLeaseEnded), 'ended a minute ago, by the host clock');
  for MachineB in [StringOfChar('0', 63), StringOfChar('0', 65), StringOfChar('g', 64)] do
  begin
    Raised := False;
    try
      CheckActivation(Answer('public_key'), Name, Key, MachineB, Token, Activation);
    except
      on EConvertError do
        Raised := True;
    end;
    Check(Raised, 'no machine id: ' + MachineB);
  end;
  for Key in ['0', '1'] do
    Check(not CheckActivation(Key, HexBytes(CaseField('activation', 'ascii', 'name_bytes')),
      CaseField('activation', 'ascii', 'key'), CaseField('activation', 'ascii', 'machine'),
      CaseField('activation', 'ascii', 'token'), AtMinute(0), Activation) and
      (Activation.Status = asInvalid), 'public key ' + Key);
end;

{ The platform's id as this test reads it, apart from the unit. }
function PlatformIdHere: RawByteString;
var
  Path: string;
  Lines: TStringArray;
  Text: RawByteString;
  Stream: TFileStream;
begin
  for Path in ['/etc/machine-id', '/var/lib/dbus/machine-id'] do
  begin
    if not FileExists(Path) then
      Continue;
    Stream := TFileStream.Create(Path, fmOpenRead or fmShareDenyNone);
    try
      SetLength(Text, Stream.Size);
      if Length(Text) > 0 then
        Stream.ReadBuffer(Text[1], Length(Text));
    finally
      Stream.Free;
    end;
    Lines := string(Text).Split([#10]);
    if Length(Lines) > 0 then
    begin
      Result := TrimRight(Lines[0]);
      if Result <> '' then
        Exit;
    end;
  end;
  Result := '';
end;

procedure WriteFile(const Path: string; const Text: RawByteString);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(Path, fmCreate);
  try
    if Length(Text) > 0 then
      Stream.WriteBuffer(Text[1], Length(Text));
  finally
    Stream.Free;
  end;
end;

procedure TestMachineIds;
const
  Contents: array[0..7, 0..1] of string = (('-', 'second'), ('', 'second'), (#10, 'second'),
    (' '#9#13#10, 'second'), ('first', 'first'), ('first '#9#13#13#10'more'#10, 'first'),
    (' first'#10, ' first'), ('fi rst'#10, 'fi rst'));
var
  Here: RawByteString;
  Folder, First, Second: string;
  Files: array[0..1] of string;
  I: Integer;
  Raised: Boolean;
begin
  Here := PlatformIdHere;
  if Here <> '' then
  begin
    CheckEqual(MachineId(7), MachineIdHere(7, Here), 'this machine''s id');
    Check(MachineId(8) <> MachineId(7), 'another product sees another id');
  end;
  Files[0] := MachineIdFiles[0];
  Files[1] := MachineIdFiles[1];
  Folder := GetTempDir + 'vorncrypt-machine-' + IntToStr(GetProcessID);
  CreateDir(Folder);
  First := Folder + '/machine-id';
  Second := Folder + '/dbus';
  MachineIdFiles[0] := First;
  MachineIdFiles[1] := Second;
  try
    WriteFile(Second, 'second'#10);
    for I := 0 to High(Contents) do
    begin
      if Contents[I, 0] = '-' then
        DeleteFile(First)
      else
        WriteFile(First, Contents[I, 0]);
      CheckEqual(MachineId(65535), MachineIdHere(65535, Contents[I, 1]),
        'the id of ''' + StringReplace(Contents[I, 0], #10, '\n', [rfReplaceAll]) + '''');
    end;
    DeleteFile(Second);
    WriteFile(First, #10);
    Raised := False;
    try
      MachineId(7);
    except
      on EOSError do
        Raised := True;
    end;
    Check(Raised, 'no file with an id');
  finally
    MachineIdFiles[0] := Files[0];
    MachineIdFiles[1] := Files[1];
    DeleteFile(First);
    DeleteFile(Second);
    RemoveDir(Folder);
  end;
  CheckEqual(MachineIdOf(7, 'MACHINE-ID:alice'#$C3#$A4), MachineIdHere(7, 'MACHINE-ID:alice'#$C3#$A4),
    'the program''s own id');
  CheckEqual(MachineIdOf(0, ''), MachineIdHere(0, ''), 'an empty id of product 0');
end;

{ Tokens passed between implementations (the Python test drives this):
  --check-tokens PUBLIC, each line of standard input NAME_HEX KEY MACHINE
  TOKEN MINUTE, each line out its description; --machine-id PRODUCT
  [PLATFORM_HEX], this machine's id, or that of the platform id given. }
procedure PassTokens(const PublicKeyHex: string);
var
  Line: string;
  Parts: TStringArray;
  Activation: TActivation;
begin
  if VornCrypt_Init <> 0 then
    raise Exception.Create('VornCrypt_Init failed');
  while not Eof(Input) do
  begin
    ReadLn(Line);
    Parts := Line.Split([' ']);
    CheckActivation(PublicKeyHex, HexBytes(Parts[0]), Parts[1], Parts[2], Parts[3],
      AtMinute(StrToInt64(Parts[4])), Activation);
    WriteLn(DescribeActivation(Activation));
  end;
end;

procedure PassMachineId;
begin
  if ParamCount > 2 then
    WriteLn(MachineIdOf(StrToInt(ParamStr(2)), HexBytes(ParamStr(3))))
  else
    WriteLn(MachineId(StrToInt(ParamStr(2))));
end;

begin
  if (ParamStr(1) = '--check-licenses') or (ParamStr(1) = '--issue-licenses') then
  begin
    PassLicenses(ParamStr(1), ParamStr(2));
    Exit;
  end;
  if ParamStr(1) = '--check-lists' then
  begin
    PassLists(ParamStr(2));
    Exit;
  end;
  if ParamStr(1) = '--check-tokens' then
  begin
    PassTokens(ParamStr(2));
    Exit;
  end;
  if ParamStr(1) = '--machine-id' then
  begin
    PassMachineId;
    Exit;
  end;
  ReadKnownAnswers(ParamStr(1));
  Check(SizeOf(TBigNumber) = 38, 'TBigNumber is 19 words');
  Check(SizeOf(TNumberPair) = 76, 'TNumberPair is 38 words');
  TestChecksums;
  TestCooking;
  TestPublicKeyOperations;
  TestPairs;
  TestNamesAreBytes;
  TestKeys;
  TestOldKeys;
  TestRefusals;
  TestOneTimeNumbers;
  TestRuleLines;
  TestBeforeInit;
  TestLicenseVectors;
  TestLicenseAttacks;
  TestLicenseDates;
  TestLicenseRefusals;
  TestRevocationVectors;
  TestRevocationFlips;
  TestRevocationAttacks;
  TestRevocationBodies;
  TestRevocationUse;
  TestActivationVectors;
  TestTokenTampering;
  TestTokenMachinesAndLeases;
  TestMachineIds;
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then
    Halt(1);
end.
