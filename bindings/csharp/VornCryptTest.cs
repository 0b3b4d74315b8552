// The P/Invoke declarations against the built library: record sizes, every
// one of the 28 declarations called, the fixed answers of known_answers.txt
// (its path is the first argument) and the rules of the interface. A wrong
// calling convention, argument order or record layout changes an answer.
// Then license keys, signed revocation lists and activation tokens.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Security.Cryptography;
using System.Text;
using VornCrypt;

static class VornCryptTest {
    static int passed;
    static int failed;
    static Dictionary<string, string> known;
    static List<string[]> lines;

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

    // Zero-terminated bytes of ASCII text, made here and not by the binding.
    static byte[] Z(string ascii) {
        return Encoding.ASCII.GetBytes(ascii + "\0");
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
        Native.DoCRCString(Z("abc"), ref crc[0]);
        Native.VornCrypt_DoCRCString(Z("abc"), ref crc[1]);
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
        CheckEqual(Native.CalcUserCRC(Z(" A B  C")).ToString("X8"), "4DFC7F47", "CalcUserCRC");
        CheckEqual(Native.VornCrypt_CalcUserCRC(Z("a b c")).ToString("X8"), "4DFC7F47",
                   "VornCrypt_CalcUserCRC");
        uint untouched = 0x12345678;
        Native.DoCRCData(bytes, ref untouched, 0);
        CheckEqual(untouched.ToString("X8"), "12345678", "DoCRCData of length 0 feeds nothing");
    }

    static void TestCooking() {
        byte[] buffer = new byte[80];
        Native.CookText(buffer, Z("  Ada   LOVELACE "), buffer.Length);
        CheckEqual(Cooked(buffer), "adalovelace", "CookText");
        Native.VornCrypt_CookText(buffer, Z("A B  C"), buffer.Length);
        CheckEqual(Cooked(buffer), "abc", "VornCrypt_CookText");
        Native.CookKey(buffer, Z("12-AB:cd Ef"), buffer.Length);
        CheckEqual(Cooked(buffer), "12abcdef", "CookKey");
        Native.CookText(buffer, Z("ABCDEF"), 3);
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
        Check(Native.AssembleKeys(out pair, Z("01000101000a")) == 1, "AssembleKeys reads pair text");
        CheckEqual(ToHex(pair.First) + " " + ToHex(pair.Second), "a 1",
                   "AssembleKeys: s comes first");
        Check(Native.AssembleKeys(out pair, Z("0100")) == 0, "AssembleKeys refuses a lone number");
    }

    static readonly Encoding Windows1252 = Encoding.GetEncoding("windows-1252");

    // Checksums written out independently of the library, of the UTF-8 and
    // the windows-1252 bytes of each name.
    static readonly string[][] NonAsciiNames = {
        new[] { "Jürgen Größ", "1A7722A8", "5482249E" },
        new[] { "Zoë Ångström", "45CAE512", "1EB3ED61" },
    };

    static void TestNamesAreBytes() {
        foreach (string[] entry in NonAsciiNames) {
            CheckEqual(Text.CalcUserCRC(entry[0]).ToString("X8"), entry[1], entry[0] + ", UTF-8");
            CheckEqual(Text.CalcUserCRC(entry[0], Windows1252).ToString("X8"), entry[2],
                       entry[0] + ", windows-1252");
            CheckEqual(Text.CalcUserCRC(Windows1252.GetBytes(entry[0])).ToString("X8"), entry[2],
                       entry[0] + ", as bytes");
        }
        byte[] all = Enumerable.Range(1, 255).Select(b => (byte)b).ToArray();
        Check(Text.Bytes(all).Take(255).SequenceEqual(all) && Text.Bytes(all)[255] == 0,
              "bytes pass as they are, terminated");
        bool refused = false;
        try {
            Text.Bytes("Łukasz", Windows1252);
        } catch (EncoderFallbackException) {
            refused = true;
        }
        Check(refused, "a character windows-1252 lacks is refused, not made '?'");
    }

    static string Public() {
        return known["public_key"];
    }

    // Forms a customer types or pastes a key in.
    static IEnumerable<string> TypedForms(string key) {
        yield return key;
        yield return key.ToUpperInvariant();
        yield return key + "\r\n";
        yield return " " + key + " \n";
        yield return string.Join("-", Enumerable.Range(0, 33).Select(i => key.Substring(4 * i, 4)));
        yield return string.Join(" ", Enumerable.Range(0, 12).Select(i => key.Substring(11 * i, 11)));
    }

    static void TestKeys() {
        string vendor = known["private_key"];
        string q = Public();
        foreach (string name in new[] { "Ada Lovelace", "Jürgen Größ", "Zoë Ångström", "x" }) {
            foreach (Encoding encoding in new[] { Text.Utf8, Windows1252 }) {
                string what = name + " in " + encoding.WebName;
                string key = Keys.Issue(vendor, name, encoding);
                Check(key.Length == 132 && key.All(c => "0123456789abcdef".IndexOf(c) >= 0),
                      what + ": 132 hex digits, got " + key);
                // Independently of Check: the key signs the name's checksum.
                NumberPair pair;
                BigNumber publicKey = FromHex(q);
                BigNumber checksum = FromHex(Text.CalcUserCRC(encoding.GetBytes(name)).ToString("x"));
                Check(Native.AssembleKeys(out pair, Z(key)) == 1 &&
                          Native.VornCrypt_Verify(ref publicKey, ref checksum, ref pair) == 1,
                      what + ": signs the checksum of the name's bytes");
                foreach (string form in TypedForms(key)) {
                    Check(Keys.Check(q, name, form, encoding), what + ": typed as " + form);
                    Check(Keys.Check(q, encoding.GetBytes(name), form), what + ": as bytes, " + form);
                }
                Encoding other = encoding == Windows1252 ? Text.Utf8 : Windows1252;
                bool ascii = name.All(c => c < 128);
                Check(Keys.Check(q, name, key, other) == ascii,
                      what + ": other encodings' bytes differ unless the name is ASCII");
                Check(Keys.Check(q, name.ToUpperInvariant(), key, encoding) == ascii,
                      what + ": only A-Z fold");
                Check(!Keys.Check(q, name + "!", key, encoding), what + ": another name");
                Check(!Keys.Check("0" + q, name + "!", key, encoding),
                      what + ": leading zeros, another name");
                Check(Keys.Check("0000" + q, name, key, encoding), what + ": leading zeros");
            }
        }
        Check(Keys.Check(q, "Ada Lovelace", Keys.Issue(vendor, "ada lovelace")), "cooked names");
        string grouped = Keys.Issue(vendor, "Ada Lovelace", 5);
        string[] groups = grouped.Split('-');
        Check(groups.Length == 27 && groups.Take(26).All(g => g.Length == 5) &&
                  groups[26].Length == 2,
              "groups of 5: " + grouped);
        Check(Keys.Check(q, "Ada Lovelace", grouped), "a grouped key checks");
        Check(Keys.Issue(vendor, "Ada Lovelace") != Keys.Issue(vendor, "Ada Lovelace"),
              "each key has a fresh one-time number");
        Check(!Keys.Check(q, "Łukasz", Keys.Issue(vendor, "Łukasz"), Windows1252),
              "a name windows-1252 cannot hold has no key in it");
    }

    // Keys as they were written before: each number in as few words as it
    // needs, 124 or 128 digits. They keep checking.
    static void TestOldKeys() {
        string q = Public();
        BigNumber d = Known("private_key");
        BigNumber k = Known("one_time");
        BigNumber checksum = FromHex(Text.CalcUserCRC("Ada Lovelace").ToString("x"));
        NumberPair pair = NumberPair.Create();
        Native.VornCrypt_Sign(ref d, ref k, ref checksum, ref pair);
        var old = new StringBuilder();
        foreach (BigNumber member in new[] { pair.Second, pair.First }) {
            old.Append(member.Word[0].ToString("x2"));
            for (int i = 1; i <= member.Word[0]; ++i) old.Append(member.Word[i].ToString("x4"));
        }
        Check(old.Length < 132, "the known pair's old form is shorter: " + old.Length);
        Check(Keys.Check(q, "Ada Lovelace", old.ToString()), "an old key checks");
        Check(Keys.Check(q, "Ada Lovelace", old.ToString().ToUpperInvariant() + "\n"),
              "an old key typed in upper case");
        CheckEqual(Keys.PairText(pair).Length.ToString(), "132", "PairText writes 132 digits");
        NumberPair back;
        Check(Native.AssembleKeys(out back, Z(Keys.PairText(pair))) == 1 &&
                  ToHex(back.First) == ToHex(pair.First) && ToHex(back.Second) == ToHex(pair.Second),
              "PairText reads back as the pair");
    }

    static bool Throws<E>(Action action) where E : Exception {
        try {
            action();
        } catch (E) {
            return true;
        }
        return false;
    }

