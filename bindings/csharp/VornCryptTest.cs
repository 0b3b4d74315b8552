// The P/Invoke declarations against the built library: record sizes, every
// one of the 28 declarations called, the fixed answers of known_answers.txt
// (its path is the first argument) and the rules of the interface. A wrong
// calling convention, argument order or record layout changes an answer.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using VornCrypt;

static class VornCryptTest {
    static int passed;
    static int failed;
    static Dictionary<string, string> known;

    static void Check(bool condition, string what) {
        if (condition) {
            ++passed;
        } else {
            ++failed;
            Console.WriteLine("FAILED: " + what);
        }
    }

    static void CheckEqual(string got, string wanted, string what) {
        Check(got == wanted, what + ": got " + got + ", wanted " + wanted);
    }

    static BigNumber FromHex(string hex) {
        BigNumber number = BigNumber.Create();
        for (int i = 0; i < hex.Length; ++i) {
            int digit = Convert.ToInt32(hex[hex.Length - 1 - i].ToString(), 16);
            int place = 1 + i / 4;
            number.Word[place] |= (ushort)(digit << (4 * (i % 4)));
            if (digit != 0 && place > number.Word[0]) number.Word[0] = (ushort)place;
        }
        return number;
    }

    static string ToHex(BigNumber number) {
        var text = new StringBuilder();
        for (int i = number.Word[0]; i >= 1; --i) text.Append(number.Word[i].ToString("x4"));
        string hex = text.ToString().TrimStart('0');
        return hex.Length == 0 ? "0" : hex;
    }

    static BigNumber Known(string name) {
        return FromHex(known[name]);
    }

    static bool IsAllZero(NumberPair pair) {
        return pair.First.Word.All(w => w == 0) && pair.Second.Word.All(w => w == 0);
    }

    static string Cooked(byte[] buffer) {
        return Encoding.ASCII.GetString(buffer, 0, Array.IndexOf(buffer, (byte)0));
    }

    // From 0xFFFFFFFF, "abc" and its terminator give 0x4DFC7F47 however they
    // are fed, and the prefixed names give what their twins give.
    static void TestChecksums() {
        byte[] bytes = { 0x61, 0x62, 0x63, 0 };
        uint[] crc = Enumerable.Repeat(0xFFFFFFFFu, 10).ToArray();
        Native.DoCRCString("abc", ref crc[0]);
        Native.VornCrypt_DoCRCString("abc", ref crc[1]);
        Native.DoCRCData(bytes, ref crc[2], 4);
        Native.VornCrypt_DoCRCData(bytes, ref crc[3], 4);
        foreach (byte b in bytes) {
            Native.DoCRC8(b, ref crc[4]);
            Native.VornCrypt_DoCRC8(b | 0x100u, ref crc[5]);  // only the low 8 bits count
        }
        Native.DoCRC16(0x6261, ref crc[6]);
        Native.DoCRC16(0x0063, ref crc[6]);
        Native.VornCrypt_DoCRC16(0x6261, ref crc[7]);
        Native.VornCrypt_DoCRC16(0x10063, ref crc[7]);
        Native.DoCRC32(0x00636261, ref crc[8]);
        Native.VornCrypt_DoCRC32(0x00636261, ref crc[9]);
        for (int i = 0; i < crc.Length; ++i) {
            CheckEqual(crc[i].ToString("X8"), "4DFC7F47", "checksum of abc, way " + i);
        }
        CheckEqual(Native.CalcUserCRC(" A B  C").ToString("X8"), "4DFC7F47", "CalcUserCRC");
        CheckEqual(Native.VornCrypt_CalcUserCRC("a b c").ToString("X8"), "4DFC7F47",
                   "VornCrypt_CalcUserCRC");
        uint untouched = 0x12345678;
        Native.DoCRCData(bytes, ref untouched, 0);
        CheckEqual(untouched.ToString("X8"), "12345678", "DoCRCData of length 0 feeds nothing");
    }

