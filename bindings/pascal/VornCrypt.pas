{ VornCrypt for Free Pascal and Delphi: the library's records and its 28
  exported functions, as include/vorncrypt.h declares them.

  Every export is cdecl. On 32-bit Windows that is the one thing a host
  must not get wrong (Delphi's default is register, a Declare's stdcall);
  on 64-bit targets, which have a single calling convention, the word is
  kept and changes nothing. The integer types are fixed-width (UInt16,
  Int32, UInt32) and records are passed by reference, so the unit means
  the same on 32-bit and 64-bit compilers. Load the library of the host's
  own bitness: the 32-bit VornCrypt.dll into a 32-bit program, the 64-bit
  build into a 64-bit one, libVornCrypt.so on Linux.

  Records passed as var that the C interface takes as const are read,
  never written.

  The library sees a name as bytes, and a key is valid only for the bytes
  it was issued for. UserCRC, CheckKey and IssueKey take a name as a
  UTF8String, or as a RawByteString whose bytes pass as they are (an
  AnsiString of the host's code page goes there unchanged). A plain string
  or a literal matches both, so the compiler makes the host say which:
  UTF8String(Name) or RawByteString(Name). Keys are pair text of 132 hex
  digits; CheckKey reads them as customers type them (dashes, spaces, line
  breaks, either case) and reads the shorter keys issued before as well.
  Public and private keys are hex as `vorncrypt keygen` prints them; hex
  that is no number raises EConvertError. CheckKey and IssueKey need
  VornCrypt_Init first and raise EInvalidOpException without it.

  Names follow the vorncrypt tool's rules: IssueKey refuses a name that
  cooks to nothing (all such names would share one key) and a UTF8String
  that is no valid UTF-8, and calls OnWarning for a name of more than 79
  bytes once cooked, of which only the first 79 count. }
unit VornCrypt;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$PACKRECORDS C}
{$ENDIF}

interface

uses
  SysUtils;

const
{$IFDEF MSWINDOWS}
  VornCryptLibrary = 'VornCrypt.dll';
{$ELSE}
  VornCryptLibrary = 'libVornCrypt.so';
{$ENDIF}

type
  { Words[0] counts the value words that follow, least significant first:
    0 to 16 for the numbers callers hand over. }
  TBigNumber = record
    Words: array[0..18] of UInt16;
  end;

  { In a signature, First is r and Second is s. }
  TNumberPair = record
    First: TBigNumber;
    Second: TBigNumber;
  end;