    static void TestRefusals() {
        string d = known["private_key"];
        string q = Public();
        string key = Keys.Issue(d, "Ada Lovelace");
        Check(Throws<ArgumentNullException>(() => Keys.Check(null, "Ada", key)), "null public key");
        Check(Throws<ArgumentNullException>(() => Keys.Check(q, (string)null, key)), "null name");
        Check(Throws<ArgumentNullException>(() => Keys.Check(q, (byte[])null, key)), "null bytes");
        Check(Throws<ArgumentNullException>(() => Keys.Check(q, "Ada", null)), "null key text");
        Check(Throws<ArgumentNullException>(() => Keys.Check(q, "Ada", key, null)), "null encoding");
        Check(Throws<ArgumentNullException>(() => Keys.Issue(null, "Ada")), "null private key");
        Check(Throws<ArgumentNullException>(() => Keys.Issue(d, (string)null)), "issue, null name");
        Check(Throws<ArgumentNullException>(() => Keys.Issue(d, (byte[])null)), "issue, null bytes");
        Check(Throws<ArgumentNullException>(() => Keys.Issue(d, "Ada", (Encoding)null)),
              "issue, null encoding");
        Check(Throws<ArgumentNullException>(() => Text.CalcUserCRC((string)null)), "null text");
        foreach (string bad in new[] { "", "xyz", "12 34", "1" + new string('0', 64) }) {
            Check(Throws<FormatException>(() => Keys.Check(bad, "Ada", key)), "public key " + bad);
            Check(Throws<FormatException>(() => Keys.Issue(bad, "Ada")), "private key " + bad);
        }
        string order = Order;
        foreach (string bad in new[] { "0", "000", order, "1" + order.Substring(1).Replace('0', 'f') }) {
            Check(Throws<ArgumentOutOfRangeException>(() => Keys.Issue(bad, "Ada")),
                  "private key out of range: " + bad);
        }
        BigNumber largest = FromHex(order.Substring(0, 60) + "0");
        BigNumber largestPublic;
        Native.VornCrypt_MakePublicKey(out largestPublic, ref largest);
        Check(Keys.Check(ToHex(largestPublic), "Ada", Keys.Issue(ToHex(largest), "Ada")),
              "the largest private key, n - 1");
        Check(Throws<ArgumentOutOfRangeException>(() => Keys.Issue(d, "Ada", -1)), "group -1");
        Check(Throws<EncoderFallbackException>(() => Keys.Issue(d, "Łukasz", Windows1252)),
              "issue, a name the encoding cannot hold");
        Check(Throws<ArgumentException>(() => Keys.Issue(d, "Ada Lovelace\0!")),
              "a name with a zero character is not issued");
        Check(!Keys.Check(q, "Ada Lovelace\0!", key), "a name with a zero character has no key");
        Check(!Keys.Check(q, Encoding.ASCII.GetBytes("Ada Lovelace\0!"), key),
              "nor do bytes with a zero");
        foreach (string unusable in new[] { "0", "1" }) {
            Check(!Keys.Check(unusable, "Ada Lovelace", key), "unusable public key " + unusable);
        }
        foreach (string bad in new[] { "", "zz", "0100", "01000101000", key.Substring(0, 131) }) {
            Check(!Keys.Check(q, "Ada Lovelace", bad), "key text '" + bad + "'");
        }
    }

    // The rule lines of one keyword, without it.
    static IEnumerable<string[]> Rules(string keyword) {
        return lines.Where(fields => fields[0] == keyword)
                    .Select(fields => fields.Skip(1).ToArray());
    }

    // A name of the rule lines; lone surrogates stay.
    static string NameOf(string[] codePoints) {
        var name = new StringBuilder();
        foreach (string point in codePoints) {
            int c = Convert.ToInt32(point, 16);
            if (c >= 0xD800 && c < 0xE000) {
                name.Append((char)c);
            } else {
                name.Append(char.ConvertFromUtf32(c));
            }
        }
        return name.ToString();
    }

    // The one-time numbers' source for the tests: each draw takes the next
    // number, as 32 bytes, least significant first.
    static Queue<string> draws;
    static int drawn;

    static void QueueDraws(params string[] hex) {
        draws = new Queue<string>(hex);
        drawn = 0;
        Keys.FillRandom = bytes => {
            BigNumber number = FromHex(draws.Dequeue());
            for (int i = 0; i < 16; ++i) {
                bytes[2 * i] = (byte)number.Word[1 + i];
                bytes[2 * i + 1] = (byte)(number.Word[1 + i] >> 8);
            }
            ++drawn;
        };
    }

    // The pair text of the known key's signature of m with the one-time
    // number oneTimeHex, signed here through the library itself.
    static string SignedWith(string oneTimeHex, BigNumber m) {
        BigNumber d = Known("private_key");
        BigNumber k = FromHex(oneTimeHex);
        NumberPair pair = NumberPair.Create();
        Native.VornCrypt_Sign(ref d, ref k, ref m, ref pair);
        return Keys.PairText(pair);
    }

    // The key for name that the one-time number oneTimeHex gives.
    static string KeyWithOneTime(string name, string oneTimeHex) {
        return SignedWith(oneTimeHex, FromHex(Text.CalcUserCRC(name).ToString("x")));
    }

    const string Order = "1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111";

    // One-time numbers are 241 bits, drawn again until they lie in
    // 1 .. n - 1: the source's bytes are masked, never counted on.
    static void TestOneTimeNumbers() {
        Action<byte[]> system = Keys.FillRandom;
        string d = known["private_key"];
        QueueDraws("ffff000000000000000000000000000000000000000000000000000000000005");
        CheckEqual(Keys.Issue(d, "Ada Lovelace"),
                   KeyWithOneTime("Ada Lovelace",
                                  "1000000000000000000000000000000000000000000000000000000000005"),
                   "bit 240 is drawn, the bits above it are not");
        CheckEqual(drawn.ToString(), "1", "one draw is enough for a number below n");
        string nPlusOne = Order.Substring(0, Order.Length - 1) + "2";
        string nMinusOne = Order.Substring(0, Order.Length - 1) + "0";
        QueueDraws(new string('f', 64), "0", Order, nPlusOne, "abc");
        CheckEqual(Keys.Issue(d, "Ada Lovelace"), KeyWithOneTime("Ada Lovelace", "abc"),
                   "numbers of n or more and zero are drawn again");
        CheckEqual(drawn.ToString(), "5", "each number outside 1 .. n - 1 is drawn again");
        QueueDraws(nMinusOne);
        CheckEqual(Keys.Issue(d, "Ada Lovelace"), KeyWithOneTime("Ada Lovelace", nMinusOne),
                   "n - 1 is drawn");
        string name = NameOf(Rules("value_name").First());
        foreach (string[] line in Rules("grouped_text")) {
            QueueDraws(known["one_time"]);
            CheckEqual(Keys.Issue(d, name, int.Parse(line[0])), line[1], "grouped_text " + line[0]);
        }
        Keys.FillRandom = system;
    }

    // Every buffer that held a secret is zero once the key is issued, or
    // refused.
    static void TestSecretsAreWiped() {
        var secrets = new List<Array>();
        Keys.SecretMade = secrets.Add;
        Keys.Issue(known["private_key"], "Ada Lovelace");
        Check(secrets.Count == 3, "the private key, the one-time number and its bytes: " +
                                      secrets.Count);
        Check(secrets.All(buffer => buffer.Cast<object>().All(x => Convert.ToInt32(x) == 0)),
              "each is wiped after issuing");
        secrets.Clear();
        Check(Throws<ArgumentException>(() => Keys.Issue(known["private_key"], " ")),
              "a refused name");
        Check(secrets.Count == 1 && secrets[0].Cast<object>().All(x => Convert.ToInt32(x) == 0),
              "the private key is wiped after a refusal");
        Keys.SecretMade = null;
    }

    // The rule lines of known_answers.txt: the key text, the names refused,
    // and the warning past 79 cooked bytes, which issues all the same.
    static void TestRuleLines() {
        string d = known["private_key"];
        string q = Public();
        foreach (string[] line in Rules("pair_text")) {
            NumberPair pair = NumberPair.Create();
            pair.First = FromHex(line[0]);
            pair.Second = FromHex(line[1]);
            CheckEqual(Keys.PairText(pair), line[2], "pair_text " + line[0] + " " + line[1]);
            NumberPair back;
            Check(Native.AssembleKeys(out back, Z(line[2])) == 1 && ToHex(back.First) == line[0] &&
                      ToHex(back.Second) == line[1],
                  "the pair text reads back: " + line[2]);
        }
        foreach (string[] line in Rules("empty_name")) {
            string name = NameOf(line);
            bool refused = false;
            try {
                Keys.Issue(d, name);
            } catch (ArgumentException refusal) {
                refused = refusal.Message.Contains("empty once its spaces are dropped");
            }
            Check(refused, "a name that cooks to nothing is refused: '" + name + "'");
        }
        foreach (string[] line in Rules("invalid_name")) {
            string name = NameOf(line);
            Check(Throws<EncoderFallbackException>(() => Keys.Issue(d, name)),
                  "a name of no valid Unicode is refused: " + string.Join(" ", line));
            byte[] replaced = new UTF8Encoding(false, false).GetBytes(name);
            Check(!Keys.Check(q, name, Keys.Issue(d, replaced)),
                  "no key checks for a name of no valid Unicode: " + string.Join(" ", line));
        }
        var warnings = new List<string>();
        Action<string> record = warnings.Add;
        Keys.Warning += record;
        foreach (string keyword in new[] { "long_name", "full_name" }) {
            foreach (string[] line in Rules(keyword)) {
                warnings.Clear();
                string name = NameOf(line);
                string key = Keys.Issue(d, name);
                CheckEqual(warnings.Count.ToString(), keyword == "long_name" ? "1" : "0",
                           "warnings for " + keyword + " " + string.Join(" ", line));
                Check(warnings.All(w => w.Contains("79")), "the warning says how many bytes count");
                Check(Keys.Check(q, name, key), "the key checks: " + string.Join(" ", line));
            }
        }
        Keys.Warning -= record;
    }

