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
  never written. }
unit VornCrypt;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$PACKRECORDS C}
{$ENDIF}

interface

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

implementation

end.
