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
// Keys, at the end, checks and issues registration keys in one call each;
// Licenses license keys, RevocationLists signed revocation lists, and
// Activations activation tokens, bound to the id MachineIds gives.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Security.Cryptography;
using System.Text;
using Microsoft.Win32;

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
    // side takes as const go [In] ref: copied in, never back, so no copy of
    // a secret is made on the way out.
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_MakePublicKey(out BigNumber publicKey,
                                                      [In] ref BigNumber privateKey);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodeSecret([In] ref BigNumber publicKey,
                                                     out BigNumber message,
                                                     ref BigNumber oneTimeInSharedOut);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodeSecret([In] ref BigNumber privateKey,
                                                     [In] ref BigNumber message,
                                                     out BigNumber shared);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_Sign([In] ref BigNumber privateKey,
                                             [In] ref BigNumber oneTime, [In] ref BigNumber value,
                                             ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_EncodePublic([In] ref BigNumber privateKey,
                                                     [In] ref BigNumber oneTime,
                                                     [In] ref BigNumber value, ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern int VornCrypt_Verify([In] ref BigNumber publicKey,
                                              [In] ref BigNumber value, [In] ref NumberPair pair);
    [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
    public static extern void VornCrypt_DecodePublic([In] ref BigNumber publicKey,
                                                     out BigNumber value, [In] ref NumberPair pair);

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

    // The bytes of a name to check, or null when encoding cannot represent
    // it: no key was ever issued for such a name.
    internal static byte[] CheckedBytes(string name, Encoding encoding) {
        if (name == null) throw new ArgumentNullException("name");
        if (encoding == null) throw new ArgumentNullException("encoding");
        try {
            return Bytes(name, encoding);
        } catch (EncoderFallbackException) {
            return null;
        }
    }

    // CookText over the name's whole length, not the 79 bytes the checksum
    // counts: names alike in those get different licenses. name is
    // zero-terminated.
    internal static byte[] CookedName(byte[] name) {
        byte[] cooked = new byte[name.Length];
        Native.CookText(cooked, name, cooked.Length);
        return cooked.Take(Array.IndexOf(cooked, (byte)0)).ToArray();
    }

    // The checksum of the cooked user name: of its bytes, or of the string
    // in encoding.
    public static uint CalcUserCRC(byte[] name) {
        Loading.Require();
        return Native.CalcUserCRC(Bytes(name));
    }

    public static uint CalcUserCRC(string name, Encoding encoding) {
        return Native.CalcUserCRC(Bytes(name, encoding));
    }

    public static uint CalcUserCRC(string name) {
        return CalcUserCRC(name, Utf8);
    }
}

// The library loaded and its tables built, once, on first use. Where it
// cannot be loaded, the error names every place the loader looked.
static class Loading {
    static readonly object Lock = new object();
    static bool ready;

    public static void Require() {
        lock (Lock) {
            if (ready) return;
            int status;
            try {
                status = Native.VornCrypt_Init();
            } catch (DllNotFoundException missing) {
                throw new DllNotFoundException(Searched(), missing);
            }
            if (status != 0) throw new OutOfMemoryException("VornCrypt_Init: out of memory");
            ready = true;
        }
    }

    // The places the system's loader searches for the library, in its
    // order, and how to add one.
    static string Searched() {
        bool windows = Path.DirectorySeparatorChar == '\\';
        string file = windows ? "VornCrypt.dll" : "libVornCrypt.so";
        string variable = windows ? "PATH" : "LD_LIBRARY_PATH";
        var places = new System.Collections.Generic.List<string>();
        places.Add(Path.Combine(AppDomain.CurrentDomain.BaseDirectory, file));
        if (windows) places.Add(Path.Combine(Environment.SystemDirectory, file));
        string folders = Environment.GetEnvironmentVariable(variable) ?? "";
        foreach (string folder in folders.Split(Path.PathSeparator)) {
            if (folder.Length > 0) places.Add(Path.Combine(folder, file));
        }
        string system = windows ? "" : ", and the system's library folders (ld.so.cache)";
        return "the VornCrypt library is in none of " + string.Join(", ", places.ToArray()) +
               system + ": put " + file + "'s folder on " + variable +
               (windows ? " or beside the program" : "");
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
// A library that cannot be loaded throws DllNotFoundException naming the
// places searched.
//
// Names follow the vorncrypt tool's rules: Issue refuses a name that cooks
// to nothing (ArgumentException), as all such names would share one key,
// and one that is no valid Unicode (EncoderFallbackException, an
// ArgumentException); past 79 bytes once cooked, of which only the first 79
// count, it raises Warning and issues the key.
public static class Keys {
    // n, the base point's order. Private keys and one-time numbers lie in
    // 1 .. n - 1, as zero modulo n would sign without a key or give it away.
    static readonly BigNumber Order =
        Hex("1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111", "order");
    const int Words = 16;
    // Only this many bytes of a cooked name count in its checksum.
    public const int CountedNameBytes = 79;

    // Raised with the reason when a key is issued for a poor name; with no
    // handler, the reason goes to standard error.
    public static event Action<string> Warning;

    // Fills its argument with secure random bytes; tests put a fixed
    // source here.
    internal static Action<byte[]> FillRandom = bytes => {
        using (var random = RandomNumberGenerator.Create()) random.GetBytes(bytes);
    };

    // Shown every buffer that holds a secret, when it is made; tests check
    // that each is wiped.
    internal static Action<Array> SecretMade;

    // True when keyText is a key issued for name's bytes in encoding under
    // publicKeyHex; false for any other text and for a public key that is
    // no usable point, and for a name that encoding cannot represent.
    public static bool Check(string publicKeyHex, string name, string keyText,
                             Encoding encoding) {
        byte[] bytes = Text.CheckedBytes(name, encoding);
        return bytes != null && CheckBytes(publicKeyHex, bytes, keyText);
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
        Loading.Require();
        if (HoldsZero(name)) return false;
        BigNumber publicKey = Hex(publicKeyHex, "publicKeyHex");
        NumberPair pair;
        if (!ReadKey(keyText, out pair)) return false;
        BigNumber checksum = Checksum(Native.CalcUserCRC(name));
        return Native.VornCrypt_Verify(ref publicKey, ref checksum, ref pair) == 1;
    }

    // The pair a typed key holds, read as CookKey cooks it; false when it
    // holds none.
    internal static bool ReadKey(string keyText, out NumberPair pair) {
        byte[] typed = Text.Bytes(keyText, Text.Utf8);
        byte[] cooked = new byte[typed.Length];
        Native.CookKey(cooked, typed, cooked.Length);
        return Native.AssembleKeys(out pair, cooked) == 1;
    }

    static string IssueBytes(string privateKeyHex, byte[] name, int group) {
        return IssueValue(privateKeyHex, group, () => {
            CheckIssuable(name);
            return Checksum(Native.CalcUserCRC(name));
        });
    }

    // The pair text of a signature of what value gives, made once the
    // private key has been read and found in range.
    internal static string IssueValue(string privateKeyHex, int group, Func<BigNumber> value) {
        if (privateKeyHex == null) throw new ArgumentNullException("privateKeyHex");
        if (group < 0) throw new ArgumentOutOfRangeException("group", "must not be negative");
        Loading.Require();
        BigNumber privateKey = Secret();
        try {
            ReadHex(privateKey, privateKeyHex, "privateKeyHex");
            if (IsZero(privateKey) || !Less(privateKey, Order)) {
                throw new ArgumentOutOfRangeException("privateKeyHex", "not in 1 .. n - 1");
            }
            BigNumber signed = value();
            NumberPair pair = NumberPair.Create();
            // Should r come out zero, the library leaves it so: sign again.
            do {
                BigNumber oneTime = OneTimeNumber();
                Native.VornCrypt_Sign(ref privateKey, ref oneTime, ref signed, ref pair);
                Array.Clear(oneTime.Word, 0, oneTime.Word.Length);
            } while (pair.First.Word[0] == 0);
            return Grouped(PairText(pair), group);
        } finally {
            Array.Clear(privateKey.Word, 0, privateKey.Word.Length);
        }
    }

    // The vorncrypt tool's rules for the names it issues keys for; name is
    // zero-terminated.
    static void CheckIssuable(byte[] name) {
        if (HoldsZero(name)) {
            throw new ArgumentException("the name holds a zero character, where the library " +
                                        "would see it end", "name");
        }
        int length = Text.CookedName(name).Length;
        if (length == 0) {
            throw new ArgumentException("the name is empty once its spaces are dropped, so it " +
                                        "has no key of its own", "name");
        }
        if (length > CountedNameBytes) {
            Warn("only the first " + CountedNameBytes + " bytes of the cooked name count, so " +
                 "every name that shares them shares the key");
        }
    }

    // A zero before the terminator: the library would see only the text
    // before it.
    static bool HoldsZero(byte[] terminated) {
        return Array.IndexOf(terminated, (byte)0) < terminated.Length - 1;
    }

    static void Warn(string reason) {
        Action<string> handlers = Warning;
        if (handlers != null) {
            handlers(reason);
        } else {
            Console.Error.WriteLine("warning: " + reason);
        }
    }

    static BigNumber Secret() {
        BigNumber number = BigNumber.Create();
        if (SecretMade != null) SecretMade(number.Word);
        return number;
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

    // Uniform in 1 .. n - 1: n lies between 2^240 and 2^241, so 241 random
    // bits are drawn, again until they fall below n, which takes fewer than
    // two draws on average.
    static BigNumber OneTimeNumber() {
        byte[] bytes = new byte[32];
        if (SecretMade != null) SecretMade(bytes);
        BigNumber k = Secret();
        try {
            while (true) {
                FillRandom(bytes);
                for (int i = 0; i < Words; ++i) {
                    k.Word[1 + i] = (ushort)(bytes[2 * i] | bytes[2 * i + 1] << 8);
                }
                k.Word[Words] &= 1;
                k.Word[0] = Words;
                if (Less(k, Order) && !IsZero(k)) return k;
            }
        } finally {
            Array.Clear(bytes, 0, bytes.Length);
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
    internal static BigNumber Hex(string digits, string what) {
        BigNumber number = BigNumber.Create();
        ReadHex(number, digits, what);
        return number;
    }

    static void ReadHex(BigNumber number, string digits, string what) {
        string hex = digits.Length > 1 ? digits.TrimStart('0') : digits;
        if (digits.Length > 0 && hex.Length == 0) hex = "0";
        if (hex.Length == 0 || hex.Length > 4 * Words) {
            throw new FormatException(what + " is not 1 to 64 hex digits");
        }
        for (int i = 0; i < hex.Length; ++i) {
            int digit = Uri.IsHexDigit(hex[hex.Length - 1 - i])
                            ? Uri.FromHex(hex[hex.Length - 1 - i]) : -1;
            if (digit < 0) throw new FormatException(what + " is not 1 to 64 hex digits");
            number.Word[1 + i / 4] |= (ushort)(digit << (4 * (i % 4)));
        }
        number.Word[0] = Words;
    }

    // Whether a pair read from text could verify for some value: what Verify
    // requires of it beside the value, 1 <= r < n and s < n.
    internal static bool IsSignaturePair(NumberPair pair) {
        return !IsZero(pair.First) && Less(pair.First, Order) && Less(pair.Second, Order);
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


// License keys (docs/licenses.md): keys whose signed value carries a
// license, bound by a digest of .NET's SHA256 to the whole cooked name.
// They are pair text like plain keys, and neither kind reads as the other.

public enum LicenseStatus { Valid, Expired, Revoked }

// What a license carries. Issue takes the fields; Check gives them with the
// status on the day checked. Expires is the last valid day (its date part),
// null for never; DaysLeft counts from the day checked to Expires: 0 on the
// last valid day, negative once expired, null for never. Revocation
// outranks expiry. The checker only reports: what an expired license still
// allows is the program's choice.
public sealed class License {
    public int Product { get; set; }            // 0 .. 65535
    public int Edition { get; set; }            // 0 .. 255
    public int[] Features { get; set; }         // bit numbers 0 .. 15, ascending when checked
    public DateTime? Expires { get; set; }      // 1970-01-02 .. 2149-06-06, or null
    public int Seats { get; set; } = 1;         // 0 .. 65535; one, as the tool issues
    public uint Serial { get; set; }
    public LicenseStatus Status { get; internal set; }
    public int? DaysLeft { get; internal set; }
    public bool Expired { get { return DaysLeft < 0; } }

    public License() {
        Features = new int[0];
    }
}

public static class Licenses {
    const byte Version = 1;
    const int ValueBytes = 30;   // 240 bits: a value below n holds them all
    const int FieldBytes = 14;   // the version and the fields; the digest follows
    static readonly byte[] Domain = Encoding.ASCII.GetBytes("VornCrypt license\0");
    static readonly DateTime Epoch = new DateTime(1970, 1, 1);

    // The license keyText carries for name's bytes in encoding under
    // publicKeyHex, with its status on today (the local date of the host's
    // clock unless given) given the revoked serials. Null for anything that
    // is no genuine license of this version for this name: a plain key
    // (Keys.Check checks those), text without a key, a public key that is
    // no usable point, a license of a version this binding does not know,
    // or a name that encoding cannot represent.
    public static License Check(string publicKeyHex, string name, string keyText,
                                Encoding encoding, DateTime? today = null,
                                IEnumerable<uint> revoked = null) {
        byte[] bytes = Text.CheckedBytes(name, encoding);
        return bytes == null ? null : CheckBytes(publicKeyHex, bytes, keyText, today, revoked);
    }

    public static License Check(string publicKeyHex, string name, string keyText) {
        return Check(publicKeyHex, name, keyText, Text.Utf8);
    }

    public static License Check(string publicKeyHex, byte[] name, string keyText,
                                DateTime? today = null, IEnumerable<uint> revoked = null) {
        return CheckBytes(publicKeyHex, Text.Bytes(name), keyText, today, revoked);
    }

    // A fresh license key for name's bytes in encoding carrying license's
    // fields (its Status and DaysLeft are not read). Numbering the serials
    // is the caller's. ArgumentOutOfRangeException for a field out of
    // range, ArgumentException for a name that cooks to nothing.
    public static string Issue(string privateKeyHex, string name, License license,
                               Encoding encoding, int group = 0) {
        return IssueBytes(privateKeyHex, Text.Bytes(name, encoding), license, group);
    }

    public static string Issue(string privateKeyHex, string name, License license,
                               int group = 0) {
        return Issue(privateKeyHex, name, license, Text.Utf8, group);
    }

    public static string Issue(string privateKeyHex, byte[] name, License license,
                               int group = 0) {
        return IssueBytes(privateKeyHex, Text.Bytes(name), license, group);
    }

    static string IssueBytes(string privateKeyHex, byte[] name, License license, int group) {
        if (license == null) throw new ArgumentNullException("license");
        byte[] fields = Fields(license);
        return Keys.IssueValue(privateKeyHex, group, () => {
            byte[] cooked = Text.CookedName(name);
            if (cooked.Length == 0) {
                throw new ArgumentException("the name is empty once its spaces are dropped, " +
                                            "so it gets no license", "name");
            }
            byte[] value = new byte[ValueBytes];
            fields.CopyTo(value, 0);
            Digest(fields, cooked).CopyTo(value, FieldBytes);
            return Number(value);
        });
    }

    static License CheckBytes(string publicKeyHex, byte[] name, string keyText, DateTime? today,
                              IEnumerable<uint> revoked) {
        if (publicKeyHex == null) throw new ArgumentNullException("publicKeyHex");
        if (keyText == null) throw new ArgumentNullException("keyText");
        Loading.Require();
        BigNumber publicKey = Keys.Hex(publicKeyHex, "publicKeyHex");
        NumberPair pair;
        if (!Keys.ReadKey(keyText, out pair)) return null;
        BigNumber recovered;
        Native.VornCrypt_DecodePublic(ref publicKey, out recovered, ref pair);
        // Verify holds the pair to what a signature must be beside its value:
        // r and s below n, r not zero.
        if (Native.VornCrypt_Verify(ref publicKey, ref recovered, ref pair) != 1) return null;
        byte[] value = Bytes(recovered);
        // The top byte of 240 bits is the version: a plain key's checksum,
        // below 2^32, has none, and a value of 2^240 or more is neither.
        if (value == null || value[0] != Version) return null;
        byte[] fields = new byte[FieldBytes];
        Array.Copy(value, fields, FieldBytes);
        byte[] digest = Digest(fields, Text.CookedName(name));
        int difference = 0;
        for (int i = 0; i < digest.Length; ++i) difference |= digest[i] ^ value[FieldBytes + i];
        if (difference != 0) return null;
        return Read(fields, (today ?? DateTime.Today).Date,
                    new HashSet<uint>(revoked ?? Enumerable.Empty<uint>()));
    }

    // The first 16 bytes of SHA-256 over the domain text, the fields and
    // the cooked name.
    static byte[] Digest(byte[] fields, byte[] cookedName) {
        byte[] message = Domain.Concat(fields).Concat(cookedName).ToArray();
        using (SHA256 sha256 = SHA256.Create()) {
            return sha256.ComputeHash(message).Take(ValueBytes - FieldBytes).ToArray();
        }
    }

    static int InRange(int value, int largest, string what) {
        if (value < 0 || value > largest) {
            throw new ArgumentOutOfRangeException(what, "not in 0 .. " + largest);
        }
        return value;
    }

    // The version and the fields, big-endian, as the value's first bytes.
    static byte[] Fields(License license) {
        int features = 0;
        foreach (int feature in license.Features ?? new int[0]) {
            features |= 1 << InRange(feature, 15, "Features");
        }
        int expiry = 0;
        if (license.Expires.HasValue) {
            expiry = (license.Expires.Value.Date - Epoch).Days;
            if (expiry < 1 || expiry > 0xFFFF) {
                throw new ArgumentOutOfRangeException("Expires", "not in 1970-01-02 .. 2149-06-06");
            }
        }
        int product = InRange(license.Product, 0xFFFF, "Product");
        int seats = InRange(license.Seats, 0xFFFF, "Seats");
        uint serial = license.Serial;
        return new byte[] {
            Version, (byte)(product >> 8), (byte)product,
            (byte)InRange(license.Edition, 0xFF, "Edition"),
            (byte)(features >> 8), (byte)features, (byte)(expiry >> 8), (byte)expiry,
            (byte)(seats >> 8), (byte)seats,
            (byte)(serial >> 24), (byte)(serial >> 16), (byte)(serial >> 8), (byte)serial,
        };
    }

    static License Read(byte[] fields, DateTime today, ISet<uint> revoked) {
        Func<int, int> pairAt = i => fields[i] << 8 | fields[i + 1];
        int features = pairAt(4);
        int expiry = pairAt(6);
        var license = new License {
            Product = pairAt(1),
            Edition = fields[3],
            Features = Enumerable.Range(0, 16).Where(bit => (features >> bit & 1) != 0).ToArray(),
            Expires = expiry == 0 ? (DateTime?)null : Epoch.AddDays(expiry),
            Seats = pairAt(8),
            Serial = (uint)(pairAt(10) << 16 | pairAt(12)),
        };
        license.DaysLeft = license.Expires.HasValue ? (license.Expires.Value - today).Days
                                                    : (int?)null;
        license.Status = revoked.Contains(license.Serial) ? LicenseStatus.Revoked
                         : license.Expired ? LicenseStatus.Expired : LicenseStatus.Valid;
        return license;
    }

    // 30 bytes, most significant first, as the library's 15 words.
    static BigNumber Number(byte[] value) {
        BigNumber number = BigNumber.Create();
        int words = ValueBytes / 2;
        for (int i = 0; i < words; ++i) {
            number.Word[1 + i] = (ushort)(value[ValueBytes - 2 - 2 * i] << 8 |
                                          value[ValueBytes - 1 - 2 * i]);
        }
        number.Word[0] = (ushort)words;
        return number;
    }

    // The value's 30 bytes, or null for a value of 2^240 or more.
    internal static byte[] Bytes(BigNumber number) {
        int words = ValueBytes / 2;
        if (number.Word[0] > words) return null;
        byte[] value = new byte[ValueBytes];
        for (int i = 0; i < number.Word[0]; ++i) {
            value[ValueBytes - 2 - 2 * i] = (byte)(number.Word[1 + i] >> 8);
            value[ValueBytes - 1 - 2 * i] = (byte)number.Word[1 + i];
        }
        return value;
    }
}

// Signed revocation lists (docs/licenses.md): the serials the vendor
// revoked, with the vendor's signature on the list's last line, so that a
// list that came through anyone's hands is known to be whole.

public enum RevocationListStatus { Valid, Unsigned, Invalid }

// A revocation list as RevocationLists.Check found it. Only a valid list
// has serials (in the list's order), a revision and a minute, the minutes
// from 1970-01-01 00:00 UTC to when it was made. A program that keeps the
// revision of the last list it took can refuse an older one served again.
// The list is the serials it revokes, so Licenses.Check takes it as its
// revoked; enumerating one that is not valid throws
// InvalidOperationException, so that a list that failed its check never
// revokes nothing by mistake.
public sealed class RevocationList : IEnumerable<uint> {
    static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    public RevocationListStatus Status { get; private set; }
    public IReadOnlyList<uint> Serials { get; private set; }
    public uint Revision { get; private set; }
    public uint Minute { get; private set; }
    // When it was made, in UTC; null unless valid. A minute past the year
    // 9999 throws ArgumentOutOfRangeException.
    public DateTime? Made {
        get {
            return Status == RevocationListStatus.Valid ? Epoch.AddMinutes(Minute) : (DateTime?)null;
        }
    }

    internal RevocationList(RevocationListStatus status, IReadOnlyList<uint> serials = null,
                            uint revision = 0, uint minute = 0) {
        Status = status;
        Serials = serials ?? new uint[0];
        Revision = revision;
        Minute = minute;
    }

    public IEnumerator<uint> GetEnumerator() {
        if (Status != RevocationListStatus.Valid) {
            throw new InvalidOperationException(
                "the revocation list is " + Status.ToString().ToLowerInvariant() +
                ", so it says nothing of which serials are revoked");
        }
        return Serials.GetEnumerator();
    }

    System.Collections.IEnumerator System.Collections.IEnumerable.GetEnumerator() {
        return GetEnumerator();
    }
}

public static class RevocationLists {
    const byte Kind = 0x80;      // byte 0 of a list's value; no license version
    const int ValueBytes = 30;
    const int HeadBytes = 14;    // the kind, revision, count, minute and a zero byte
    const int PairDigits = 132;
    static readonly byte[] Domain = Encoding.ASCII.GetBytes("VornCrypt revocation list\0");
    static readonly byte[] Label = Encoding.ASCII.GetBytes("# signature ");
    static readonly int SignatureLineBytes = Label.Length + PairDigits + 1;

    // The RevocationList that list, a whole list's bytes, is under
    // publicKeyHex: Valid, with its serials, revision and minute; Unsigned
    // when its last line is no signature line; Invalid for a signature that
    // fails, a list that is not the one signed, or a public key that is no
    // usable point. The list is checked as the bytes it was signed as
    // (File.ReadAllBytes, HttpClient.GetByteArrayAsync). A program that
    // expects signed lists refuses unsigned ones too, as whoever can drop
    // a serial can drop the signature line.
    public static RevocationList Check(string publicKeyHex, byte[] list) {
        if (publicKeyHex == null) throw new ArgumentNullException("publicKeyHex");
        if (list == null) throw new ArgumentNullException("list");
        Loading.Require();
        BigNumber publicKey = Keys.Hex(publicKeyHex, "publicKeyHex");
        var invalid = new RevocationList(RevocationListStatus.Invalid);
        // The signature line ends the list and starts it or follows an LF.
        int bodySize = list.Length - SignatureLineBytes;
        if (bodySize < 0 || !Label.SequenceEqual(list.Skip(bodySize).Take(Label.Length)) ||
            list[list.Length - 1] != '\n' || (bodySize > 0 && list[bodySize - 1] != '\n')) {
            return new RevocationList(RevocationListStatus.Unsigned);
        }
        byte[] digits = new byte[PairDigits + 1];
        Array.Copy(list, bodySize + Label.Length, digits, 0, PairDigits);
        if (!digits.Take(PairDigits).All(c => c >= '0' && c <= '9' || c >= 'a' && c <= 'f')) {
            return invalid;
        }
        NumberPair pair;
        if (Native.AssembleKeys(out pair, digits) != 1) return invalid;
        BigNumber recovered;
        Native.VornCrypt_DecodePublic(ref publicKey, out recovered, ref pair);
        // Verify holds the pair to what a signature must be beside its value:
        // r and s below n, r not zero.
        if (Native.VornCrypt_Verify(ref publicKey, ref recovered, ref pair) != 1) return invalid;
        byte[] value = Licenses.Bytes(recovered);
        if (value == null || value[0] != Kind || value[13] != 0) return invalid;
        byte[] head = value.Take(HeadBytes).ToArray();
        byte[] digest;
        using (SHA256 sha256 = SHA256.Create()) {
            digest = sha256.ComputeHash(Domain.Concat(head).Concat(list.Take(bodySize)).ToArray());
        }
        List<uint> serials = Serials(list, bodySize);
        if (!digest.Take(ValueBytes - HeadBytes).SequenceEqual(value.Skip(HeadBytes)) ||
            serials == null || serials.Count != Field(value, 5)) {
            return invalid;
        }
        return new RevocationList(RevocationListStatus.Valid, serials.AsReadOnly(), Field(value, 1),
                                  Field(value, 9));
    }

    static uint Field(byte[] value, int at) {
        return (uint)(value[at] << 24 | value[at + 1] << 16 | value[at + 2] << 8 | value[at + 3]);
    }

    // The serials of the body, list's first bodySize bytes (none, or lines
    // each ended by LF), as every reader of revocation lists takes them:
    // each line a decimal serial below 2^32 of at most 10 digits, blank, or
    // a comment from '#' on, and perhaps spaces and CR before its LF. Null
    // when a line is none of these.
    static List<uint> Serials(byte[] list, int bodySize) {
        var serials = new List<uint>();
        for (int at = 0; at < bodySize;) {
            int end = Array.IndexOf(list, (byte)'\n', at, bodySize - at);
            int last = end;
            while (last > at && (list[last - 1] == ' ' || list[last - 1] == '\r')) --last;
            if (last > at && list[at] != '#') {
                if (last - at > 10) return null;
                ulong serial = 0;
                for (int i = at; i < last; ++i) {
                    if (list[i] < '0' || list[i] > '9') return null;
                    serial = serial * 10 + (ulong)(list[i] - '0');
                }
                if (serial > uint.MaxValue) return null;
                serials.Add((uint)serial);
            }
            at = end + 1;
        }
        return serials;
    }
}

// Activation tokens (docs/licenses.md): the key server's signature that a
// license holds a seat on one machine until its lease ends, checked offline
// at every start beside the license; and the machine's id it is bound to.

public enum ActivationStatus { Valid, LeaseEnded, Invalid }

// A token as Activations.Check found it. A genuine one (Valid or
// LeaseEnded) says the license's Serial, the Seat it holds and LeaseEnd,
// the minute its lease ends, counted from 1970-01-01 00:00 UTC: the first
// minute in which it no longer holds; and Token, its text as pair text, 132
// lower-case digits, to store or send. What a program does once the lease
// has ended (ask the server again, allow a grace period, refuse) is its
// own choice.
public sealed class Activation {
    static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    public ActivationStatus Status { get; private set; }
    public uint Serial { get; private set; }
    public int Seat { get; private set; }
    public uint LeaseEnd { get; private set; }
    public string Token { get; private set; }
    // When the lease ends, in UTC; null for an invalid token. A minute past
    // the year 9999 throws ArgumentOutOfRangeException.
    public DateTime? LeaseEnds {
        get {
            return Status == ActivationStatus.Invalid ? (DateTime?)null : Epoch.AddMinutes(LeaseEnd);
        }
    }

    internal Activation(ActivationStatus status, uint serial = 0, int seat = 0, uint leaseEnd = 0,
                        string token = null) {
        Status = status;
        Serial = serial;
        Seat = seat;
        LeaseEnd = leaseEnd;
        Token = token;
    }

    // The minutes from 1970-01-01 00:00 UTC to the start of the minute of
    // time: a time of kind Local or Unspecified is local time.
    internal static long MinuteOf(DateTime time) {
        long ticks = (time.Kind == DateTimeKind.Utc ? time : time.ToUniversalTime()).Ticks - Epoch.Ticks;
        long minute = ticks / TimeSpan.TicksPerMinute;
        return ticks < 0 && ticks % TimeSpan.TicksPerMinute != 0 ? minute - 1 : minute;
    }
}

// A machine's id: SHA-256 over a domain text, a product and the platform's
// own id of the machine (Linux /etc/machine-id, else
// /var/lib/dbus/machine-id; Windows the registry's MachineGuid), as 64
// lower-case hex digits, so that each product sees an id of its own and
// the platform's never leaves the machine.
public static class MachineIds {
    static readonly byte[] Domain = Encoding.ASCII.GetBytes("VornCrypt machine id\0");

    // Where a POSIX system keeps its id, in the order they are asked; tests
    // put others here.
    internal static string[] Files = { "/etc/machine-id", "/var/lib/dbus/machine-id" };

    // This machine's id for product (0 .. 65535). InvalidOperationException
    // where the platform has none (a container made without one): the
    // program passes its own then.
    public static string Of(int product) {
        return Of(product, PlatformId());
    }

    // The id of the program's own text in the platform's place, its bytes
    // or a string as UTF-8: a container's, a deployment's, a user
    // account's, whatever a seat means to the program.
    public static string Of(int product, string platformId) {
        if (platformId == null) throw new ArgumentNullException("platformId");
        return Of(product, Text.Utf8.GetBytes(platformId));
    }

    public static string Of(int product, byte[] platformId) {
        if (platformId == null) throw new ArgumentNullException("platformId");
        if (product < 0 || product > 0xFFFF) {
            throw new ArgumentOutOfRangeException("product", "not in 0 .. 65535");
        }
        byte[] message = Domain.Concat(new[] { (byte)(product >> 8), (byte)product })
                             .Concat(platformId).ToArray();
        using (SHA256 sha256 = SHA256.Create()) {
            return BitConverter.ToString(sha256.ComputeHash(message)).Replace("-", "").ToLowerInvariant();
        }
    }

    // The 32 bytes of an id given as 64 hex digits of either case.
    internal static byte[] Bytes(string machineIdHex) {
        if (machineIdHex == null) throw new ArgumentNullException("machineIdHex");
        if (machineIdHex.Length != 64 || !machineIdHex.All(Uri.IsHexDigit)) {
            throw new FormatException("a machine id is 64 hex digits");
        }
        return Enumerable.Range(0, 32).Select(i => (byte)(Uri.FromHex(machineIdHex[2 * i]) << 4 |
                                                          Uri.FromHex(machineIdHex[2 * i + 1])))
                         .ToArray();
    }

    static byte[] PlatformId() {
        if (Environment.OSVersion.Platform == PlatformID.Win32NT) return MachineGuid();
        foreach (string path in Files) {
            byte[] line = FirstLine(path);
            if (line != null && line.Length > 0) return line;
        }
        throw new InvalidOperationException(
            "this machine has no id in " + string.Join(" or ", Files) + ": pass the program's own");
    }

    // The registry's 64-bit view, which a 32-bit program must ask for: its
    // own view has no MachineGuid.
    static byte[] MachineGuid() {
        using (RegistryKey machine = RegistryKey.OpenBaseKey(RegistryHive.LocalMachine,
                                                             RegistryView.Registry64))
        using (RegistryKey key = machine.OpenSubKey(@"SOFTWARE\Microsoft\Cryptography")) {
            string guid = key == null || key.GetValueKind("MachineGuid") != RegistryValueKind.String
                              ? null : (string)key.GetValue("MachineGuid");
            if (string.IsNullOrEmpty(guid)) {
                throw new InvalidOperationException(
                    "this machine has no MachineGuid to make its id of: pass the program's own");
            }
            return Text.Utf8.GetBytes(guid);
        }
    }

    // A file's first line without its line end and the spaces, tabs and
    // CRs before it; null when it cannot be read.
    static byte[] FirstLine(string path) {
        byte[] data;
        try {
            data = File.ReadAllBytes(path);
        } catch (Exception e) when (e is IOException || e is UnauthorizedAccessException) {
            return null;
        }
        int end = Array.IndexOf(data, (byte)'\n');
        if (end < 0) end = data.Length;
        while (end > 0 && (data[end - 1] == ' ' || data[end - 1] == '\t' || data[end - 1] == '\r')) --end;
        return data.Take(end).ToArray();
    }
}

public static class Activations {
    const byte Kind = 0x81;      // byte 0 of a token's value; no license version
    const int ValueBytes = 30;
    const int HeadBytes = 14;    // the kind, serial, seat, lease end and three zero bytes
    static readonly byte[] Domain = Encoding.ASCII.GetBytes("VornCrypt activation token\0");

    // The Activation that tokenText, as stored or typed, is for name's bytes
    // in encoding, the license key keyText and the machine (an id as
    // MachineIds.Of gives it) under publicKeyHex at now (the host's clock
    // unless given; a time of kind Local or Unspecified is local time):
    // Valid before its lease's end, LeaseEnded at it and after, Invalid for
    // anything else, a token moved to another machine, name or key, a
    // public key that is no usable point, or a name that encoding cannot
    // represent among them. It binds the license key but does not check
    // it: Licenses.Check gives the license's own fields, expiry and
    // revocation. Null arguments throw ArgumentNullException, hex that is
    // no public key or machine id FormatException.
    public static Activation Check(string publicKeyHex, string name, string keyText,
                                   string machineIdHex, string tokenText, Encoding encoding,
                                   DateTime? now = null) {
        byte[] bytes = Text.CheckedBytes(name, encoding);
        return CheckBytes(publicKeyHex, bytes, keyText, machineIdHex, tokenText, now);
    }

    public static Activation Check(string publicKeyHex, string name, string keyText,
                                   string machineIdHex, string tokenText) {
        return Check(publicKeyHex, name, keyText, machineIdHex, tokenText, Text.Utf8);
    }

    public static Activation Check(string publicKeyHex, byte[] name, string keyText,
                                   string machineIdHex, string tokenText, DateTime? now = null) {
        return CheckBytes(publicKeyHex, Text.Bytes(name), keyText, machineIdHex, tokenText, now);
    }

    // name is zero-terminated, or null for a name the encoding cannot
    // represent; one that holds a zero before its end is no name the
    // library could see whole.
    static Activation CheckBytes(string publicKeyHex, byte[] name, string keyText,
                                 string machineIdHex, string tokenText, DateTime? now) {
        if (publicKeyHex == null) throw new ArgumentNullException("publicKeyHex");
        if (keyText == null) throw new ArgumentNullException("keyText");
        if (tokenText == null) throw new ArgumentNullException("tokenText");
        byte[] machine = MachineIds.Bytes(machineIdHex);
        long minute = Activation.MinuteOf(now ?? DateTime.UtcNow);
        Loading.Require();
        BigNumber publicKey = Keys.Hex(publicKeyHex, "publicKeyHex");
        var invalid = new Activation(ActivationStatus.Invalid);
        NumberPair pair, key;
        if (name == null || Array.IndexOf(name, (byte)0) < name.Length - 1 ||
            !Keys.ReadKey(tokenText, out pair) || !Keys.IsSignaturePair(pair) ||
            !Keys.ReadKey(keyText, out key) || !Keys.IsSignaturePair(key)) {
            return invalid;
        }
        BigNumber recovered;
        Native.VornCrypt_DecodePublic(ref publicKey, out recovered, ref pair);
        byte[] value = Licenses.Bytes(recovered);
        // The top byte of 240 bits is the kind, no license's version, and a
        // value of 2^240 or more has none; three bytes after the fields are
        // zero. A public key of no use recovers zero.
        if (value == null || value[0] != Kind || value[11] != 0 || value[12] != 0 || value[13] != 0) {
            return invalid;
        }
        byte[] head = value.Take(HeadBytes).ToArray();
        byte[] message = Domain.Concat(head).Concat(NumberBytes(key.First)).Concat(NumberBytes(key.Second))
                             .Concat(machine).Concat(Text.CookedName(name)).ToArray();
        byte[] digest;
        using (SHA256 sha256 = SHA256.Create()) digest = sha256.ComputeHash(message);
        int difference = 0;
        for (int i = HeadBytes; i < ValueBytes; ++i) difference |= digest[i - HeadBytes] ^ value[i];
        if (difference != 0) return invalid;
        uint leaseEnd = Field(value, 7);
        return new Activation(minute < leaseEnd ? ActivationStatus.Valid : ActivationStatus.LeaseEnded,
                              Field(value, 1), value[5] << 8 | value[6], leaseEnd, Keys.PairText(pair));
    }

    static uint Field(byte[] value, int at) {
        return (uint)(value[at] << 24 | value[at + 1] << 16 | value[at + 2] << 8 | value[at + 3]);
    }

    // A number below 2^256 as 32 bytes, most significant first.
    static byte[] NumberBytes(BigNumber number) {
        byte[] bytes = new byte[32];
        for (int i = 1; i <= number.Word[0]; ++i) {
            bytes[32 - 2 * i] = (byte)(number.Word[i] >> 8);
            bytes[33 - 2 * i] = (byte)number.Word[i];
        }
        return bytes;
    }
}

}