    static void TestCooking() {
        byte[] buffer = new byte[80];
        Native.CookText(buffer, "  Ada   LOVELACE ", buffer.Length);
        CheckEqual(Cooked(buffer), "adalovelace", "CookText");
        Native.VornCrypt_CookText(buffer, "A B  C", buffer.Length);
        CheckEqual(Cooked(buffer), "abc", "VornCrypt_CookText");
        Native.CookKey(buffer, "12-AB:cd Ef", buffer.Length);
        CheckEqual(Cooked(buffer), "12abcdef", "CookKey");
        Native.CookText(buffer, "ABCDEF", 3);
        CheckEqual(Cooked(buffer), "ab", "CookText writes at most size - 1 characters");
    }

    static void TestPublicKeyOperations() {
        Check(Native.VornCrypt_Init() == 0, "VornCrypt_Init");
        BigNumber d = Known("private_key");
        BigNumber k = Known("one_time");
        BigNumber m = Known("value");
        BigNumber q;
        Native.VornCrypt_MakePublicKey(out q, ref d);
        CheckEqual(ToHex(q), known["public_key"], "MakePublicKey");

        NumberPair pair = NumberPair.Create();
        Native.VornCrypt_Sign(ref d, ref k, ref m, ref pair);
        CheckEqual(ToHex(pair.First), known["r"], "Sign: r");
        CheckEqual(ToHex(pair.Second), known["s"], "Sign: s");
        NumberPair twin = NumberPair.Create();
        Native.VornCrypt_EncodePublic(ref d, ref k, ref m, ref twin);
        Check(pair.First.Word.SequenceEqual(twin.First.Word) &&
                  pair.Second.Word.SequenceEqual(twin.Second.Word),
              "EncodePublic is Sign");
        Check(Native.VornCrypt_Verify(ref q, ref m, ref pair) == 1, "Verify a genuine pair");
        BigNumber recovered;
        Native.VornCrypt_DecodePublic(ref q, out recovered, ref pair);
        CheckEqual(ToHex(recovered), known["value"], "DecodePublic");
        pair.Second.Word[1] ^= 1;
        Check(Native.VornCrypt_Verify(ref q, ref m, ref pair) == 0, "Verify a changed pair");

        BigNumber shared = Known("sender_one_time");
        BigNumber message;
        Native.VornCrypt_EncodeSecret(ref q, out message, ref shared);
        CheckEqual(ToHex(message), known["message"], "EncodeSecret: message");
        CheckEqual(ToHex(shared), known["shared"], "EncodeSecret: shared value");
        BigNumber received;
        Native.VornCrypt_DecodeSecret(ref d, ref message, out received);
        CheckEqual(ToHex(received), known["shared"], "DecodeSecret");

        Native.VornCrypt_Quit();
        Native.VornCrypt_MakePublicKey(out q, ref d);
        CheckEqual(ToHex(q), "0", "MakePublicKey after Quit writes zero");
    }

    static void TestPairs() {
        NumberPair pair = NumberPair.Create();
        for (int i = 0; i < 19; ++i) pair.First.Word[i] = pair.Second.Word[i] = 0x6B6B;
        Native.VornCrypt_PairBegin(ref pair);
        Check(pair.First.Word.All(w => w == 0x6B6B) && pair.Second.Word.All(w => w == 0x6B6B),
              "PairBegin touches nothing");
        Native.VornCrypt_PairEnd(ref pair);
        Check(IsAllZero(pair), "PairEnd clears");
        pair.First.Word[3] = pair.Second.Word[18] = 0x6B6B;
        Native.VornCrypt_Clear(ref pair);
        Check(IsAllZero(pair), "Clear clears");
        Check(Native.AssembleKeys(out pair, "01000101000a") == 1, "AssembleKeys reads pair text");
        CheckEqual(ToHex(pair.First) + " " + ToHex(pair.Second), "a 1",
                   "AssembleKeys: s comes first");
        Check(Native.AssembleKeys(out pair, "0100") == 0, "AssembleKeys refuses a lone number");
    }

    static int Main(string[] arguments) {
        known = File.ReadAllLines(arguments[0])
                    .Where(line => line.Length > 0 && line[0] != '#')
                    .Select(line => line.Split(' '))
                    .ToDictionary(fields => fields[0], fields => fields[1]);
        Check(Marshal.SizeOf(typeof(BigNumber)) == 38, "BigNumber is 19 words");
        Check(Marshal.SizeOf(typeof(NumberPair)) == 76, "NumberPair is 38 words");
        TestChecksums();
        TestCooking();
        TestPublicKeyOperations();
        TestPairs();
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