{ Running checksum; the caller owns Crc and picks its start value. }
procedure DoCRC8(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure DoCRC16(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure DoCRC32(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure DoCRCString(Text: PAnsiChar; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure DoCRCData(Data: Pointer; var Crc: UInt32; Length: Int32); cdecl;
  external VornCryptLibrary;
procedure VornCrypt_DoCRC8(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure VornCrypt_DoCRC16(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure VornCrypt_DoCRC32(Value: UInt32; var Crc: UInt32); cdecl; external VornCryptLibrary;
procedure VornCrypt_DoCRCString(Text: PAnsiChar; var Crc: UInt32); cdecl;
  external VornCryptLibrary;
procedure VornCrypt_DoCRCData(Data: Pointer; var Crc: UInt32; Length: Int32); cdecl;
  external VornCryptLibrary;

{ Text cooking: at most Size - 1 characters and a terminator are written. }
procedure CookText(Destination: PAnsiChar; Source: PAnsiChar; Size: Int32); cdecl;
  external VornCryptLibrary;
procedure CookKey(Destination: PAnsiChar; Source: PAnsiChar; Size: Int32); cdecl;
  external VornCryptLibrary;
function CalcUserCRC(Text: PAnsiChar): UInt32; cdecl; external VornCryptLibrary;
procedure VornCrypt_CookText(Destination: PAnsiChar; Source: PAnsiChar; Size: Int32); cdecl;
  external VornCryptLibrary;
function VornCrypt_CalcUserCRC(Text: PAnsiChar): UInt32; cdecl; external VornCryptLibrary;

{ Lifetime: Init gives 0, or 1 when memory ran out. }
function VornCrypt_Init: Int32; cdecl; external VornCryptLibrary;
procedure VornCrypt_Quit; cdecl; external VornCryptLibrary;

{ Public-key operations; they need VornCrypt_Init first. }
procedure VornCrypt_MakePublicKey(out PublicKey: TBigNumber; var PrivateKey: TBigNumber); cdecl;
  external VornCryptLibrary;
procedure VornCrypt_EncodeSecret(var PublicKey: TBigNumber; out Message: TBigNumber;
  var OneTimeInSharedOut: TBigNumber); cdecl; external VornCryptLibrary;
procedure VornCrypt_DecodeSecret(var PrivateKey: TBigNumber; var Message: TBigNumber;
  out Shared: TBigNumber); cdecl; external VornCryptLibrary;
procedure VornCrypt_Sign(var PrivateKey: TBigNumber; var OneTime: TBigNumber;
  var Value: TBigNumber; var Pair: TNumberPair); cdecl; external VornCryptLibrary;
procedure VornCrypt_EncodePublic(var PrivateKey: TBigNumber; var OneTime: TBigNumber;
  var Value: TBigNumber; var Pair: TNumberPair); cdecl; external VornCryptLibrary;
function VornCrypt_Verify(var PublicKey: TBigNumber; var Value: TBigNumber;
  var Pair: TNumberPair): Int32; cdecl; external VornCryptLibrary;
procedure VornCrypt_DecodePublic(var PublicKey: TBigNumber; out Value: TBigNumber;
  var Pair: TNumberPair); cdecl; external VornCryptLibrary;

{ Pair bracket, and the pair text reader (1 when both numbers were read). }
procedure VornCrypt_PairBegin(var Pair: TNumberPair); cdecl; external VornCryptLibrary;
procedure VornCrypt_PairEnd(var Pair: TNumberPair); cdecl; external VornCryptLibrary;
procedure VornCrypt_Clear(var Pair: TNumberPair); cdecl; external VornCryptLibrary;
function AssembleKeys(out Pair: TNumberPair; Text: PAnsiChar): Int32; cdecl;
  external VornCryptLibrary;

type
  { Fills Buffer with Size bytes from a source of secure random numbers. }
  TRandomSource = procedure(var Buffer; Size: Integer);
  { Told why a key is issued though its name may be poor. }
  TWarning = procedure(const Message: string);

{ The system's random source, read without taking a lock. }
procedure SystemRandom(var Buffer; Size: Integer);

var
  { Where one-time numbers come from; tests put a fixed source here. }
  RandomSource: TRandomSource = SystemRandom;
  { Called with each warning; when nil, a console program writes the
    warning to standard error and any other says nothing. }
  OnWarning: TWarning = nil;

{ The checksum of the cooked name's bytes. }
function UserCRC(const Name: UTF8String): UInt32; overload;
function UserCRC(const Name: RawByteString): UInt32; overload;

{ True when KeyText is a key issued for Name under PublicKeyHex; False for
  any other text, for a public key that is no usable point, and for a name
  holding a zero byte, which the library cannot see. }
function CheckKey(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString): Boolean; overload;
function CheckKey(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString): Boolean; overload;

{ A fresh key for Name: a signature of its checksum with a one-time number
  from the system's random source. With Group above 0, the digits in
  groups of that many joined by dashes. A private key outside 1 .. n - 1,
  a name holding a zero byte or cooking to nothing, a UTF8String that is
  no valid UTF-8, or a negative Group raise EArgumentException. }
function IssueKey(const PrivateKeyHex: AnsiString; const Name: UTF8String;
  Group: Integer = 0): AnsiString; overload;
function IssueKey(const PrivateKeyHex: AnsiString; const Name: RawByteString;
  Group: Integer = 0): AnsiString; overload;

{ Pair text with both numbers in 16 words, as AssembleKeys reads it. }
function PairText(const Pair: TNumberPair): AnsiString;

{ License keys (docs/licenses.md): keys whose signed value carries a
  license, bound by a digest to the whole cooked name. They are pair text
  like plain keys, and neither kind reads as the other. The digest is
  SHA-256 from libcrypto through Free Pascal's openssl unit, which loads
  libcrypto and libssl on first use (on Linux the unversioned libcrypto.so
  and libssl.so, as Debian's libssl-dev installs them); when they cannot be
  loaded, CheckLicense and IssueLicense raise EOSError. }

type
  TLicenseStatus = (lsValid, lsExpired, lsRevoked);
  TLicenseFeatures = set of 0..15;

  { What a license carries. IssueLicense takes the fields; CheckLicense
    gives them with Status, DaysLeft and Expired on the day checked.
    Expires is the last valid day (its date part), or NeverExpires;
    DaysLeft counts from the day checked to Expires (0 on the last valid
    day, negative once expired, 0 for a license that never expires).
    Revocation outranks expiry. The checker only reports: what an expired
    license still allows is the program's choice. }
  TLicense = record
    Product: UInt16;
    Edition: Byte;
    Features: TLicenseFeatures;
    Expires: TDateTime;
    Seats: UInt16;
    Serial: UInt32;
    Status: TLicenseStatus;
    DaysLeft: Integer;
    Expired: Boolean;
  end;

const
  NeverExpires: TDateTime = 0;

{ True when KeyText is a genuine license of this version for Name under
  PublicKeyHex, with its fields and status in License on Today (the local
  date of the host's clock unless given) given the Revoked serials. False
  for a plain key (CheckKey checks those), for text without a key, for a
  public key that is no usable point, for a license of a version this unit
  does not know, and for a name holding a zero byte. }
function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; out License: TLicense): Boolean; overload;
function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; out License: TLicense): Boolean; overload;
function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense): Boolean; overload;
function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense): Boolean; overload;

{ A fresh license key for Name carrying License's fields (Status, DaysLeft
  and Expired are not read). Numbering the serials is the caller's. With
  Group above 0, the digits in groups of that many joined by dashes. An
  expiry outside 1970-01-02 .. 2149-06-06, a private key outside 1 .. n - 1,
  a name holding a zero byte or cooking to nothing, or a UTF8String that is
  no valid UTF-8 raise EArgumentException. }
function IssueLicense(const PrivateKeyHex: AnsiString; const Name: UTF8String;
  const License: TLicense; Group: Integer = 0): AnsiString; overload;
function IssueLicense(const PrivateKeyHex: AnsiString; const Name: RawByteString;
  const License: TLicense; Group: Integer = 0): AnsiString; overload;

{ Signed revocation lists (docs/licenses.md): the serials the vendor
  revoked, with the vendor's signature on the list's last line, so that a
  list that came through anyone's hands is known to be whole. SHA-256 is
  libcrypto's, as for license keys. }

type
  TRevocationListStatus = (rlValid, rlUnsigned, rlInvalid);
  TRevocationSerials = array of UInt32;

  { A revocation list as CheckRevocationList found it. Only a valid list
    has Serials (in the list's order), a Revision and a Minute, the minutes
    from 1970-01-01 00:00 UTC to when it was made, which Made holds as a
    TDateTime in UTC. A program that keeps the revision of the last list
    it took can refuse an older one served again. }
  TRevocationList = record
    Status: TRevocationListStatus;
    Serials: TRevocationSerials;
    Revision: UInt32;
    Minute: UInt32;
    Made: TDateTime;
  end;

{ True when Text, the bytes of a whole list, is a list signed under
  PublicKeyHex, with what it says in List. False otherwise, with
  List.Status rlUnsigned when its last line is no signature line, or
  rlInvalid for a signature that fails, a list that is not the one signed,
  or a public key that is no usable point. A program that expects signed
  lists refuses unsigned ones too, as whoever can drop a serial can drop
  the signature line. }
function CheckRevocationList(const PublicKeyHex: AnsiString; const Text: RawByteString;
  out List: TRevocationList): Boolean;

{ CheckLicense with the serials of a list that CheckRevocationList found
  valid; one it did not raises EArgumentException, so that a list that
  failed its check never revokes nothing by mistake. }
function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: TRevocationList;
  out License: TLicense): Boolean; overload;
function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: TRevocationList;
  out License: TLicense): Boolean; overload;

{ Activation tokens (docs/licenses.md): the key server's signature that a
  license holds a seat on one machine until its lease ends, checked
  offline at every start beside the license; and the machine's id it is
  bound to. SHA-256 is libcrypto's, as for license keys. The unit does no
  networking: the host program sends the activation to the key server with
  the HTTP client it has (docs/bindings.md shows how). }

type
  TActivationStatus = (asValid, asLeaseEnded, asInvalid);

  { A token as CheckActivation found it. A genuine one (asValid or
    asLeaseEnded) says the license's Serial, the Seat it holds and
    LeaseEnd, the minute its lease ends, counted from 1970-01-01 00:00
    UTC: the first minute in which it no longer holds, which LeaseEnds
    holds as a TDateTime in UTC; and Token, its text as pair text, 132
    lower-case digits, to store or send. All are 0 or empty for an invalid
    token. What a
    program does once the lease has ended (ask the server again, allow a
    grace period, refuse) is its own choice. }
  TActivation = record
    Status: TActivationStatus;
    Serial: UInt32;
    Seat: UInt16;
    LeaseEnd: UInt32;
    LeaseEnds: TDateTime;
    Token: AnsiString;
  end;

var
  { Where a POSIX system keeps its id, in the order they are asked; tests
    put others here. }
  MachineIdFiles: array[0..1] of string = ('/etc/machine-id', '/var/lib/dbus/machine-id');

{ This machine's id for Product, 64 lower-case hex digits: SHA-256 over a
  domain text, the product and the platform's own id (Linux: the first
  line of /etc/machine-id, else of /var/lib/dbus/machine-id; Windows: the
  registry's MachineGuid), so that each product sees an id of its own and
  the platform's never leaves the machine. EOSError where the platform has
  none (a container made without one): the program passes its own then. }
function MachineId(Product: UInt16): AnsiString;
{ The id of the program's own text in the platform's place, its bytes as
  they are: a container's, a deployment's, a user account's, whatever a
  seat means to the program. }
function MachineIdOf(Product: UInt16; const PlatformId: RawByteString): AnsiString;

{ True when TokenText, as stored or typed, is a token for Name, the license
  key KeyText and the machine MachineIdHex (64 hex digits of either case)
  under PublicKeyHex whose lease holds at Now (a TDateTime in UTC; the host
  clock's unless given), with what it says in Activation. False otherwise,
  with Activation.Status asLeaseEnded for a genuine token at or past its
  lease's end, or asInvalid for anything else: a token moved to another
  machine, name or key, a public key that is no usable point, a name
  holding a zero byte, or a UTF8String that is no valid UTF-8. It binds the
  license key but does not check it: CheckLicense gives the license's own
  fields, expiry and revocation. Hex that is no public key or machine id
  raises EConvertError; before VornCrypt_Init, EInvalidOpException. }
function CheckActivation(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText, MachineIdHex, TokenText: AnsiString; out Activation: TActivation): Boolean; overload;
function CheckActivation(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText, MachineIdHex, TokenText: AnsiString; out Activation: TActivation): Boolean; overload;
function CheckActivation(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText, MachineIdHex, TokenText: AnsiString; Now: TDateTime;
  out Activation: TActivation): Boolean; overload;
function CheckActivation(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText, MachineIdHex, TokenText: AnsiString; Now: TDateTime;
  out Activation: TActivation): Boolean; overload;

implementation

uses
{$IFNDEF MSWINDOWS}
  BaseUnix,
{$ENDIF}
  ctypes, openssl;

{$IFDEF MSWINDOWS}
function RtlGenRandom(Buffer: Pointer; Length: UInt32): ByteBool; stdcall;
  external 'advapi32.dll' name 'SystemFunction036';
{$ENDIF}

const
  Words = 16;
  { n, the base point's order: private keys and one-time numbers lie in
    1 .. n - 1, as zero modulo n would sign without a key or give it
    away. }
  OrderHex = '1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111';
  { Only this many bytes of a cooked name count in its checksum. }
  CountedNameBytes = 79;

{ Hex digits of a number below 2^256, as 16 words; leading zeros are no
  digits of it. }
function HexNumber(const Hex, What: AnsiString): TBigNumber;
var
  First, I, Place, Digit: Integer;
begin
  FillChar(Result, SizeOf(Result), 0);
  First := 1;
  while (First < Length(Hex)) and (Hex[First] = '0') do
    Inc(First);
  if (Length(Hex) = 0) or (Length(Hex) - First + 1 > 4 * Words) then
    raise EConvertError.Create(What + ' is not 1 to 64 hex digits');
  for I := 0 to Length(Hex) - First do
  begin
    case Hex[Length(Hex) - I] of
      '0'..'9': Digit := Ord(Hex[Length(Hex) - I]) - Ord('0');
      'a'..'f': Digit := Ord(Hex[Length(Hex) - I]) - Ord('a') + 10;
      'A'..'F': Digit := Ord(Hex[Length(Hex) - I]) - Ord('A') + 10;
    else
      raise EConvertError.Create(What + ' is not 1 to 64 hex digits');
    end;
    Place := 1 + I div 4;
    Result.Words[Place] := Result.Words[Place] or (Digit shl (4 * (I mod 4)));
  end;
  Result.Words[0] := Words;
end;

{ With no early exit: keys and one-time numbers pass through these. }
function IsZero(const Number: TBigNumber): Boolean;
var
  I: Integer;
  Bits: UInt32;
begin
  Bits := 0;
  for I := 1 to Words do
    Bits := Bits or Number.Words[I];
  Result := Bits = 0;
end;

{ A < B, both with 16 words: the borrow out of A - B. }
function Less(const A, B: TBigNumber): Boolean;
var
  I: Integer;
  Borrow: UInt32;
begin
  Borrow := 0;
  for I := 1 to Words do
    Borrow := ((UInt32(A.Words[I]) - B.Words[I] - Borrow) shr 31) and 1;
  Result := Borrow = 1;
end;

{ SysUtils' FileOpen takes a lock on Unix that a second process drawing
  at the same moment would fail on, so the device is opened directly. }
procedure SystemRandom(var Buffer; Size: Integer);
{$IFDEF MSWINDOWS}
begin
  if not RtlGenRandom(@Buffer, Size) then
    raise EOSError.Create('the system''s random source failed');
end;
{$ELSE}
var
  Source: cint;
  Done, Got: Integer;
begin
  Source := fpOpen('/dev/urandom', O_RDONLY);
  if Source < 0 then
    raise EOSError.CreateFmt('the system''s random source /dev/urandom cannot be opened: %s',
      [SysErrorMessage(fpGetErrno)]);
  try
    Done := 0;
    while Done < Size do
    begin
      Got := fpRead(Source, PByte(@Buffer)[Done], Size - Done);
      if Got <= 0 then
        if (Got < 0) and (fpGetErrno = ESysEINTR) then
          Continue
        else
          raise EOSError.Create('the system''s random source /dev/urandom failed');
      Inc(Done, Got);
    end;
  finally
    fpClose(Source);
  end;
end;
{$ENDIF}

{ Uniform in 1 .. n - 1: n lies between 2^240 and 2^241, so 241 random
  bits are drawn, again until they fall below n, which takes fewer than two
  draws on average. }
function OneTimeNumber(const Order: TBigNumber): TBigNumber;
begin
  repeat
    FillChar(Result, SizeOf(Result), 0);
    RandomSource(Result.Words[1], 2 * Words);
    Result.Words[Words] := Result.Words[Words] and 1;
    Result.Words[0] := Words;
  until Less(Result, Order) and not IsZero(Result);
end;

procedure Warn(const Message: string);
begin
  if Assigned(OnWarning) then
    OnWarning(Message)
  else if IsConsole then
    WriteLn(ErrOutput, 'warning: ', Message);
end;

procedure RaiseNotInitialised;
begin
  raise EInvalidOpException.Create('VornCrypt_Init has not been called, or VornCrypt_Quit ' +
    'has been since: the library''s tables are not built');
end;

{ The packed base point, the public key of 1, is usable once the tables
  are built. }
procedure CheckInitialised;
var
  One, BasePoint: TBigNumber;
begin
  FillChar(One, SizeOf(One), 0);
  One.Words[0] := 1;
  One.Words[1] := 1;
  VornCrypt_MakePublicKey(BasePoint, One);
  if BasePoint.Words[0] = 0 then
    RaiseNotInitialised;
end;

{ CookText over the name's whole length, not the 79 bytes the checksum
  counts: names alike in those get different licenses. }
function CookedName(const Name: RawByteString): RawByteString;
begin
  SetLength(Result, Length(Name) + 1);
  CookText(PAnsiChar(Result), PAnsiChar(Name), Length(Result));
  SetLength(Result, StrLen(PAnsiChar(Result)));
end;

{ The vorncrypt tool's rules for the names it issues keys for. }
procedure CheckIssuable(Name: PAnsiChar);
var
  Size: Integer;
begin
  Size := Length(CookedName(RawByteString(Name)));
  if Size = 0 then
    raise EArgumentException.Create('Name is empty once its spaces are dropped, so it has ' +
      'no key of its own');
  if Size > CountedNameBytes then
    Warn(Format('only the first %d bytes of the cooked name count, so every name that ' +
      'shares them shares the key', [CountedNameBytes]));
end;

function Checksum(Crc: UInt32): TBigNumber;
begin
  FillChar(Result, SizeOf(Result), 0);
  Result.Words[0] := 2;
  Result.Words[1] := Crc and $FFFF;
  Result.Words[2] := Crc shr 16;
end;

function HoldsZero(const Name: RawByteString): Boolean;
begin
  Result := Pos(#0, Name) > 0;
end;

{ A number's field of pair text: the count 16, then every word. }
function WordField(const Number: TBigNumber): AnsiString;
var
  I: Integer;
begin
  Result := LowerCase(IntToHex(Words, 2));
  for I := 1 to Words do
    if I <= Number.Words[0] then
      Result := Result + LowerCase(IntToHex(Number.Words[I], 4))
    else
      Result := Result + '0000';
end;

function PairText(const Pair: TNumberPair): AnsiString;
begin
  Result := WordField(Pair.Second) + WordField(Pair.First);
end;

function Grouped(const Text: AnsiString; Group: Integer): AnsiString;
var
  I: Integer;
begin
  if Group = 0 then
    Exit(Text);
  Result := '';
  I := 1;
  while I <= Length(Text) do
  begin
    if I > 1 then
      Result := Result + '-';
    Result := Result + Copy(Text, I, Group);
    Inc(I, Group);
  end;
end;

{ The pair a typed key holds, read as CookKey cooks it; False when it holds
  none. }
function ReadKey(const KeyText: AnsiString; out Pair: TNumberPair): Boolean;
var
  Cooked: AnsiString;
begin
  SetLength(Cooked, Length(KeyText) + 1);
  CookKey(PAnsiChar(Cooked), PAnsiChar(KeyText), Length(Cooked));
  Result := AssembleKeys(Pair, PAnsiChar(Cooked)) = 1;
end;

function CheckName(const PublicKeyHex: AnsiString; Name: PAnsiChar;
  const KeyText: AnsiString): Boolean;
var
  PublicKey, Value: TBigNumber;
  Pair: TNumberPair;
begin
  PublicKey := HexNumber(PublicKeyHex, 'PublicKeyHex');
  if not ReadKey(KeyText, Pair) then
    Exit(False);
  Value := Checksum(CalcUserCRC(Name));
  Result := VornCrypt_Verify(PublicKey, Value, Pair) = 1;
  if not Result then
    CheckInitialised;
end;

{ The pair text of a signature of Value with a fresh one-time number under
  PrivateKeyHex, which must lie in 1 .. n - 1; the private key and the
  one-time number are wiped however it ends. }
function SignValue(const PrivateKeyHex: AnsiString; var Value: TBigNumber;
  Group: Integer): AnsiString;
var
  PrivateKey, Order, OneTime: TBigNumber;
  Pair: TNumberPair;
begin
  Order := HexNumber(OrderHex, 'n');
  FillChar(OneTime, SizeOf(OneTime), 0);
  PrivateKey := HexNumber(PrivateKeyHex, 'PrivateKeyHex');
  try
    if IsZero(PrivateKey) or not Less(PrivateKey, Order) then
      raise EArgumentException.Create('PrivateKeyHex is not in 1 .. n - 1');
    { Should r come out zero, the library writes only r: s keeps the count
      above 16 put there, and another one-time number signs again. Before
      VornCrypt_Init the whole pair comes out zero. }
    repeat
      OneTime := OneTimeNumber(Order);
      Pair.Second.Words[0] := High(UInt16);
      VornCrypt_Sign(PrivateKey, OneTime, Value, Pair);
      if (Pair.First.Words[0] = 0) and (Pair.Second.Words[0] = 0) then
        RaiseNotInitialised;
    until Pair.First.Words[0] <> 0;
  finally
    FillChar(OneTime, SizeOf(OneTime), 0);
    FillChar(PrivateKey, SizeOf(PrivateKey), 0);
  end;
  Result := Grouped(PairText(Pair), Group);
end;

function IssueFor(const PrivateKeyHex: AnsiString; Name: PAnsiChar; Group: Integer): AnsiString;
var
  Value: TBigNumber;
begin
  if Group < 0 then
    raise EArgumentException.Create('Group must not be negative');
  CheckIssuable(Name);
  Value := Checksum(CalcUserCRC(Name));
  Result := SignValue(PrivateKeyHex, Value, Group);
end;

function UserCRC(const Name: UTF8String): UInt32;
begin
  Result := CalcUserCRC(PAnsiChar(Name));
end;

function UserCRC(const Name: RawByteString): UInt32;
begin
  Result := CalcUserCRC(PAnsiChar(Name));
end;

{ Whether the bytes are well-formed UTF-8: no overlong forms, surrogates
  or values past U+10FFFF, as the vorncrypt tool reads names. }
function IsUtf8(const Text: RawByteString): Boolean;
var
  At, Size, I: Integer;
  Lead: Byte;
  CodePoint, Lowest: UInt32;
begin
  At := 1;
  while At <= Length(Text) do
  begin
    Lead := Ord(Text[At]);
    case Lead of
      $00..$7F: begin Size := 1; Lowest := 0; CodePoint := Lead; end;
      $C2..$DF: begin Size := 2; Lowest := $80; CodePoint := Lead and $1F; end;
      $E0..$EF: begin Size := 3; Lowest := $800; CodePoint := Lead and $0F; end;
      $F0..$F4: begin Size := 4; Lowest := $10000; CodePoint := Lead and $07; end;
    else
      Exit(False);
    end;
    if At + Size - 1 > Length(Text) then
      Exit(False);
    for I := 1 to Size - 1 do
    begin
      if Ord(Text[At + I]) and $C0 <> $80 then
        Exit(False);
      CodePoint := CodePoint shl 6 or (Ord(Text[At + I]) and $3F);
    end;
    if (CodePoint < Lowest) or (CodePoint > $10FFFF) or
      ((CodePoint >= $D800) and (CodePoint < $E000)) then
      Exit(False);
    Inc(At, Size);
  end;
  Result := True;
end;

{ The UTF8String overloads pass the bytes on as they are, once they are
  seen to be UTF-8. }
function CheckKey(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString): Boolean;
begin
  Result := IsUtf8(Name) and CheckKey(PublicKeyHex, RawByteString(Name), KeyText);
end;

function CheckKey(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString): Boolean;
begin
  Result := not HoldsZero(Name) and CheckName(PublicKeyHex, PAnsiChar(Name), KeyText);
end;

function IssueKey(const PrivateKeyHex: AnsiString; const Name: UTF8String;
  Group: Integer): AnsiString;
begin
  if not IsUtf8(Name) then
    raise EArgumentException.Create('Name is no valid UTF-8');
  Result := IssueKey(PrivateKeyHex, RawByteString(Name), Group);
end;

function IssueKey(const PrivateKeyHex: AnsiString; const Name: RawByteString;
  Group: Integer): AnsiString;
begin
  if HoldsZero(Name) then
    raise EArgumentException.Create('Name holds a zero byte');
  Result := IssueFor(PrivateKeyHex, PAnsiChar(Name), Group);
end;


{ License keys }

const
  LicenseVersion = 1;
  ValueBytes = 30;  { 240 bits: a value below n holds them all }
  FieldBytes = 14;  { the version and the fields; the digest follows }
  DigestBytes = ValueBytes - FieldBytes;
  LicenseDomain: AnsiString = 'VornCrypt license'#0;

type
  TValueBytes = array[0..ValueBytes - 1] of Byte;

type
  TSha256 = array[0..31] of Byte;

{ SHA-256 of the pieces, one after another. }
function Sha256(const Pieces: array of RawByteString): TSha256;
var
  Context: PEVP_MD_CTX;
  Size: cuint;
  Done: Boolean;
  I: Integer;
  Digest: array[0..EVP_MAX_MD_SIZE - 1] of Byte;
begin
  Context := EVP_MD_CTX_new;
  if Context = nil then
    raise EOSError.Create('libcrypto, whose SHA-256 license keys, revocation lists and ' +
      'activation tokens use, cannot be loaded');
  try
    Done := EVP_DigestInit(Context, EVP_sha256()) = 1;
    for I := 0 to High(Pieces) do
      Done := Done and (EVP_DigestUpdate(Context, PAnsiChar(Pieces[I]), Length(Pieces[I])) = 1);
    Done := Done and (EVP_DigestFinal(Context, @Digest[0], @Size) = 1);
  finally
    EVP_MD_CTX_free(Context);
  end;
  if not Done then
    raise EOSError.Create('libcrypto''s SHA-256 failed');
  Move(Digest[0], Result[0], SizeOf(Result));
end;

{ The first 16 bytes of SHA-256 over the domain text, the fields and the
  tail (a license's cooked name, a list's body; a token's key, machine and
  cooked name), into Value after the fields. }
procedure PutDigest(const Domain: AnsiString; var Value: TValueBytes; const Tail: RawByteString);
var
  Fields: RawByteString;
  Digest: TSha256;
begin
  SetLength(Fields, FieldBytes);
  Move(Value[0], Fields[1], FieldBytes);
  Digest := Sha256([Domain, Fields, Tail]);
  Move(Digest[0], Value[FieldBytes], DigestBytes);
end;

function ValueNumber(const Value: TValueBytes): TBigNumber;
var
  I: Integer;
begin
  FillChar(Result, SizeOf(Result), 0);
  for I := 0 to ValueBytes div 2 - 1 do
    Result.Words[1 + I] := Value[ValueBytes - 2 - 2 * I] shl 8 or Value[ValueBytes - 1 - 2 * I];
  Result.Words[0] := ValueBytes div 2;
end;

{ False for a value of 2^240 or more, which no license has. }
function ValueBytesOf(const Number: TBigNumber; out Value: TValueBytes): Boolean;
var
  I: Integer;
begin
  FillChar(Value, SizeOf(Value), 0);
  Result := Number.Words[0] <= ValueBytes div 2;
  if Result then
    for I := 0 to Number.Words[0] - 1 do
    begin
      Value[ValueBytes - 2 - 2 * I] := Number.Words[1 + I] shr 8;
      Value[ValueBytes - 1 - 2 * I] := Number.Words[1 + I] and $FF;
    end;
end;

function DayNumber(Day: TDateTime): Integer;
begin
  Result := Trunc(Day) - Trunc(UnixDateDelta);
end;

function BigEndian(const Value: TValueBytes; At, Size: Integer): UInt32;
var
  I: Integer;
begin
  Result := 0;
  for I := At to At + Size - 1 do
    Result := Result shl 8 or Value[I];
end;

procedure PutBigEndian(var Value: TValueBytes; At, Size: Integer; Field: UInt32);
var
  I: Integer;
begin
  for I := At + Size - 1 downto At do
  begin
    Value[I] := Field and $FF;
    Field := Field shr 8;
  end;
end;

function LicenseValue(const License: TLicense; const Cooked: RawByteString): TBigNumber;
var
  Value: TValueBytes;
  Feature, Expiry: Integer;
  Features: UInt32;
begin
  Expiry := 0;
  if License.Expires <> NeverExpires then
  begin
    Expiry := DayNumber(License.Expires);
    if (Expiry < 1) or (Expiry > $FFFF) then
      raise EArgumentException.Create('Expires is not in 1970-01-02 .. 2149-06-06');
  end;
  Features := 0;
  for Feature := 0 to 15 do
    if Feature in License.Features then
      Features := Features or (UInt32(1) shl Feature);
  Value[0] := LicenseVersion;
  PutBigEndian(Value, 1, 2, License.Product);
  Value[3] := License.Edition;
  PutBigEndian(Value, 4, 2, Features);
  PutBigEndian(Value, 6, 2, Expiry);
  PutBigEndian(Value, 8, 2, License.Seats);
  PutBigEndian(Value, 10, 4, License.Serial);
  PutDigest(LicenseDomain, Value, Cooked);
  Result := ValueNumber(Value);
end;

procedure ReadLicense(const Value: TValueBytes; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense);
var
  Feature, Expiry: Integer;
  Serial: UInt32;
begin
  License.Product := BigEndian(Value, 1, 2);
  License.Edition := Value[3];
  License.Features := [];
  for Feature := 0 to 15 do
    if BigEndian(Value, 4, 2) shr Feature and 1 = 1 then
      Include(License.Features, Feature);
  Expiry := BigEndian(Value, 6, 2);
  License.Seats := BigEndian(Value, 8, 2);
  License.Serial := BigEndian(Value, 10, 4);
  License.DaysLeft := 0;
  License.Expires := NeverExpires;
  if Expiry <> 0 then
  begin
    License.Expires := UnixDateDelta + Expiry;
    License.DaysLeft := Expiry - DayNumber(Today);
  end;
  License.Expired := License.DaysLeft < 0;
  License.Status := lsValid;
  if License.Expired then
    License.Status := lsExpired;
  for Serial in Revoked do
    if Serial = License.Serial then
      License.Status := lsRevoked;
end;

function CheckLicenseOf(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense): Boolean;
var
  PublicKey, Recovered: TBigNumber;
  Pair: TNumberPair;
  Value, Expected: TValueBytes;
  Difference, I: Integer;
begin
  FillChar(License, SizeOf(License), 0);
  if HoldsZero(Name) then
    Exit(False);
  PublicKey := HexNumber(PublicKeyHex, 'PublicKeyHex');
  if not ReadKey(KeyText, Pair) then
    Exit(False);
  VornCrypt_DecodePublic(PublicKey, Recovered, Pair);
  { Verify holds the pair to what a signature must be beside its value: r
    and s below n, r not zero. }
  if VornCrypt_Verify(PublicKey, Recovered, Pair) <> 1 then
  begin
    CheckInitialised;
    Exit(False);
  end;
  { The top byte of 240 bits is the version: a plain key's checksum, below
    2^32, has none, and a value of 2^240 or more is neither. }
  if not ValueBytesOf(Recovered, Value) or (Value[0] <> LicenseVersion) then
    Exit(False);
  Expected := Value;
  PutDigest(LicenseDomain, Expected, CookedName(Name));
  Difference := 0;
  for I := FieldBytes to ValueBytes - 1 do
    Difference := Difference or (Value[I] xor Expected[I]);
  Result := Difference = 0;
  if Result then
    ReadLicense(Value, Today, Revoked, License);
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; out License: TLicense): Boolean;
begin
  Result := CheckLicense(PublicKeyHex, Name, KeyText, Date, [], License);
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; out License: TLicense): Boolean;
begin
  Result := CheckLicense(PublicKeyHex, Name, KeyText, Date, [], License);
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense): Boolean;
begin
  FillChar(License, SizeOf(License), 0);
  Result := IsUtf8(Name) and CheckLicenseOf(PublicKeyHex, RawByteString(Name), KeyText, Today,
    Revoked, License);
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: array of UInt32;
  out License: TLicense): Boolean;
begin
  Result := CheckLicenseOf(PublicKeyHex, Name, KeyText, Today, Revoked, License);
end;

function IssueLicense(const PrivateKeyHex: AnsiString; const Name: UTF8String;
  const License: TLicense; Group: Integer): AnsiString;
begin
  if not IsUtf8(Name) then
    raise EArgumentException.Create('Name is no valid UTF-8');
  Result := IssueLicense(PrivateKeyHex, RawByteString(Name), License, Group);
end;

function IssueLicense(const PrivateKeyHex: AnsiString; const Name: RawByteString;
  const License: TLicense; Group: Integer): AnsiString;
var
  Value: TBigNumber;
  Cooked: RawByteString;
begin
  if Group < 0 then
    raise EArgumentException.Create('Group must not be negative');
  if HoldsZero(Name) then
    raise EArgumentException.Create('Name holds a zero byte');
  Cooked := CookedName(Name);
  if Cooked = '' then
    raise EArgumentException.Create('Name is empty once its spaces are dropped, so it gets ' +
      'no license');
  Value := LicenseValue(License, Cooked);
  Result := SignValue(PrivateKeyHex, Value, Group);
end;


{ Signed revocation lists }

const
  ListKind = $80;  { byte 0 of a list's value; no license version }
  ListDomain: AnsiString = 'VornCrypt revocation list'#0;
  SignatureLabel: AnsiString = '# signature ';
  PairDigits = 132;

{ The serials of Body (none, or lines each ended by LF), as every reader of
  revocation lists takes them: each line a decimal serial below 2^32 of at
  most 10 digits, blank, or a comment from '#' on, and perhaps spaces and
  CR before its LF. False when a line is none of these. }
function ReadSerials(const Body: RawByteString; out Serials: TRevocationSerials): Boolean;
var
  At, Stop, Last, I, Count: Integer;
  Serial: UInt64;
begin
  Serials := nil;
  Count := 0;
  At := 1;
  while At <= Length(Body) do
  begin
    Stop := At;
    while (Stop < Length(Body)) and (Body[Stop] <> #10) do
      Inc(Stop);
    Last := Stop;
    while (Last > At) and (Body[Last - 1] in [' ', #13]) do
      Dec(Last);
    if (Last > At) and (Body[At] <> '#') then
    begin
      if Last - At > 10 then
        Exit(False);
      Serial := 0;
      for I := At to Last - 1 do
      begin
        if not (Body[I] in ['0'..'9']) then
          Exit(False);
        Serial := Serial * 10 + UInt64(Ord(Body[I]) - Ord('0'));
      end;
      if Serial > High(UInt32) then
        Exit(False);
      if Count = Length(Serials) then
        SetLength(Serials, 2 * Count + 16);
      Serials[Count] := Serial;
      Inc(Count);
    end;
    At := Stop + 1;
  end;
  SetLength(Serials, Count);
  Result := True;
end;

function CheckRevocationList(const PublicKeyHex: AnsiString; const Text: RawByteString;
  out List: TRevocationList): Boolean;
var
  PublicKey, Recovered: TBigNumber;
  Pair: TNumberPair;
  Value, Expected: TValueBytes;
  BodySize, I, Difference: Integer;
  Digits, Body: RawByteString;
  Serials: TRevocationSerials;
begin
  List := Default(TRevocationList);
  List.Status := rlInvalid;
  Result := False;
  PublicKey := HexNumber(PublicKeyHex, 'PublicKeyHex');
  { The signature line ends the list and starts it or follows an LF. }
  BodySize := Length(Text) - Length(SignatureLabel) - PairDigits - 1;
  if (BodySize < 0) or (CompareByte(Text[BodySize + 1], SignatureLabel[1],
    Length(SignatureLabel)) <> 0) or (Text[Length(Text)] <> #10) or
    ((BodySize > 0) and (Text[BodySize] <> #10)) then
  begin
    List.Status := rlUnsigned;
    Exit;
  end;
  Digits := Copy(Text, BodySize + Length(SignatureLabel) + 1, PairDigits);
  for I := 1 to PairDigits do
    if not (Digits[I] in ['0'..'9', 'a'..'f']) then
      Exit;
  if AssembleKeys(Pair, PAnsiChar(Digits)) <> 1 then
    Exit;
  VornCrypt_DecodePublic(PublicKey, Recovered, Pair);
  { Verify holds the pair to what a signature must be beside its value: r
    and s below n, r not zero. }
  if VornCrypt_Verify(PublicKey, Recovered, Pair) <> 1 then
  begin
    CheckInitialised;
    Exit;
  end;
  if not ValueBytesOf(Recovered, Value) or (Value[0] <> ListKind) or (Value[13] <> 0) then
    Exit;
  Body := Copy(Text, 1, BodySize);
  Expected := Value;
  PutDigest(ListDomain, Expected, Body);
  Difference := 0;
  for I := FieldBytes to ValueBytes - 1 do
    Difference := Difference or (Value[I] xor Expected[I]);
  if (Difference <> 0) or not ReadSerials(Body, Serials) or
    (Length(Serials) <> BigEndian(Value, 5, 4)) then
    Exit;
  List.Status := rlValid;
  List.Serials := Serials;
  List.Revision := BigEndian(Value, 1, 4);
  List.Minute := BigEndian(Value, 9, 4);
  List.Made := UnixDateDelta + List.Minute / MinsPerDay;
  Result := True;
end;

function ValidSerials(const List: TRevocationList): TRevocationSerials;
const
  Names: array[TRevocationListStatus] of string = ('valid', 'unsigned', 'invalid');
begin
  if List.Status <> rlValid then
    raise EArgumentException.Create('the revocation list is ' + Names[List.Status] +
      ', so it says nothing of which serials are revoked');
  Result := List.Serials;
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: TRevocationList;
  out License: TLicense): Boolean;
begin
  Result := CheckLicense(PublicKeyHex, Name, KeyText, Today, ValidSerials(Revoked), License);
end;

function CheckLicense(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText: AnsiString; Today: TDateTime; const Revoked: TRevocationList;
  out License: TLicense): Boolean;
begin
  Result := CheckLicense(PublicKeyHex, Name, KeyText, Today, ValidSerials(Revoked), License);
end;


{ Activation tokens }

const
  TokenKind = $81;  { byte 0 of a token's value; no license version }
  TokenDomain: AnsiString = 'VornCrypt activation token'#0;
  MachineDomain: AnsiString = 'VornCrypt machine id'#0;
  MachineIdBytes = 32;

{$IFDEF MSWINDOWS}
function RegOpenKeyExA(Key: PtrUInt; SubKey: PAnsiChar; Options, Desired: UInt32;
  out Opened: PtrUInt): Int32; stdcall; external 'advapi32.dll';
function RegQueryValueExA(Key: PtrUInt; ValueName: PAnsiChar; Reserved: Pointer; Kind: PUInt32;
  Data: Pointer; Size: PUInt32): Int32; stdcall; external 'advapi32.dll';
function RegCloseKey(Key: PtrUInt): Int32; stdcall; external 'advapi32.dll';

const
  { HKEY_LOCAL_MACHINE, sign-extended on 64-bit Windows as its headers
    make it. }
  LocalMachine = PtrUInt(PtrInt(-2147483646));
  QueryValue = $0001;
  { The registry's 64-bit view, which a 32-bit program must ask for: its
    own view has no MachineGuid. }
  View64 = $0100;
  RegistryString = 1;

{ MachineGuid under HKLM\SOFTWARE\Microsoft\Cryptography, '' for none. }
function PlatformId: RawByteString;
var
  Key: PtrUInt;
  Kind, Size: UInt32;
  Guid: array[0..255] of AnsiChar;
  Read: Int32;
begin
  Result := '';
  if RegOpenKeyExA(LocalMachine, 'SOFTWARE\Microsoft\Cryptography', 0, QueryValue or View64,
    Key) <> 0 then
    Exit;
  Size := SizeOf(Guid);
  Kind := 0;
  Read := RegQueryValueExA(Key, 'MachineGuid', nil, @Kind, @Guid[0], @Size);
  RegCloseKey(Key);
  if (Read <> 0) or (Kind <> RegistryString) then
    Exit;
  { The size counts the value's terminator, when it has one. }
  while (Size > 0) and (Guid[Size - 1] = #0) do
    Dec(Size);
  SetString(Result, PAnsiChar(@Guid[0]), Size);
end;
{$ELSE}
{ A file's first line without its line end and the spaces, tabs and CRs
  before it; '' when it cannot be read. }
function FirstLine(const Path: string): RawByteString;
var
  Source: cint;
  Got, Stop, Kept: Integer;
  Buffer: array[0..4095] of AnsiChar;
begin
  Result := '';
  Source := fpOpen(Path, O_RDONLY);
  if Source < 0 then
    Exit;
  try
    repeat
      Got := fpRead(Source, Buffer[0], SizeOf(Buffer));
      Stop := 0;
      while (Stop < Got) and (Buffer[Stop] <> #10) do
        Inc(Stop);
      if Stop > 0 then
      begin
        Kept := Length(Result);
        SetLength(Result, Kept + Stop);
        Move(Buffer[0], Result[Kept + 1], Stop);
      end;
    until (Got <= 0) or (Stop < Got);
  finally
    fpClose(Source);
  end;
  Stop := Length(Result);
  while (Stop > 0) and (Result[Stop] in [' ', #9, #13]) do
    Dec(Stop);
  SetLength(Result, Stop);
end;

function PlatformId: RawByteString;
var
  I: Integer;
begin
  for I := Low(MachineIdFiles) to High(MachineIdFiles) do
  begin
    Result := FirstLine(MachineIdFiles[I]);
    if Result <> '' then
      Exit;
  end;
end;
{$ENDIF}

function MachineIdOf(Product: UInt16; const PlatformId: RawByteString): AnsiString;
var
  ProductBytes: RawByteString;
  Digest: TSha256;
  I: Integer;
begin
  SetLength(ProductBytes, 2);
  ProductBytes[1] := AnsiChar(Product shr 8);
  ProductBytes[2] := AnsiChar(Product and $FF);
  Digest := Sha256([MachineDomain, ProductBytes, PlatformId]);
  Result := '';
  for I := 0 to High(Digest) do
    Result := Result + LowerCase(IntToHex(Digest[I], 2));
end;

function MachineId(Product: UInt16): AnsiString;
var
  Platform: RawByteString;
begin
  Platform := PlatformId;
  if Platform = '' then
    raise EOSError.Create('this machine has no id of its platform''s: pass the program''s own ' +
      'to MachineIdOf');
  Result := MachineIdOf(Product, Platform);
end;

{ The 32 bytes of an id given as 64 hex digits of either case. }
function MachineIdBytesOf(const MachineIdHex: AnsiString): RawByteString;
var
  I: Integer;
  Digits: AnsiString;
begin
  if Length(MachineIdHex) <> 2 * MachineIdBytes then
    raise EConvertError.Create('MachineIdHex is not 64 hex digits');
  SetLength(Result, MachineIdBytes);
  for I := 1 to MachineIdBytes do
  begin
    Digits := Copy(MachineIdHex, 2 * I - 1, 2);
    if not (Digits[1] in ['0'..'9', 'a'..'f', 'A'..'F']) or
      not (Digits[2] in ['0'..'9', 'a'..'f', 'A'..'F']) then
      raise EConvertError.Create('MachineIdHex is not 64 hex digits');
    Result[I] := AnsiChar(StrToInt('$' + Digits));
  end;
end;

{ The pair typed text holds, when it could verify for some value: what
  Verify requires of it beside the value, 1 <= r < n and s < n. }
function ReadSignaturePair(const Text: AnsiString; out Pair: TNumberPair): Boolean;
var
  Order: TBigNumber;
begin
  Order := HexNumber(OrderHex, 'n');
  Result := ReadKey(Text, Pair) and not IsZero(Pair.First) and Less(Pair.First, Order) and
    Less(Pair.Second, Order);
end;

{ A number below 2^256 as 32 bytes, most significant first. }
function NumberBytes(const Number: TBigNumber): RawByteString;
var
  I: Integer;
begin
  SetLength(Result, 32);
  FillChar(Result[1], 32, 0);
  for I := 1 to Number.Words[0] do
  begin
    Result[33 - 2 * I] := AnsiChar(Number.Words[I] shr 8);
    Result[34 - 2 * I] := AnsiChar(Number.Words[I] and $FF);
  end;
end;

{ The minute of a UTC time, from 1970-01-01 00:00: its milliseconds first,
  so that a time a floating-point hair short of a minute's start is not
  taken for the minute before. }
function MinuteOf(Time: TDateTime): Int64;
var
  Milliseconds: Int64;
begin
  Milliseconds := Round((Time - UnixDateDelta) * MSecsPerDay);
  Result := Milliseconds div 60000;
  if (Milliseconds < 0) and (Milliseconds mod 60000 <> 0) then
    Dec(Result);
end;

{$IFDEF MSWINDOWS}
procedure GetSystemTimeAsFileTime(out Time: UInt64); stdcall; external 'kernel32.dll';
{$ENDIF}

{ The host clock's time in UTC. }
function NowUtc: TDateTime;
{$IFDEF MSWINDOWS}
const
  { Windows counts 100 ns from 1601-01-01, 11644473600 s before 1970. }
  UnixStart = 11644473600;
var
  Time: UInt64;
begin
  GetSystemTimeAsFileTime(Time);
  Result := UnixDateDelta + (Time / 10000000 - UnixStart) / SecsPerDay;
end;
{$ELSE}
begin
  Result := UnixDateDelta + fpTime / SecsPerDay;
end;
{$ENDIF}

function CheckActivationOf(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText, MachineIdHex, TokenText: AnsiString; Now: TDateTime;
  out Activation: TActivation): Boolean;
var
  PublicKey, Recovered: TBigNumber;
  Pair, Key: TNumberPair;
  Value, Expected: TValueBytes;
  Machine: RawByteString;
  Difference, I: Integer;
begin
  Activation := Default(TActivation);
  Activation.Status := asInvalid;
  Result := False;
  Machine := MachineIdBytesOf(MachineIdHex);
  PublicKey := HexNumber(PublicKeyHex, 'PublicKeyHex');
  CheckInitialised;
  if HoldsZero(Name) or not ReadSignaturePair(TokenText, Pair) or
    not ReadSignaturePair(KeyText, Key) then
    Exit;
  VornCrypt_DecodePublic(PublicKey, Recovered, Pair);
  { The top byte of 240 bits is the kind, no license's version, and a value
    of 2^240 or more has none; three bytes after the fields are zero. A
    public key of no use recovers zero. }
  if not ValueBytesOf(Recovered, Value) or (Value[0] <> TokenKind) or (Value[11] <> 0) or
    (Value[12] <> 0) or (Value[13] <> 0) then
    Exit;
  Expected := Value;
  PutDigest(TokenDomain, Expected, NumberBytes(Key.First) + NumberBytes(Key.Second) + Machine +
    CookedName(Name));
  Difference := 0;
  for I := FieldBytes to ValueBytes - 1 do
    Difference := Difference or (Value[I] xor Expected[I]);
  if Difference <> 0 then
    Exit;
  Activation.Serial := BigEndian(Value, 1, 4);
  Activation.Seat := BigEndian(Value, 5, 2);
  Activation.LeaseEnd := BigEndian(Value, 7, 4);
  Activation.LeaseEnds := UnixDateDelta + Activation.LeaseEnd / MinsPerDay;
  Activation.Token := PairText(Pair);
  Result := MinuteOf(Now) < Activation.LeaseEnd;
  if Result then
    Activation.Status := asValid
  else
    Activation.Status := asLeaseEnded;
end;

function CheckActivation(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText, MachineIdHex, TokenText: AnsiString; out Activation: TActivation): Boolean;
begin
  Result := CheckActivation(PublicKeyHex, Name, KeyText, MachineIdHex, TokenText, NowUtc,
    Activation);
end;

function CheckActivation(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText, MachineIdHex, TokenText: AnsiString; out Activation: TActivation): Boolean;
begin
  Result := CheckActivation(PublicKeyHex, Name, KeyText, MachineIdHex, TokenText, NowUtc,
    Activation);
end;

function CheckActivation(const PublicKeyHex: AnsiString; const Name: UTF8String;
  const KeyText, MachineIdHex, TokenText: AnsiString; Now: TDateTime;
  out Activation: TActivation): Boolean;
begin
  Activation := Default(TActivation);
  Activation.Status := asInvalid;
  Result := IsUtf8(Name) and CheckActivationOf(PublicKeyHex, RawByteString(Name), KeyText,
    MachineIdHex, TokenText, Now, Activation);
end;

function CheckActivation(const PublicKeyHex: AnsiString; const Name: RawByteString;
  const KeyText, MachineIdHex, TokenText: AnsiString; Now: TDateTime;
  out Activation: TActivation): Boolean;
begin
  Result := CheckActivationOf(PublicKeyHex, Name, KeyText, MachineIdHex, TokenText, Now,
    Activation);
end;

end.
