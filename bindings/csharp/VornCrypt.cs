// VornCrypt for C#: the library's records and its 28 exported functions
// through P/Invoke, as include/vorncrypt.h declares them.
//
// x86: every export is cdecl, while P/Invoke takes stdcall for granted on
// 32-bit Windows, so each declaration names CallingConvention.Cdecl; one
// without it would leave the stack unbalanced. The 32-bit VornCrypt.dll
// loads only into a 32-bit process: build the host for x86, not AnyCPU.
// x64: there is one calling convention and the attribute changes nothing;
// a 64-bit process needs the 64-bit build of the DLL. On Linux (mono, .NET)
// the same declarations load libVornCrypt.so.
//
// C's int32_t and uint32_t are int and uint on both; records go by ref
// and are copied in and out by the marshaller. The library sees text as
// bytes, and a key is valid only for the bytes it was issued for, so no
// text goes through the marshaller's own conversion (the ANSI code page on
// Windows, UTF-8 under mono: the same program would get different keys).
// Native takes zero-terminated bytes; Text makes them from bytes as they
// are, or from a string and the Encoding to make them with, UTF-8 unless
// told otherwise.
//
// Keys, at the end, checks and issues registration keys in one call each.
using System;
using System.Runtime.InteropServices;
using System.Security.Cryptography;
using System.Text;

namespace VornCrypt {

// Word[0] counts the value words that follow, least significant first:
// 0 to 16 for the numbers callers hand over. Make one with Create, so the
// array is there for the marshaller.
[StructLayout(LayoutKind.Sequential)]
public struct BigNumber {
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 19)]
    public ushort[] Word;

    public static BigNumber Create() {
        return new BigNumber { Word = new ushort[19] };
    }
}

// In a signature, First is r and Second is s.
[StructLayout(LayoutKind.Sequential)]
public struct NumberPair {
    public BigNumber First;
    public BigNumber Second;

    public static NumberPair Create() {
        return new NumberPair { First = BigNumber.Create(), Second = BigNumber.Create() };
    }
}

// The exports as they are. Text arguments are zero-terminated bytes: make
// them with Text.Bytes. A null array passes a null pointer.
public static class Native {
    const string Library = "VornCrypt";  // VornCrypt.dll, libVornCrypt.so
    const CallingConvention Cdecl = CallingConvention.Cdecl;

    // Running checksum; the caller owns crc and picks its start value.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC8(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC16(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRC32(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRCString(byte[] text, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void DoCRCData(byte[] data, ref uint crc, int length);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC8(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC16(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRC32(uint value, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRCString(byte[] text, ref uint crc);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DoCRCData(byte[] data, ref uint crc, int length);