    // Run without the library: the error names where it was looked for.
    static int MissingLibrary(string folder) {
        try {
            Keys.Check("1", "Ada", "00");
        } catch (DllNotFoundException missing) {
            string wanted = Path.Combine(folder, "libVornCrypt.so");
            Check(missing.Message.Contains(wanted) && missing.Message.Contains("LD_LIBRARY_PATH"),
                  "the error names " + wanted + ": " + missing.Message);
        }
        Check(failed == 0 && passed == 1, "DllNotFoundException for a missing library");
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }

    // License keys: the vectors every implementation checks, the attacks
    // that must fail, expiry at its last day and revocation.

    // The license vectors by ID: each field's parts; the other_name and
    // check lines under their own keys, one list of parts per line.
    static Dictionary<string, Dictionary<string, List<string[]>>> LicenseVectors() {
        var vectors = new Dictionary<string, Dictionary<string, List<string[]>>>();
        foreach (string[] line in Rules("license")) {
            if (!vectors.ContainsKey(line[0])) {
                vectors[line[0]] = new Dictionary<string, List<string[]>>();
            }
            Dictionary<string, List<string[]>> vector = vectors[line[0]];
            if (!vector.ContainsKey(line[1])) vector[line[1]] = new List<string[]>();
            vector[line[1]].Add(line.Skip(2).ToArray());
        }
        return vectors;
    }

    static string Field(Dictionary<string, List<string[]>> vector, string field) {
        return string.Join(" ", vector[field][0]);
    }

    static Encoding EncodingOf(Dictionary<string, List<string[]>> vector) {
        return Field(vector, "encoding") == "utf-8" ? Text.Utf8 : Windows1252;
    }

    static DateTime Day(string text) {
        return DateTime.ParseExact(text, "yyyy-MM-dd", System.Globalization.CultureInfo.InvariantCulture);
    }

    static License FieldsOf(Dictionary<string, List<string[]>> vector) {
        string features = Field(vector, "features");
        string expires = Field(vector, "expires");
        return new License {
            Product = int.Parse(Field(vector, "product")),
            Edition = int.Parse(Field(vector, "edition")),
            Features = features == "-" ? new int[0] : features.Split(',').Select(int.Parse).ToArray(),
            Expires = expires == "never" ? (DateTime?)null : Day(expires),
            Seats = int.Parse(Field(vector, "seats")),
            Serial = uint.Parse(Field(vector, "serial")),
        };
    }

    // The fields as the tool's words: features joined by commas, or "-".
    static string Describe(License license) {
        if (license == null) return "no license";
        string features = license.Features.Length == 0 ? "-" : string.Join(",", license.Features);
        return license.Product + " " + license.Edition + " " + features +
               " " + (license.Expires.HasValue ? license.Expires.Value.ToString("yyyy-MM-dd") : "never") +
               " " + license.Seats + " " + license.Serial;
    }

    static string StatusOf(License license) {
        if (license == null) return "invalid";
        string days = license.DaysLeft.HasValue ? license.DaysLeft.Value.ToString() : "never";
        return license.Status.ToString().ToLowerInvariant() + " " + days;
    }

    static void TestLicenseVectors() {
        Action<byte[]> system = Keys.FillRandom;
        string q = Public();
        var vectors = LicenseVectors();
        Check(new[] { "ascii", "cp1252", "never", "version2", "long" }.All(vectors.ContainsKey),
              "every license vector is there");
        foreach (var entry in vectors) {
            var vector = entry.Value;
            string what = "license " + entry.Key;
            string name = NameOf(vector["name"][0]);
            Encoding encoding = EncodingOf(vector);
            string key = Field(vector, "key");
            CheckEqual(BitConverter.ToString(encoding.GetBytes(name)).Replace("-", "").ToLowerInvariant(),
                       Field(vector, "name_bytes"), what + ": name_bytes");
            foreach (string[] check in vector["check"]) {
                IEnumerable<uint> revoked = check[3] == "-" ? new uint[0]
                                            : check[3].Split(',').Select(uint.Parse);
                License found = Licenses.Check(q, name, key, encoding, Day(check[0]), revoked);
                CheckEqual(StatusOf(found), check[1] == "invalid" ? "invalid" : check[1] + " " + check[2],
                           what + " on " + check[0]);
                if (found != null) {
                    CheckEqual(Describe(found), Describe(FieldsOf(vector)), what + ": fields");
                    Check(found.Expired == (check[1] == "expired"), what + ": Expired on " + check[0]);
                }
            }
            if (vector.ContainsKey("other_name")) {
                foreach (string[] other in vector["other_name"]) {
                    byte[] bytes = Enumerable.Range(0, other[0].Length / 2)
                                       .Select(i => Convert.ToByte(other[0].Substring(2 * i, 2), 16))
                                       .ToArray();
                    CheckEqual(StatusOf(Licenses.Check(q, bytes, key, Day("2026-12-25"))), other[1],
                               what + ": another name");
                }
            }
            if (Field(vector, "version") == "1") {
                QueueDraws(Field(vector, "one_time"));
                CheckEqual(Licenses.Issue(known["private_key"], name, FieldsOf(vector), encoding), key,
                           what + ": issued with its one-time number");
            }
        }
        Keys.FillRandom = system;
    }

    // A genuine signature of any value under the known key: what its owner
    // could issue, so only the value's form can make it fail.
    static string Signed(byte[] value) {
        BigNumber m = FromHex(BitConverter.ToString(value).Replace("-", ""));
        return SignedWith(known["one_time"], m);
    }

    static void TestLicenseAttacks() {
        string q = Public();
        var vector = LicenseVectors()["cp1252"];
        string name = NameOf(vector["name"][0]);
        string hex = Field(vector, "value");
        byte[] value = Enumerable.Range(0, 30).Select(i => Convert.ToByte(hex.Substring(2 * i, 2), 16))
                                 .ToArray();
        DateTime today = Day("2027-01-01");
        Func<string, License> check = key => Licenses.Check(q, name, key, Windows1252, today);
        CheckEqual(StatusOf(check(Signed(value))), "valid 180", "the value signed again");
        int passedBits = 0;
        for (int bit = 0; bit < 240; ++bit) {
            byte[] changed = (byte[])value.Clone();
            changed[bit / 8] ^= (byte)(1 << (bit % 8));
            if (check(Signed(changed)) == null) ++passedBits;
        }
        CheckEqual(passedBits.ToString(), "240", "each bit of version, fields and digest changed");
        byte[] truncated = (byte[])value.Clone();
        Array.Clear(truncated, 22, 8);
        Check(check(Signed(truncated)) == null, "the digest cut to 8 bytes");
        byte[] shifted = new byte[30];
        Array.Copy(value, 0, shifted, 8, 22);
        Check(check(Signed(shifted)) == null, "the digest cut to 8 bytes, shifted down");
        byte[] version = (byte[])value.Clone();
        version[0] = 2;
        Check(check(Signed(version)) == null, "an unknown version");
        string plain = Keys.Issue(known["private_key"], name, Windows1252);
        Check(Keys.Check(q, name, plain, Windows1252) && check(plain) == null,
              "a plain key is no license");
        // The tool's name of the same checksum takes a plain key, not the license.
        string[] other = vector["other_name"][0];
        byte[] forged = Enumerable.Range(0, other[0].Length / 2)
                            .Select(i => Convert.ToByte(other[0].Substring(2 * i, 2), 16)).ToArray();
        Check(Text.CalcUserCRC(forged) == Text.CalcUserCRC(name, Windows1252) &&
                  Keys.Check(q, forged, plain),
              "the other name shares the checksum and takes the plain key");
        Check(Licenses.Check(q, forged, Field(vector, "key"), today) == null,
              "the other name does not take the license");
        string license = Licenses.Issue(known["private_key"], "Ada Lovelace", new License { Serial = 5 });
        Check(Licenses.Check(q, " ada LOVELACE", license) != null, "cooked names take the license");
        Check(Licenses.Check(q, "Ada Lovelace", license).Seats == 1, "one seat unless asked, as the tool issues");
        foreach (string otherName in new[] { "Ada Lovelace!", "Ada", "Ádá Lovelace" }) {
            Check(Licenses.Check(q, otherName, license) == null, "the license moved to " + otherName);
        }
        Check(Licenses.Check(q, "Łukasz", license, Windows1252) == null, "a name windows-1252 lacks");
        foreach (string unusable in new[] { "0", "1" }) {
            Check(Licenses.Check(unusable, "Ada Lovelace", license) == null, "public key " + unusable);
        }
        Check(Licenses.Check(q, "Ada Lovelace", license.Substring(0, 131)) == null, "a digit short");
        // The same pair with r or s moved up by n recovers the same value, but
        // is no signature.
        NumberPair pair;
        Native.AssembleKeys(out pair, Z(license));
        BigNumber order = FromHex(Order);
        foreach (bool moveR in new[] { true, false }) {
            NumberPair moved = NumberPair.Create();
            Array.Copy(pair.First.Word, moved.First.Word, 19);
            Array.Copy(pair.Second.Word, moved.Second.Word, 19);
            BigNumber member = moveR ? moved.First : moved.Second;
            int carry = 0;
            for (int i = 1; i <= 16; ++i) {
                int sum = member.Word[i] + order.Word[i] + carry;
                member.Word[i] = (ushort)sum;
                carry = sum >> 16;
            }
            member.Word[0] = 16;
            Check(Licenses.Check(q, "Ada Lovelace", Keys.PairText(moved)) == null,
                  (moveR ? "r" : "s") + " moved up by n");
        }
        string first = new string('x', 79) + "1";
        string longLicense = Licenses.Issue(known["private_key"], first, new License { Serial = 6 });
        Check(Licenses.Check(q, first, longLicense) != null &&
                  Licenses.Check(q, new string('x', 79) + "2", longLicense) == null,
              "names alike in their first 79 cooked bytes");
    }