    // Text cooking: at most size - 1 bytes and a terminator go into
    // destination; pass its length as size.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void CookText([Out] byte[] destination, byte[] source, int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void CookKey([Out] byte[] destination, byte[] source, int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern uint CalcUserCRC(byte[] text);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_CookText([Out] byte[] destination, byte[] source,
                                                 int size);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern uint VornCrypt_CalcUserCRC(byte[] text);

    // Lifetime: Init gives 0, or 1 when memory ran out.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int VornCrypt_Init();
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Quit();

    // Public-key operations; they need VornCrypt_Init first. Numbers the C
    // side takes as const go by ref too and come back unchanged.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_MakePublicKey(out BigNumber publicKey,
                                                      ref BigNumber privateKey);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodeSecret(ref BigNumber publicKey,
                                                     out BigNumber message,
                                                     ref BigNumber oneTimeInSharedOut);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodeSecret(ref BigNumber privateKey,
                                                     ref BigNumber message,
                                                     out BigNumber shared);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Sign(ref BigNumber privateKey, ref BigNumber oneTime,
                                             ref BigNumber value, ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodePublic(ref BigNumber privateKey,
                                                     ref BigNumber oneTime, ref BigNumber value,
                                                     ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int VornCrypt_Verify(ref BigNumber publicKey, ref BigNumber value,
                                              ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodePublic(ref BigNumber publicKey,
                                                     out BigNumber value, ref NumberPair pair);

    // Pair bracket, and the pair text reader (1 when both numbers were read).
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_PairBegin(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_PairEnd(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Clear(ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int AssembleKeys(out NumberPair pair, byte[] text);
}

// Text as the library takes it: zero-terminated bytes. A string is encoded
// strictly: a character the encoding cannot represent throws
// EncoderFallbackException (an ArgumentException) rather than becoming '?'.
public static class Text {
    public static readonly Encoding Utf8 = new UTF8Encoding(false, true);

    public static byte[] Bytes(byte[] text) {
        if (text == null) throw new ArgumentNullException("text");
        byte[] terminated = new byte[text.Length + 1];
        Array.Copy(text, terminated, text.Length);
        return terminated;
    }

    public static byte[] Bytes(string text, Encoding encoding) {
        if (text == null) throw new ArgumentNullException("text");
        if (encoding == null) throw new ArgumentNullException("encoding");
        Encoding strict = (Encoding)encoding.Clone();
        strict.EncoderFallback = EncoderFallback.ExceptionFallback;
        return Bytes(strict.GetBytes(text));
    }

    // The checksum of the cooked user name: of its bytes, or of the string
    // in encoding.
    public static uint CalcUserCRC(byte[] name) {
        return Native.CalcUserCRC(Bytes(name));
    }

    public static uint CalcUserCRC(string name, Encoding encoding) {
        return Native.CalcUserCRC(Bytes(name, encoding));
    }

    public static uint CalcUserCRC(string name) {
        return CalcUserCRC(name, Utf8);
    }
}

// Registration keys: the vendor issues a key for a customer's name with
// the private key, and the program checks it with the public key alone.
// Keys are pair text, 132 hex digits; Check reads them as customers type
// them (dashes, spaces, line breaks, either case) and reads the shorter
// keys issued before as well. Keys are hex as `vorncrypt keygen` prints
// them. Null arguments throw ArgumentNullException.
//
// Keys builds the library's tables on first use (VornCrypt_Init); a host
// that calls VornCrypt_Quit calls VornCrypt_Init again before using Keys.
public static class Keys {
    // n, the base point's order, the bound of private keys.
    static readonly BigNumber Order =
        Hex("1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111", "order");
    const int Words = 16;

    static Keys() {
        if (Native.VornCrypt_Init() != 0) throw new OutOfMemoryException("VornCrypt_Init");
    }

    // True when keyText is a key issued for name's bytes in encoding under
    // publicKeyHex; false for any other text and for a public key that is
    // no usable point, and for a name that encoding cannot represent.
    public static bool Check(string publicKeyHex, string name, string keyText,
                             Encoding encoding) {
        if (name == null) throw new ArgumentNullException("name");
        if (encoding == null) throw new ArgumentNullException("encoding");
        byte[] bytes;
        try {
            bytes = Text.Bytes(name, encoding);
        } catch (EncoderFallbackException) {
            return false;
        }
        return CheckBytes(publicKeyHex, bytes, keyText);
    }

    public static bool Check(string publicKeyHex, string name, string keyText) {
        return Check(publicKeyHex, name, keyText, Text.Utf8);
    }

    public static bool Check(string publicKeyHex, byte[] name, string keyText) {
        return CheckBytes(publicKeyHex, Text.Bytes(name), keyText);
    }

    // A fresh key for name's bytes in encoding: a signature of its checksum
    // with a one-time number from the system's random source. With group
    // above 0, the digits in groups of that many joined by dashes.
    public static string Issue(string privateKeyHex, string name, Encoding encoding,
                               int group = 0) {
        return IssueBytes(privateKeyHex, Text.Bytes(name, encoding), group);
    }

    public static string Issue(string privateKeyHex, string name, int group = 0) {
        return Issue(privateKeyHex, name, Text.Utf8, group);
    }

    public static string Issue(string privateKeyHex, byte[] name, int group = 0) {
        return IssueBytes(privateKeyHex, Text.Bytes(name), group);
    }

    // Pair text with both numbers in 16 words, as AssembleKeys reads it.
    public static string PairText(NumberPair pair) {
        var text = new StringBuilder();
        foreach (BigNumber member in new[] { pair.Second, pair.First }) {
            text.Append(Words.ToString("x2"));
            for (int i = 1; i <= Words; ++i) {
                text.Append((i <= member.Word[0] ? member.Word[i] : 0).ToString("x4"));
            }
        }
        return text.ToString();
    }

    static bool CheckBytes(string publicKeyHex, byte[] name, string keyText) {
        if (publicKeyHex == null) throw new ArgumentNullException("publicKeyHex");
        if (keyText == null) throw new ArgumentNullException("keyText");
        BigNumber publicKey = Hex(publicKeyHex, "publicKeyHex");
        byte[] typed = Text.Bytes(keyText, Text.Utf8);
        byte[] cooked = new byte[typed.Length];
        Native.CookKey(cooked, typed, cooked.Length);
        NumberPair pair;
        if (Native.AssembleKeys(out pair, cooked) != 1) return false;
        BigNumber checksum = Checksum(Native.CalcUserCRC(name));
        return Native.VornCrypt_Verify(ref publicKey, ref checksum, ref pair) == 1;
    }

    static string IssueBytes(string privateKeyHex, byte[] name, int group) {
        if (privateKeyHex == null) throw new ArgumentNullException("privateKeyHex");
        if (group < 0) throw new ArgumentOutOfRangeException("group");
        BigNumber privateKey = Hex(privateKeyHex, "privateKeyHex");
        if (IsZero(privateKey) || !Less(privateKey, Order)) {
            throw new ArgumentOutOfRangeException("privateKeyHex", "not in 1 .. n - 1");
        }
        BigNumber checksum = Checksum(Native.CalcUserCRC(name));
        NumberPair pair = NumberPair.Create();
        // Should r come out zero, the library leaves it so: sign again.
        do {
            BigNumber oneTime = OneTimeNumber();
            Native.VornCrypt_Sign(ref privateKey, ref oneTime, ref checksum, ref pair);
            Array.Clear(oneTime.Word, 0, oneTime.Word.Length);
        } while (pair.First.Word[0] == 0);
        Array.Clear(privateKey.Word, 0, privateKey.Word.Length);
        return Grouped(PairText(pair), group);
    }

    static string Grouped(string text, int group) {
        if (group == 0) return text;
        var grouped = new StringBuilder();
        for (int i = 0; i < text.Length; i += group) {
            if (i > 0) grouped.Append('-');
            grouped.Append(text, i, Math.Min(group, text.Length - i));
        }
        return grouped.ToString();
    }

    // Uniform in 1 .. n - 1: 241 random bits, drawn again until below n.
    static BigNumber OneTimeNumber() {
        byte[] bytes = new byte[32];
        using (var random = RandomNumberGenerator.Create()) {
            while (true) {
                random.GetBytes(bytes);
                BigNumber k = BigNumber.Create();
                for (int i = 0; i < Words; ++i) {
                    k.Word[1 + i] = (ushort)(bytes[2 * i] | bytes[2 * i + 1] << 8);
                }
                k.Word[Words] &= 1;
                k.Word[0] = Words;
                Array.Clear(bytes, 0, bytes.Length);
                if (Less(k, Order) && !IsZero(k)) return k;
            }
        }
    }

    static BigNumber Checksum(uint crc) {
        BigNumber number = BigNumber.Create();
        number.Word[0] = 2;
        number.Word[1] = (ushort)crc;
        number.Word[2] = (ushort)(crc >> 16);
        return number;
    }

    // Hex digits of a number below 2^256, as 16 words; leading zeros are
    // no digits of it.
    static BigNumber Hex(string digits, string what) {
        string hex = digits.Length > 1 ? digits.TrimStart('0') : digits;
        if (digits.Length > 0 && hex.Length == 0) hex = "0";
        if (hex.Length == 0 || hex.Length > 4 * Words) {
            throw new FormatException(what + " is not 1 to 64 hex digits");
        }
        BigNumber number = BigNumber.Create();
        for (int i = 0; i < hex.Length; ++i) {
            int digit = Uri.IsHexDigit(hex[hex.Length - 1 - i])
                            ? Uri.FromHex(hex[hex.Length - 1 - i]) : -1;
            if (digit < 0) throw new FormatException(what + " is not 1 to 64 hex digits");
            number.Word[1 + i / 4] |= (ushort)(digit << (4 * (i % 4)));
        }
        number.Word[0] = Words;
        return number;
    }

    // With no early exit: keys and one-time numbers pass through these.
    static bool IsZero(BigNumber number) {
        int bits = 0;
        for (int i = 1; i <= Words; ++i) bits |= number.Word[i];
        return bits == 0;
    }

    // a < b, both with 16 words: the borrow out of a - b.
    static bool Less(BigNumber a, BigNumber b) {
        int borrow = 0;
        for (int i = 1; i <= Words; ++i) borrow = ((a.Word[i] - b.Word[i] - borrow) >> 31) & 1;
        return borrow == 1;
    }
}

}