    static void TestLicenseDates() {
        string d = known["private_key"];
        string q = Public();
        var random = new Random(20);
        for (int i = 0; i < 5; ++i) {
            DateTime last = new DateTime(1970, 1, 1).AddDays(random.Next(1, 65536));
            string key = Licenses.Issue(d, "Ada Lovelace", new License { Serial = 7, Expires = last });
            CheckEqual(StatusOf(Licenses.Check(q, "Ada Lovelace", key, Text.Utf8, last)), "valid 0",
                       "the last day " + last.ToString("yyyy-MM-dd"));
            CheckEqual(StatusOf(Licenses.Check(q, "Ada Lovelace", key, Text.Utf8, last.AddDays(1))),
                       "expired -1", "the day after " + last.ToString("yyyy-MM-dd"));
            // A time of day is no other day.
            CheckEqual(StatusOf(Licenses.Check(q, "Ada Lovelace", key, Text.Utf8,
                                               last.AddHours(23.5))),
                       "valid 0", "late on the last day");
            CheckEqual(StatusOf(Licenses.Check(q, "Ada Lovelace", key, Text.Utf8,
                                               last.AddHours(-12))),
                       "valid 1", "noon of the day before");
        }
        string today = Licenses.Issue(d, "Ada Lovelace", new License { Serial = 8, Expires = DateTime.Today });
        License found = Licenses.Check(q, "Ada Lovelace", today);
        Check(found != null && found.DaysLeft.HasValue && found.DaysLeft.Value <= 0 &&
                  found.DaysLeft.Value >= -1,
              "today is the host clock's local date unless given");
        string revocable = Licenses.Issue(d, "Ada Lovelace",
                                          new License { Serial = 4000000123, Expires = Day("2027-06-30") });
        Func<DateTime, uint[], string> on = (day, revoked) =>
            StatusOf(Licenses.Check(q, "Ada Lovelace", revocable, Text.Utf8, day, revoked));
        CheckEqual(on(Day("2027-01-01"), new uint[] { 17, 4000000122 }), "valid 180", "others revoked");
        CheckEqual(on(Day("2027-01-01"), new uint[] { 17, 4000000123 }), "revoked 180", "revoked");
        CheckEqual(on(Day("2028-01-01"), new uint[] { 4000000123 }), "revoked -185",
                   "revocation outranks expiry");
    }

    static void TestLicenseRefusals() {
        string d = known["private_key"];
        var refused = new Dictionary<string, License> {
            { "product 65536", new License { Product = 65536 } },
            { "product -1", new License { Product = -1 } },
            { "edition 256", new License { Edition = 256 } },
            { "seats 65536", new License { Seats = 65536 } },
            { "feature 16", new License { Features = new[] { 16 } } },
            { "feature -1", new License { Features = new[] { -1 } } },
            { "expires 1970-01-01", new License { Expires = new DateTime(1970, 1, 1) } },
            { "expires 2149-06-07", new License { Expires = new DateTime(2149, 6, 7) } },
        };
        foreach (var entry in refused) {
            Check(Throws<ArgumentOutOfRangeException>(() => Licenses.Issue(d, "Ada", entry.Value)),
                  "a license with " + entry.Key);
        }
        Check(Throws<ArgumentException>(() => Licenses.Issue(d, "   ", new License())),
              "a name that cooks to nothing");
        Check(Throws<ArgumentNullException>(() => Licenses.Issue(d, "Ada", (License)null)), "no license");
        Check(Throws<ArgumentNullException>(() => Licenses.Check(null, "Ada", "00")), "no public key");
        Check(Throws<ArgumentNullException>(() => Licenses.Check(Public(), "Ada", null)), "no key text");
        var widest = new License {
            Product = 65535, Edition = 255, Features = Enumerable.Range(0, 16).ToArray(),
            Expires = new DateTime(2149, 6, 6), Seats = 65535, Serial = uint.MaxValue,
        };
        string key = Licenses.Issue(d, "Ada", widest, 4);
        License found = Licenses.Check(Public(), "Ada", key, Text.Utf8, new DateTime(1970, 1, 2));
        CheckEqual(Describe(found), Describe(widest), "the widest fields");
        CheckEqual(StatusOf(found), "valid 65534", "the widest expiry");
    }

    // Licenses passed between implementations (the Python test drives
    // these): each line of standard input is a case, each line out its
    // answer. --check-licenses PUBLIC: ENCODING UTF8_HEX BYTES_HEX KEY TODAY
    // in, the status and fields out as the tool's words, or invalid.
    // --issue-licenses PRIVATE: ENCODING UTF8_HEX BYTES_HEX PRODUCT EDITION
    // FEATURES EXPIRES SEATS SERIAL in, the key out. The name is taken from
    // its UTF-8 and the encoding, as a host holds it.
    static string NameText(string utf8Hex) {
        return Text.Utf8.GetString(Enumerable.Range(0, utf8Hex.Length / 2)
                                       .Select(i => Convert.ToByte(utf8Hex.Substring(2 * i, 2), 16))
                                       .ToArray());
    }

    static Encoding NamedEncoding(string name) {
        return name == "utf-8" ? Text.Utf8 : Encoding.GetEncoding(name);
    }

    static int PassLicenses(string mode, string vendorKey) {
        string line;
        while ((line = Console.ReadLine()) != null) {
            string[] parts = line.Split(' ');
            string name = NameText(parts[1]);
            Encoding encoding = NamedEncoding(parts[0]);
            if (mode == "--issue-licenses") {
                var license = new License {
                    Product = int.Parse(parts[3]),
                    Edition = int.Parse(parts[4]),
                    Features = parts[5] == "-" ? new int[0] : parts[5].Split(',').Select(int.Parse).ToArray(),
                    Expires = parts[6] == "never" ? (DateTime?)null : Day(parts[6]),
                    Seats = int.Parse(parts[7]),
                    Serial = uint.Parse(parts[8]),
                };
                Console.WriteLine(Licenses.Issue(vendorKey, name, license, encoding));
                continue;
            }
            License found = Licenses.Check(vendorKey, name, parts[3], encoding, Day(parts[4]));
            Console.WriteLine(found == null ? "invalid" : StatusOf(found) + " " + Describe(found));
        }
        return 0;
    }

    // Signed revocation lists: the vectors every implementation checks,
    // every bit of a list flipped, genuine signatures of values that are not
    // the list's, the rules of a body's lines, and what a license check
    // takes.

    // The revocation vectors by ID: each field's values, one but for tampered.
    static Dictionary<string, Dictionary<string, List<string>>> RevocationVectors() {
        var vectors = new Dictionary<string, Dictionary<string, List<string>>>();
        foreach (string[] line in Rules("revocation")) {
            if (!vectors.ContainsKey(line[0])) vectors[line[0]] = new Dictionary<string, List<string>>();
            if (!vectors[line[0]].ContainsKey(line[1])) vectors[line[0]][line[1]] = new List<string>();
            vectors[line[0]][line[1]].Add(line[2]);
        }
        return vectors;
    }

    static byte[] Bytes(string hex) {
        return Enumerable.Range(0, hex.Length / 2).Select(i => Convert.ToByte(hex.Substring(2 * i, 2), 16))
                         .ToArray();
    }

    static string HexOf(byte[] bytes) {
        return BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();
    }

    static uint MinuteOf(string text) {
        DateTime made = DateTime.ParseExact(text, "yyyy-MM-dd'T'HH:mm'Z'",
                                            System.Globalization.CultureInfo.InvariantCulture,
                                            System.Globalization.DateTimeStyles.AdjustToUniversal |
                                                System.Globalization.DateTimeStyles.AssumeUniversal);
        return (uint)((made - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalMinutes);
    }

    // The value a list signs, written out here from the format: kind,
    // revision, count, minute and a spare byte, then the first half of
    // SHA-256 over the domain text, those 14 bytes and the body.
    static byte[] ListValue(byte[] body, uint revision, uint count, uint minute, byte kind = 0x80,
                            byte spare = 0) {
        var head = new List<byte> { kind };
        foreach (uint field in new[] { revision, count, minute }) {
            head.AddRange(new[] { (byte)(field >> 24), (byte)(field >> 16), (byte)(field >> 8), (byte)field });
        }
        head.Add(spare);
        byte[] message =
            Encoding.ASCII.GetBytes("VornCrypt revocation list\0").Concat(head).Concat(body).ToArray();
        using (SHA256 sha256 = SHA256.Create()) {
            return head.Concat(sha256.ComputeHash(message).Take(16)).ToArray();
        }
    }

    // body with a genuine signature line of value under the known key.
    static byte[] SignedList(byte[] body, byte[] value) {
        return body.Concat(Encoding.ASCII.GetBytes("# signature " + Signed(value) + "\n")).ToArray();
    }

    static byte[] VectorList(Dictionary<string, List<string>> vector) {
        return Bytes(vector["body"][0])
            .Concat(Encoding.ASCII.GetBytes("# signature " + vector["signature"][0] + "\n")).ToArray();
    }

    // A list as the check lines and the other programs write it: the status,
    // and for a valid list its revision, minute and serials.
    static string Describe(RevocationList list) {
        if (list.Status != RevocationListStatus.Valid) return list.Status.ToString().ToLowerInvariant();
        return "valid " + list.Revision + " " + list.Minute + " " +
               (list.Serials.Count == 0 ? "-" : string.Join(",", list.Serials));
    }

    static RevocationList CheckList(byte[] list) {
        return RevocationLists.Check(Public(), list);
    }

    static void TestRevocationVectors() {
        var vectors = RevocationVectors();
        Check(vectors.ContainsKey("empty") && vectors.ContainsKey("two") &&
                  vectors["two"]["tampered"].Count == 2,
              "every revocation vector is there");
        foreach (var entry in vectors) {
            var vector = entry.Value;
            string what = "revocation " + entry.Key;
            byte[] body = Bytes(vector["body"][0]);
            uint revision = uint.Parse(vector["revision"][0]);
            uint minute = MinuteOf(vector["minute"][0]);
            // The value as written out here, and its signature with the
            // vector's one-time number, are the vector's: the lists signed
            // below are made as the vendor makes them.
            byte[] value = ListValue(body, revision, uint.Parse(vector["count"][0]), minute);
            CheckEqual(HexOf(value), vector["value"][0], what + ": the value");
            CheckEqual(SignedWith(vector["one_time"][0], FromHex(vector["value"][0])),
                       vector["signature"][0], what + ": the signature");
            RevocationList found = CheckList(VectorList(vector));
            CheckEqual(Describe(found), "valid " + revision + " " + minute + " " +
                                            vector["serials"][0], what);
            CheckEqual(found.Serials.Count.ToString(), vector["count"][0], what + ": the count");
            CheckEqual(found.Made.Value.ToString("yyyy-MM-dd'T'HH:mm'Z'"), vector["minute"][0],
                       what + ": made");
            Check(found.Made.Value.Kind == DateTimeKind.Utc, what + ": made in UTC");
            CheckEqual(Describe(CheckList(body)), "unsigned", what + ": the body alone");
            if (vector.ContainsKey("tampered")) {
                foreach (string tampered in vector["tampered"]) {
                    CheckEqual(Describe(CheckList(Bytes(tampered))), "invalid", what + ": tampered");
                }
            }
        }
    }

    // A flip in the signature line's label, its LF or the LF before it
    // leaves no signature line, so the list is unsigned; any other is
    // invalid.
    static void TestRevocationFlips() {
        byte[] list = VectorList(RevocationVectors()["two"]);
        int line = list.Length - 145;
        int wrong = 0;
        for (int bit = 0; bit < 8 * list.Length; ++bit) {
            byte[] flipped = (byte[])list.Clone();
            flipped[bit / 8] ^= (byte)(1 << (bit % 8));
            int at = bit / 8;
            bool unsigned = at == line - 1 || at == list.Length - 1 || (at >= line && at < line + 12);
            if (Describe(CheckList(flipped)) != (unsigned ? "unsigned" : "invalid")) ++wrong;
        }
        CheckEqual(wrong.ToString(), "0", "lists with a bit flipped, found otherwise than they must be");
    }

    // Signed by the vendor's own key, so only the value can make them fail:
    // each of its 240 bits flipped (a digest byte among them), and values
    // whose digest matches their head but whose kind, spare byte or count is
    // not a list's.
    static void TestRevocationAttacks() {
        var vector = RevocationVectors()["two"];
        byte[] body = Bytes(vector["body"][0]);
        byte[] value = Bytes(vector["value"][0]);
        CheckEqual(Describe(CheckList(SignedList(body, value))), "valid 7 30065385 17,4294967295",
                   "the list's value signed again");
        int refused = 0;
        for (int bit = 0; bit < 240; ++bit) {
            byte[] changed = (byte[])value.Clone();
            changed[bit / 8] ^= (byte)(1 << (bit % 8));
            if (Describe(CheckList(SignedList(body, changed))) == "invalid") ++refused;
        }
        CheckEqual(refused.ToString(), "240", "each bit of the list's value changed");
        uint minute = MinuteOf("2027-03-01T17:45Z");
        var changes = new Dictionary<string, byte[]> {
            { "kind 0x00", ListValue(body, 7, 2, minute, 0x00) },
            { "kind 0x01", ListValue(body, 7, 2, minute, 0x01) },
            { "kind 0x7f", ListValue(body, 7, 2, minute, 0x7f) },
            { "kind 0x81", ListValue(body, 7, 2, minute, 0x81) },
            { "kind 0xff", ListValue(body, 7, 2, minute, 0xff) },
            { "spare byte 1", ListValue(body, 7, 2, minute, 0x80, 1) },
            { "spare byte 0x80", ListValue(body, 7, 2, minute, 0x80, 0x80) },
            { "count 1", ListValue(body, 7, 1, minute) },
            { "count 3", ListValue(body, 7, 3, minute) },
            { "count 0", ListValue(body, 7, 0, minute) },
            { "count 2^32 - 1", ListValue(body, 7, uint.MaxValue, minute) },
            // Above 2^240 (and below n), where no list's value lies.
            { "2^240 and more", new byte[] { 1 }.Concat(value.Take(29)).ToArray() },
            // A license's value signs no list.
            { "a license", Bytes(Field(LicenseVectors()["ascii"], "value")) },
        };
        foreach (var change in changes) {
            CheckEqual(Describe(CheckList(SignedList(body, change.Value))), "invalid",
                       "a genuine signature of a list's value with " + change.Key);
        }
        Check(Licenses.Check(Public(), "x", Signed(value)) == null, "a list's value signs no license");
    }

    // Bodies and what a checker reads in them, each signed with the count of
    // serials it has (or, for one refused, the lines that look like serials).
    static void TestRevocationBodies() {
        var bodies = new[] {
            new[] { "", "-" },
            new[] { "\n", "-" },
            new[] { "17\n", "17" },
            new[] { "# a comment\n\n   \n\r\n17  \r\n0\n4294967295\n", "17,0,4294967295" },
            new[] { "0000000017\n", "17" },
            new[] { "17\r\r \n", "17" },
            new[] { "17\n17\n", "17,17" },
            new[] { "#17\n# 18\n#\n", "-" },
            new[] { "# signature " + new string('0', 132) + "\n17\n", "17" },
            new[] { "4294967296\n", null },
            new[] { "00000000017\n", null },
            new[] { " 17\n", null },
            new[] { "+17\n", null },
            new[] { "-1\n", null },
            new[] { "17a\n", null },
            new[] { "1 7\n", null },
            new[] { "17\t\n", null },
            new[] { "17\0\n", null },
            new[] { "0x11\n", null },
            new[] { " # not a comment\n", null },
            new[] { "\u0661\u0667\n", null },
            new[] { "\uff11\uff17\n", null },
        };
        foreach (string[] entry in bodies) {
            byte[] body = Text.Utf8.GetBytes(entry[0]);
            uint count = entry[1] == null
                             ? (uint)entry[0].Split('\n').Count(line => line != "" && line[0] != '#')
                             : entry[1] == "-" ? 0u : (uint)entry[1].Split(',').Length;
            CheckEqual(Describe(CheckList(SignedList(body, ListValue(body, 3, count, 1000)))),
                       entry[1] == null ? "invalid" : "valid 3 1000 " + entry[1],
                       "the body '" + entry[0].Replace("\n", "\\n").Replace("\r", "\\r") + "'");
        }
        CheckEqual(Describe(CheckList(SignedList(new byte[] { 0x31, 0x37, 0x0a, 0xff, 0x0a },
                                                 ListValue(new byte[] { 0x31, 0x37, 0x0a, 0xff, 0x0a },
                                                           3, 2, 1000)))),
                   "invalid", "a body with a byte that is no UTF-8");
        RevocationList last = CheckList(SignedList(new byte[0], ListValue(new byte[0], 1, 0, uint.MaxValue)));
        CheckEqual(Describe(last), "valid 1 4294967295 -", "the last minute");
        Check(Throws<ArgumentOutOfRangeException>(() => { DateTime? made = last.Made; }),
              "a minute past 9999 is no DateTime");
    }

    static void TestRevocationUse() {
        string d = known["private_key"];
        string q = Public();
        var vector = RevocationVectors()["two"];
        RevocationList two = CheckList(VectorList(vector));
        string key = Licenses.Issue(d, "Ada", new License { Product = 7, Serial = 17 });
        string other = Licenses.Issue(d, "Ada", new License { Product = 7, Serial = 18 });
        CheckEqual(StatusOf(Licenses.Check(q, "Ada", key, Text.Utf8, null, two)), "revoked never",
                   "a license a checked list revokes");
        CheckEqual(StatusOf(Licenses.Check(q, Encoding.UTF8.GetBytes("Ada"), other, null, two)),
                   "valid never", "a license a checked list does not revoke");
        CheckEqual(string.Join(",", two), "17,4294967295", "a checked list is its serials");
        foreach (byte[] refusedList in new[] { Bytes(vector["body"][0]), Bytes(vector["tampered"][0]) }) {
            RevocationList refused = CheckList(refusedList);
            Check(refused.Serials.Count == 0 && refused.Revision == 0 && refused.Made == null,
                  "a list that is not valid says nothing: " + Describe(refused));
            Check(Throws<InvalidOperationException>(
                      () => Licenses.Check(q, "Ada", key, Text.Utf8, null, refused)),
                  "a license check refuses a list that is " + Describe(refused));
            Check(Throws<InvalidOperationException>(() => refused.Contains(17u)),
                  "a list that is " + Describe(refused) + " has no serials to ask for");
        }
        byte[] list = VectorList(vector);
        foreach (string unusable in new[] { "0", "1", "25ec" }) {
            CheckEqual(Describe(RevocationLists.Check(unusable, list)), "invalid", "public key " + unusable);
        }
        BigNumber otherKey = BigNumber.Create();
        BigNumber otherPrivate = FromHex(d.Substring(0, d.Length - 1) + (d[d.Length - 1] == '0' ? "1" : "0"));
        Native.VornCrypt_MakePublicKey(out otherKey, ref otherPrivate);
        CheckEqual(Describe(RevocationLists.Check(ToHex(otherKey), list)), "invalid", "another public key");
        Check(Throws<FormatException>(() => RevocationLists.Check("xyz", list)), "a public key that is no hex");
        Check(Throws<ArgumentNullException>(() => RevocationLists.Check(null, list)), "no public key");
        Check(Throws<ArgumentNullException>(() => RevocationLists.Check(q, null)), "no list");
    }

    // Lists passed between implementations (the Python test drives this):
    // --check-lists PUBLIC, each line of standard input the hex of a whole
    // list, each line out its Describe.
    static int PassLists(string publicKeyHex) {
        string line;
        while ((line = Console.ReadLine()) != null) {
            Console.WriteLine(Describe(RevocationLists.Check(publicKeyHex, Bytes(line))));
        }
        return 0;
    }

    // Activation tokens: the vectors every implementation checks, every bit
    // of a token flipped, tokens moved to another machine, name or key, the
    // minute a lease ends, and the machine's id from the platform's.

    // The activation vectors by ID: each field's lines, each its parts.
    static Dictionary<string, Dictionary<string, List<string[]>>> ActivationVectors() {
        var vectors = new Dictionary<string, Dictionary<string, List<string[]>>>();
        foreach (string[] line in Rules("activation")) {
            if (!vectors.ContainsKey(line[0])) vectors[line[0]] = new Dictionary<string, List<string[]>>();
            if (!vectors[line[0]].ContainsKey(line[1])) vectors[line[0]][line[1]] = new List<string[]>();
            vectors[line[0]][line[1]].Add(line.Skip(2).ToArray());
        }
        return vectors;
    }

    static readonly DateTime UnixEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    static DateTime AtMinute(long minute) {
        return UnixEpoch.AddMinutes(minute);
    }

    // The value a token signs, written out here from the format: kind,
    // serial, seat, lease end and three zero bytes, then the first half of
    // SHA-256 over the domain text, those 14 bytes, the key's r and s (32
    // bytes each), the machine's id and the whole cooked name (spaces
    // dropped, A-Z lowered).
    static byte[] TokenValue(uint serial, int seat, uint leaseEnd, string keyText, byte[] machine,
                             byte[] name, byte kind = 0x81, byte spare = 0) {
        var head = new List<byte> { kind, (byte)(serial >> 24), (byte)(serial >> 16), (byte)(serial >> 8),
                                    (byte)serial, (byte)(seat >> 8), (byte)seat, (byte)(leaseEnd >> 24),
                                    (byte)(leaseEnd >> 16), (byte)(leaseEnd >> 8), (byte)leaseEnd, 0, 0, spare };
        NumberPair key;
        Native.AssembleKeys(out key, Z(keyText));
        Func<BigNumber, string> hex32 = number => ToHex(number).PadLeft(64, '0');
        byte[] cooked = name.Where(c => c != ' ').Select(c => (byte)(c >= 'A' && c <= 'Z' ? c + 32 : c))
                            .ToArray();
        byte[] message = Encoding.ASCII.GetBytes("VornCrypt activation token\0").Concat(head)
                             .Concat(Bytes(hex32(key.First))).Concat(Bytes(hex32(key.Second)))
                             .Concat(machine).Concat(cooked).ToArray();
        using (SHA256 sha256 = SHA256.Create()) {
            return head.Concat(sha256.ComputeHash(message).Take(16)).ToArray();
        }
    }

    static string MachineIdHere(int product, byte[] platformId) {
        byte[] message = Encoding.ASCII.GetBytes("VornCrypt machine id\0")
                             .Concat(new[] { (byte)(product >> 8), (byte)product }).Concat(platformId).ToArray();
        using (SHA256 sha256 = SHA256.Create()) return HexOf(sha256.ComputeHash(message));
    }

    // A token as the check lines and the other programs write it.
    static string Describe(Activation activation) {
        if (activation.Status == ActivationStatus.Invalid) return "invalid";
        string status = activation.Status == ActivationStatus.Valid ? "valid" : "lease_ended";
        return status + " " + activation.Serial + " " + activation.Seat + " " + activation.LeaseEnd;
    }

    static string TokenStatus(byte[] name, string key, string machine, string token, DateTime now) {
        string described = Describe(Activations.Check(Public(), name, key, machine, token, now));
        return described.Split(' ')[0];
    }

    static void TestActivationVectors() {
        var vectors = ActivationVectors();
        Check(new[] { "ascii", "cp1252", "never" }.All(vectors.ContainsKey), "every activation vector is there");
        foreach (var entry in vectors) {
            var vector = entry.Value;
            string what = "activation " + entry.Key;
            byte[] name = Bytes(Field(vector, "name_bytes"));
            string key = Field(vector, "key");
            string machine = Field(vector, "machine");
            string token = Field(vector, "token");
            uint serial = uint.Parse(Field(vector, "serial"));
            int seat = int.Parse(Field(vector, "seat"));
            uint leaseEnd = MinuteOf(Field(vector, "lease_ends"));
            int product = int.Parse(Field(vector, "product"));
            byte[] platform = Bytes(Field(vector, "platform_id"));
            // The id and the value as written out here, and the value's
            // signature with the vector's one-time number, are the vector's:
            // the tokens signed below are made as the key server makes them.
            CheckEqual(MachineIdHere(product, platform), machine, what + ": the machine's id written out");
            CheckEqual(MachineIds.Of(product, platform), machine, what + ": the machine's id");
            CheckEqual(HexOf(TokenValue(serial, seat, leaseEnd, key, Bytes(machine), name)),
                       Field(vector, "value"), what + ": the value");
            CheckEqual(SignedWith(Field(vector, "one_time"), FromHex(Field(vector, "value"))), token,
                       what + ": the token");
            Encoding encoding = EncodingOf(vector);
            string text = encoding.GetString(name);
            string facts = " " + serial + " " + seat + " " + leaseEnd;
            foreach (string[] check in vector["check"]) {
                Activation found = Activations.Check(Public(), text, key, machine, token, encoding,
                                                     AtMinute(MinuteOf(check[0])));
                CheckEqual(Describe(found), check[1] + facts, what + " at " + check[0]);
                Check(found.LeaseEnds == AtMinute(leaseEnd) && found.LeaseEnds.Value.Kind == DateTimeKind.Utc,
                      what + ": when its lease ends");
                CheckEqual(found.Token, token, what + ": the token's text");
            }
            DateTime beforeEnd = AtMinute(leaseEnd - 1);
            foreach (string[] other in vector.ContainsKey("other_name") ? vector["other_name"] : new List<string[]>()) {
                CheckEqual(TokenStatus(Bytes(other[0]), key, machine, token, beforeEnd), other[1],
                           what + ": the name " + other[0]);
            }
            foreach (string[] other in vector.ContainsKey("other_key") ? vector["other_key"] : new List<string[]>()) {
                CheckEqual(TokenStatus(name, other[0], machine, token, beforeEnd), other[1], what + ": the key " + other[0]);
            }
            foreach (string[] other in vector.ContainsKey("other_machine") ? vector["other_machine"] : new List<string[]>()) {
                CheckEqual(TokenStatus(name, key, other[0], token, beforeEnd), other[1],
                           what + ": the machine " + other[0]);
            }
            foreach (string[] other in vector.ContainsKey("no_token") ? vector["no_token"] : new List<string[]>()) {
                CheckEqual(TokenStatus(name, key, machine, other[0], beforeEnd), "invalid", what + ": no token " + other[0]);
            }
            CheckEqual(TokenStatus(name, key, machine.ToUpperInvariant(), token.ToUpperInvariant(), beforeEnd), "valid",
                       what + ": the machine and the token in capitals");
            CheckEqual(Activations.Check(Public(), name, key, machine, token.ToUpperInvariant().Insert(60, "-\r\n"),
                                         beforeEnd).Token,
                       token, what + ": a token typed otherwise, as pair text");
            foreach (string cut in new[] { token.Substring(0, 131), token.Substring(0, 66), "" }) {
                CheckEqual(TokenStatus(name, key, machine, cut, beforeEnd), "invalid", what + ": a token cut short");
            }
            CheckEqual(TokenStatus(name, key, machine, key, beforeEnd), "invalid", what + ": the key as a token");
            CheckEqual(TokenStatus(name, "not a key", machine, token, beforeEnd), "invalid", what + ": no key");
            Check(Licenses.Check(Public(), name, token, Day("2027-01-01")) == null, what + ": the token as a license");
            CheckEqual(TokenStatus(name.Concat(new byte[] { 0, 0x41 }).ToArray(), key, machine, token, beforeEnd),
                       "invalid", what + ": the name with a zero byte and more");
        }
    }

    // Signed by the vendor's own key, so only the value can make them fail:
    // each of its 240 bits flipped; and the token's own pair with each bit
    // of r or s flipped.
    static void TestTokenTampering() {
        var vector = ActivationVectors()["ascii"];
        byte[] name = Bytes(Field(vector, "name_bytes"));
        string key = Field(vector, "key");
        string machine = Field(vector, "machine");
        byte[] value = Bytes(Field(vector, "value"));
        DateTime beforeEnd = AtMinute(MinuteOf(Field(vector, "lease_ends")) - 1);
        CheckEqual(TokenStatus(name, key, machine, Signed(value), beforeEnd), "valid", "the token's value signed again");
        int refused = 0;
        for (int bit = 0; bit < 240; ++bit) {
            byte[] changed = (byte[])value.Clone();
            changed[bit / 8] ^= (byte)(1 << (bit % 8));
            if (TokenStatus(name, key, machine, Signed(changed), beforeEnd) == "invalid") ++refused;
        }
        CheckEqual(refused.ToString(), "240", "each bit of the token's value changed");
        NumberPair pair;
        refused = 0;
        for (int bit = 0; bit < 512; ++bit) {
            Native.AssembleKeys(out pair, Z(Field(vector, "token")));
            BigNumber member = bit < 256 ? pair.First : pair.Second;
            member.Word[1 + bit % 256 / 16] ^= (ushort)(1 << (bit % 16));
            member.Word[0] = 16;
            if (TokenStatus(name, key, machine, Keys.PairText(pair), beforeEnd) == "invalid") ++refused;
        }
        CheckEqual(refused.ToString(), "512", "each bit of the token's r and s changed");
        CheckEqual(TokenStatus(name, key, machine, Signed(new byte[] { 1 }.Concat(value.Take(29)).ToArray()),
                               beforeEnd),
                   "invalid", "a value of 2^240 and more");
        // Values whose digest matches their head, but whose kind is no
        // token's or whose zero bytes are not; and tokens genuinely made for
        // a key whose r is moved up by n or is zero, no license's pair.
        uint serial = uint.Parse(Field(vector, "serial"));
        int seat = int.Parse(Field(vector, "seat"));
        uint leaseEnd = MinuteOf(Field(vector, "lease_ends"));
        byte[] id = Bytes(machine);
        CheckEqual(TokenStatus(name, key, machine, Signed(TokenValue(serial, seat, leaseEnd, key, id, name)), beforeEnd),
                   "valid", "the token's value written out");
        foreach (byte kind in new byte[] { 0x80, 0x01, 0x82, 0x00 }) {
            CheckEqual(TokenStatus(name, key, machine, Signed(TokenValue(serial, seat, leaseEnd, key, id, name, kind)),
                                   beforeEnd),
                       "invalid", "a value of kind " + kind);
        }
        CheckEqual(TokenStatus(name, key, machine, Signed(TokenValue(serial, seat, leaseEnd, key, id, name, 0x81, 1)),
                               beforeEnd),
                   "invalid", "a value whose last zero byte is 1");
        NumberPair keyPair;
        Native.AssembleKeys(out keyPair, Z(key));
        BigNumber order = FromHex(Order);
        int carry = 0;
        for (int i = 1; i <= 16; ++i) {
            int sum = keyPair.First.Word[i] + order.Word[i] + carry;
            keyPair.First.Word[i] = (ushort)sum;
            carry = sum >> 16;
        }
        keyPair.First.Word[0] = 16;
        string movedUp = Keys.PairText(keyPair);
        Array.Clear(keyPair.First.Word, 0, 19);
        string zero = Keys.PairText(keyPair);
        foreach (string moved in new[] { movedUp, zero }) {
            CheckEqual(TokenStatus(name, moved, machine, Signed(TokenValue(serial, seat, leaseEnd, moved, id, name)),
                                   beforeEnd),
                       "invalid", "a token made for a key of no license: " + moved);
        }
    }

    // Random tokens: one for machine A fails on every machine B one bit
    // away; each holds until the minute its lease ends, and not in it.
    static void TestTokenMachinesAndLeases() {
        var random = new Random(31);
        string d = known["private_key"];
        for (int round = 0; round < 4; ++round) {
            byte[] name = Text.Utf8.GetBytes("Ada " + random.Next());
            string key = Licenses.Issue(d, name, new License { Product = 7, Seats = 5, Serial = (uint)random.Next() });
            byte[] machineA = new byte[32];
            random.NextBytes(machineA);
            // A DateTime ends with the year 9999, before the 32 bits of a
            // lease's end.
            uint leaseEnd = round == 0 ? 1u : (uint)(random.NextDouble() * 4223371677.0) + 2;
            string token = Signed(TokenValue(3, 2, leaseEnd, key, machineA, name));
            DateTime end = AtMinute(leaseEnd);
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, end.AddMinutes(-1)), "valid", "the minute before");
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, end.AddTicks(-1)), "valid", "the last tick before");
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, end), "lease_ended", "the lease's end");
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, end.AddSeconds(59)), "lease_ended",
                       "late in the lease's end minute");
            // Local times are times in the host's zone: one half an hour off
            // the hour, so that a time taken for UTC is another minute.
            string zone = Environment.GetEnvironmentVariable("TZ");
            Environment.SetEnvironmentVariable("TZ", "Asia/Kolkata");
            TimeZoneInfo.ClearCachedData();
            Check(TimeZoneInfo.Local.BaseUtcOffset == TimeSpan.FromMinutes(330), "a zone 5:30 from UTC");
            DateTime local = end.ToLocalTime();
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, local.AddSeconds(-1)), "valid",
                       "the second before, as local time");
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token, local), "lease_ended",
                       "the lease's end, as local time");
            CheckEqual(TokenStatus(name, key, HexOf(machineA), token,
                                   DateTime.SpecifyKind(local.AddSeconds(-1), DateTimeKind.Unspecified)),
                       "valid", "the second before, as a time of no kind");
            Environment.SetEnvironmentVariable("TZ", zone);
            TimeZoneInfo.ClearCachedData();
            int refused = 0;
            for (int bit = 0; bit < 256; ++bit) {
                byte[] machineB = (byte[])machineA.Clone();
                machineB[bit / 8] ^= (byte)(1 << (bit % 8));
                if (TokenStatus(name, key, HexOf(machineB), token, AtMinute(0)) == "invalid") ++refused;
            }
            CheckEqual(refused.ToString(), "256", "machines one bit away");
        }
        Activation now = Activations.Check(Public(), "x", "00", new string('0', 64), "00");
        Check(now.Status == ActivationStatus.Invalid && now.LeaseEnds == null && now.Token == null,
              "an invalid token says nothing");
        foreach (string machine in new[] { new string('0', 63), new string('0', 65), new string('g', 64) }) {
            Check(Throws<FormatException>(() => Activations.Check(Public(), "x", "00", machine, "00")),
                  "no machine id: " + machine);
        }
        Check(Throws<ArgumentNullException>(() => Activations.Check(Public(), "x", "00", null, "00")), "no machine id");
        Check(Throws<ArgumentNullException>(() => Activations.Check(Public(), "x", "00", new string('0', 64), null)),
              "no token");
        Check(Throws<FormatException>(() => Activations.Check("xyz", "x", "00", new string('0', 64), "00")),
              "a public key that is no hex");
        foreach (string unusable in new[] { "0", "1" }) {
            var vector = ActivationVectors()["ascii"];
            CheckEqual(Describe(Activations.Check(unusable, Bytes(Field(vector, "name_bytes")), Field(vector, "key"),
                                                  Field(vector, "machine"), Field(vector, "token"), AtMinute(0))),
                       "invalid", "public key " + unusable);
        }
    }

    // The platform's id as this test reads it, apart from the binding.
    static byte[] PlatformIdHere() {
        foreach (string path in new[] { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
            if (!File.Exists(path)) continue;
            string line = File.ReadAllText(path).Split('\n')[0].TrimEnd(' ', '\t', '\r');
            if (line != "") return Encoding.ASCII.GetBytes(line);
        }
        return null;
    }

    static void TestMachineIds() {
        byte[] here = PlatformIdHere();
        if (here == null) {
            Check(Throws<InvalidOperationException>(() => MachineIds.Of(7)), "no id where the platform has none");
        } else {
            CheckEqual(MachineIds.Of(7), MachineIdHere(7, here), "this machine's id");
            Check(MachineIds.Of(8) != MachineIds.Of(7), "another product sees another id");
        }
        string[] files = MachineIds.Files;
        string folder = Path.Combine(Path.GetTempPath(), "vorncrypt-machine-" + Guid.NewGuid());
        Directory.CreateDirectory(folder);
        try {
            string first = Path.Combine(folder, "machine-id"), second = Path.Combine(folder, "dbus");
            MachineIds.Files = new[] { first, second };
            File.WriteAllText(second, "second\n");
            var cases = new[] {
                new[] { null, "second" }, new[] { "", "second" }, new[] { "\n", "second" },
                new[] { " \t\r\n", "second" }, new[] { "first", "first" }, new[] { "first \t\r\r\nmore\n", "first" },
                new[] { " first\n", " first" }, new[] { "fi rst\n", "fi rst" },
            };
            foreach (string[] entry in cases) {
                if (entry[0] == null) File.Delete(first); else File.WriteAllText(first, entry[0]);
                CheckEqual(MachineIds.Of(65535), MachineIdHere(65535, Encoding.ASCII.GetBytes(entry[1])),
                           "the id of '" + (entry[0] ?? "no file").Replace("\n", "\\n") + "'");
            }
            File.Delete(second);
            File.WriteAllText(first, "\n");
            Check(Throws<InvalidOperationException>(() => MachineIds.Of(7)), "no file with an id");
        } finally {
            MachineIds.Files = files;
            Directory.Delete(folder, true);
        }
        CheckEqual(MachineIds.Of(7, "MACHINE-ID:älice"), MachineIdHere(7, Text.Utf8.GetBytes("MACHINE-ID:älice")),
                   "the program's own id");
        CheckEqual(MachineIds.Of(0, new byte[0]), MachineIdHere(0, new byte[0]), "an empty id of product 0");
        foreach (int product in new[] { -1, 65536 }) {
            Check(Throws<ArgumentOutOfRangeException>(() => MachineIds.Of(product, "x")), "product " + product);
        }
        Check(Throws<ArgumentNullException>(() => MachineIds.Of(7, (string)null)), "no id of the program's");
        Check(Throws<ArgumentException>(() => MachineIds.Of(7, "\ud800")), "an id that is no Unicode");
    }

    // Tokens passed between implementations (the Python test drives this):
    // --check-tokens PUBLIC, each line of standard input NAME_HEX KEY
    // MACHINE TOKEN MINUTE, each line out its Describe; --machine-id
    // PRODUCT [PLATFORM_HEX], this machine's id, or that of the platform id
    // given.
    static int PassTokens(string publicKeyHex) {
        string line;
        while ((line = Console.ReadLine()) != null) {
            string[] parts = line.Split(' ');
            Console.WriteLine(Describe(Activations.Check(publicKeyHex, Bytes(parts[0]), parts[1], parts[2], parts[3],
                                                         AtMinute(long.Parse(parts[4])))));
        }
        return 0;
    }

    static int PassMachineId(string[] arguments) {
        int product = int.Parse(arguments[1]);
        Console.WriteLine(arguments.Length > 2 ? MachineIds.Of(product, Bytes(arguments[2])) : MachineIds.Of(product));
        return 0;
    }

    // Online activations (the Python test drives these against the key
    // server it starts): --activate URL PUBLIC ENCODING NAME KEY MACHINE
    // TOKEN_FILE prints "valid SERIAL SEAT LEASE_END", "seats_full SEATS
    // ACTIVE" or "refused STATUS ERROR"; --deactivate URL ENCODING NAME KEY
    // MACHINE TOKEN prints "freed SEAT", "none" or "refused STATUS ERROR".
    static int PassOnline(string[] arguments) {
        var client = new ActivationClient(new Uri(arguments[1]));
        try {
            if (arguments[0] == "--activate") {
                Activation found = client.ActivateAsync(arguments[2], arguments[4], arguments[5], arguments[6],
                                                        NamedEncoding(arguments[3]), arguments[7])
                                       .GetAwaiter().GetResult();
                Console.WriteLine(Describe(found));
            } else {
                int? seat = client.DeactivateAsync(arguments[3], arguments[4], arguments[5], arguments[6],
                                                   NamedEncoding(arguments[2]))
                                .GetAwaiter().GetResult();
                Console.WriteLine(seat.HasValue ? "freed " + seat.Value : "none");
            }
        } catch (SeatsFullException full) {
            Console.WriteLine("seats_full " + full.Seats + " " + full.Active);
        } catch (ActivationRefusedException refused) {
            Console.WriteLine("refused " + refused.StatusCode + " " + refused.Error);
        } catch (InvalidDataException wrong) {
            Console.WriteLine("wrong " + wrong.Message);
        }
        return 0;
    }

    static int Main(string[] arguments) {
        if (arguments[0] == "--missing-library") return MissingLibrary(arguments[1]);
        if (arguments[0].EndsWith("-licenses")) return PassLicenses(arguments[0], arguments[1]);
        if (arguments[0] == "--check-lists") return PassLists(arguments[1]);
        if (arguments[0] == "--check-tokens") return PassTokens(arguments[1]);
        if (arguments[0] == "--machine-id") return PassMachineId(arguments);
        if (arguments[0] == "--activate" || arguments[0] == "--deactivate") return PassOnline(arguments);
        lines = File.ReadAllLines(arguments[0])
                    .Where(line => line[0] != '#')
                    .Select(line => line.Split(' '))
                    .ToList();
        known = lines.Where(fields => !fields[0].EndsWith("_text") && !fields[0].EndsWith("_name") &&
                                      fields[0] != "license" && fields[0] != "revocation" &&
                                      fields[0] != "activation")
                    .ToDictionary(fields => fields[0], fields => fields[1]);
        Check(Marshal.SizeOf(typeof(BigNumber)) == 38, "BigNumber is 19 words");
        Check(Marshal.SizeOf(typeof(NumberPair)) == 76, "NumberPair is 38 words");
        TestChecksums();
        TestCooking();
        TestPublicKeyOperations();
        TestPairs();
        TestNamesAreBytes();
        // Keys built the tables on first use; TestPublicKeyOperations ended
        // with VornCrypt_Quit.
        Check(Native.VornCrypt_Init() == 0, "VornCrypt_Init again");
        TestKeys();
        TestOldKeys();
        TestRefusals();
        TestOneTimeNumbers();
        TestSecretsAreWiped();
        TestRuleLines();
        TestLicenseVectors();
        TestLicenseAttacks();
        TestLicenseDates();
        TestLicenseRefusals();
        TestRevocationVectors();
        TestRevocationFlips();
        TestRevocationAttacks();
        TestRevocationBodies();
        TestRevocationUse();
        TestActivationVectors();
        TestTokenTampering();
        TestTokenMachinesAndLeases();
        TestMachineIds();
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
