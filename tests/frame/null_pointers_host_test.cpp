// Every export called with null pointers, through the loaded library (the
// DLLs under wine too). Each null call must act exactly as a call that
// passes no null: a null text as "", a null input record as an invalid
// number, a null output as a record nobody reads. Both calls start from the
// same records, and every record must come out the same.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loaded_library.h"
#include "numbers.h"

namespace {

// What a call may touch. Inputs hold working values, so that an output
// which should still be made cannot come out right by being left alone;
// outputs start as a pattern no export writes.
struct Records {
    // `out`, like `pair_out` below, keeps the fill pattern until a call under test writes it; the
    // other numbers hold values that `Start` computes.
    BigNumber private_key, one_time, value, public_key, message, out;
    NumberPair pair, pair_out;
    uint32_t crc;
    // Starts as 0x6B6B6B6B, so a call that returns 0 can be told from one whose result was never
    // stored.
    int32_t result;
    // The sample text takes 11 bytes with its terminator; the last 5 keep the fill pattern and
    // show a write beyond the end of a short result.
    char text[16];
};

using Call = std::function<void(Records&)>;

// One equivalence to check: both calls get their own copy of the same records and must leave the
// copies equal. `what` names the case in a failure message.
struct Case {
    std::string what;
    Call with_null;
    Call without_null;
};

// The reference for a null output: no record may change, neither the inputs nor the outputs the
// call was not given.
const Call kNothing = [](Records&) {};

// A count word above 18: the library's invalid number.
BigNumber Invalid() {
    // Zeroing the rest first gives every word a known value, so only the count makes the number
    // invalid.
    BigNumber n{};
    n.word[0] = 19;
    return n;
}

// Both halves are invalid, so the pair cannot be accepted on the strength of one good number.
NumberPair InvalidPair() { return NumberPair{Invalid(), Invalid()}; }

// Compares whole records, including the words above a number's count, so a stray write there shows
// even when the number's value is right.
bool SameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Uses EXPECT throughout, so one run names every record that differs instead of stopping at the
// first.
void ExpectSame(const Records& a, const Records& b) {
    EXPECT_TRUE(SameBytes(&a.private_key, &b.private_key, sizeof a.private_key)) << "private_key";
    EXPECT_TRUE(SameBytes(&a.one_time, &b.one_time, sizeof a.one_time)) << "one_time";
    EXPECT_TRUE(SameBytes(&a.value, &b.value, sizeof a.value)) << "value";
    EXPECT_TRUE(SameBytes(&a.public_key, &b.public_key, sizeof a.public_key)) << "public_key";
    EXPECT_TRUE(SameBytes(&a.message, &b.message, sizeof a.message)) << "message";
    EXPECT_TRUE(SameBytes(&a.out, &b.out, sizeof a.out)) << "out";
    EXPECT_TRUE(SameBytes(&a.pair, &b.pair, sizeof a.pair)) << "pair";
    EXPECT_TRUE(SameBytes(&a.pair_out, &b.pair_out, sizeof a.pair_out)) << "pair_out";
    EXPECT_EQ(a.crc, b.crc);
    EXPECT_EQ(a.result, b.result);
    EXPECT_TRUE(SameBytes(a.text, b.text, sizeof a.text)) << "text";
}

// `Start` makes one set of working records, the three `...Cases` methods list pairs of calls, and
// `Run` plays each pair on fresh copies. A new export needs a line in one of those lists and, if
// it touches a new kind of record, a field in `Records` and a check in `ExpectSame`.
class NullPointers : public LoadedLibrary {
protected:
    // The base class goes first because looking up `VornCrypt_Init` needs the loaded library. A
    // failed assertion here makes GoogleTest skip the test body.
    void SetUp() override {
        LoadedLibrary::SetUp();
        ASSERT_EQ(VORNCRYPT_GET(VornCrypt_Init)(), 0);
    }

    // Returns a value, so it has to use EXPECT: GoogleTest's ASSERT macros work only in functions
    // returning void. After a bad parse the test goes on, already marked as failed.
    static BigNumber FromHex(const char* hex) {
        BigNumber n{};
        EXPECT_TRUE(ParseHex(hex, n)) << hex;
        return n;
    }

    // A key, its public key, a signature and a message that all check out,
    // so that every non-null call has something to do.
    static Records Start() {
        // The order matters: the public key comes from the private key, the message needs the
        // public key, and the signature needs the private key, the one-time number and the value.
        Records r;
        // Gives every byte a known value before anything is filled in, so the bytes no step writes
        // are equal in both copies of a case.
        std::memset(&r, 0x6B, sizeof r);
        r.private_key = FromHex("6a10f47bcfd120298b4b77eeadad5eedb18c6d5cd5555128e089048010ad");
        r.one_time = FromHex("19c4e7a2f05b8d3e6a1c9f4b7e2d5a8c0f3b6e9d1a4c7f2b5e8d0a3c6f9");
        r.value = FromHex("5e0f3a");
        VORNCRYPT_GET(VornCrypt_MakePublicKey)(&r.public_key, &r.private_key);
        // `VornCrypt_EncodeSecret` writes to its third argument as well as reading it. The copy
        // keeps `r.one_time` as it was for the signature below and for the cases.
        BigNumber sender = r.one_time;
        VORNCRYPT_GET(VornCrypt_EncodeSecret)(&r.public_key, &r.message, &sender);
        // Signs `value` with the private key behind `public_key`, so `Verify` on these three
        // records returns 1, which the second test asserts before it relies on them.
        VORNCRYPT_GET(VornCrypt_Sign)(&r.private_key, &r.one_time, &r.value, &r.pair);
        std::strcpy(r.text, "Ab C-12 fE");
        return r;
    }

    // The checksum and cooking families under one of their two prefixes.
    static std::vector<Case> TextCases(const std::string& p) {
        // The names are put together at run time, so `Get` is called directly; `VORNCRYPT_GET` can
        // only turn a fixed name into a string. The plain export's type serves for its prefixed
        // twin too.
        const auto crc8 = Get<decltype(&DoCRC8)>((p + "DoCRC8").c_str());
        const auto crc16 = Get<decltype(&DoCRC16)>((p + "DoCRC16").c_str());
        const auto crc32 = Get<decltype(&DoCRC32)>((p + "DoCRC32").c_str());
        const auto string = Get<decltype(&DoCRCString)>((p + "DoCRCString").c_str());
        const auto data = Get<decltype(&DoCRCData)>((p + "DoCRCData").c_str());
        const auto cook_text = Get<decltype(&CookText)>((p + "CookText").c_str());
        const auto user_crc = Get<decltype(&CalcUserCRC)>((p + "CalcUserCRC").c_str());
        // The lambdas capture the function pointers by value, since the cases outlive this
        // function. A null text is matched with "", but null data with a length of 7 is matched
        // with no call at all: the checksum must stay as it was, whatever the length says.
        std::vector<Case> cases = {
            {p + "DoCRC8 null crc", [=](Records&) { crc8(0x5A, nullptr); }, kNothing},
            {p + "DoCRC16 null crc", [=](Records&) { crc16(0x5A5A, nullptr); }, kNothing},
            {p + "DoCRC32 null crc", [=](Records&) { crc32(0x5A5A5A5A, nullptr); }, kNothing},
            {p + "DoCRCString null text", [=](Records& r) { string(nullptr, &r.crc); },
             [=](Records& r) { string("", &r.crc); }},
            {p + "DoCRCString null crc", [=](Records& r) { string(r.text, nullptr); }, kNothing},
            {p + "DoCRCString both null", [=](Records&) { string(nullptr, nullptr); }, kNothing},
            {p + "DoCRCData null data", [=](Records& r) { data(nullptr, &r.crc, 7); }, kNothing},
            {p + "DoCRCData null crc", [=](Records& r) { data(r.text, nullptr, 3); }, kNothing},
            {p + "DoCRCData both null", [=](Records&) { data(nullptr, nullptr, 7); }, kNothing},
            {p + "CookText null source",
             [=](Records& r) { cook_text(r.text, nullptr, sizeof r.text); },
             [=](Records& r) { cook_text(r.text, "", sizeof r.text); }},
            {p + "CookText null destination", [=](Records& r) { cook_text(nullptr, r.text, 16); },
             kNothing},
            {p + "CookText both null", [=](Records&) { cook_text(nullptr, nullptr, 16); },
             kNothing},
            {p + "CalcUserCRC null text",
             [=](Records& r) { r.result = static_cast<int32_t>(user_crc(nullptr)); },
             [=](Records& r) { r.result = static_cast<int32_t>(user_crc("")); }},
        };
        if (p.empty()) {
            // CookKey has no twin.
            const auto cook_key = VORNCRYPT_GET(CookKey);
            // All 16 bytes of `text` are compared, so the null source must give the same bytes as
            // "" after the terminator too.
            cases.push_back({"CookKey null source",
                             [=](Records& r) { cook_key(r.text, nullptr, sizeof r.text); },
                             [=](Records& r) { cook_key(r.text, "", sizeof r.text); }});
            // The source is the record's own text, so this also checks that the call leaves its
            // source unchanged.
            cases.push_back({"CookKey null destination",
                             [=](Records& r) { cook_key(nullptr, r.text, 16); }, kNothing});
            cases.push_back(
                {"CookKey both null", [=](Records&) { cook_key(nullptr, nullptr, 16); }, kNothing});
        }
        return cases;
    }

    // A null input is matched with the same call on an invalid number, and a null output with no
    // call. `EncodeSecret` has two outputs, so when one is null its reference call must still
    // produce the other.
    static std::vector<Case> PublicKeyCases() {
        const auto make = VORNCRYPT_GET(VornCrypt_MakePublicKey);
        const auto encode = VORNCRYPT_GET(VornCrypt_EncodeSecret);
        const auto decode = VORNCRYPT_GET(VornCrypt_DecodeSecret);
        // Captured by copy in each lambda that uses it, so the cases stay valid after this
        // function returns.
        const BigNumber bad = Invalid();
        return {
            {"MakePublicKey null public key", [=](Records& r) { make(nullptr, &r.private_key); },
             kNothing},
            {"MakePublicKey null private key", [=](Records& r) { make(&r.out, nullptr); },
             [=](Records& r) { make(&r.out, &bad); }},
            {"EncodeSecret null public key",
             [=](Records& r) { encode(nullptr, &r.out, &r.one_time); },
             [=](Records& r) { encode(&bad, &r.out, &r.one_time); }},
            {"EncodeSecret null message",
             [=](Records& r) { encode(&r.public_key, nullptr, &r.one_time); },
             [=](Records& r) {
                 // Takes the message the null call has nowhere to put. What is compared is
                 // `one_time`, which the call must still update without a message record.
                 BigNumber unread;
                 encode(&r.public_key, &unread, &r.one_time);
             }},
            {"EncodeSecret null one-time number",
             [=](Records& r) { encode(&r.public_key, &r.out, nullptr); },
             [=](Records& r) {
                 // `bad` is const and this argument is written to, so the call gets a copy. What
                 // it writes there is dropped, as the null call has no record to match it; `out`
                 // is what counts.
                 BigNumber one_time = bad;
                 encode(&r.public_key, &r.out, &one_time);
             }},
            {"EncodeSecret both outputs null",
             [=](Records& r) { encode(&r.public_key, nullptr, nullptr); }, kNothing},
            {"DecodeSecret null private key",
             [=](Records& r) { decode(nullptr, &r.message, &r.out); },
             [=](Records& r) { decode(&bad, &r.message, &r.out); }},
            {"DecodeSecret null message",
             [=](Records& r) { decode(&r.private_key, nullptr, &r.out); },
             [=](Records& r) { decode(&r.private_key, &bad, &r.out); }},
            {"DecodeSecret null shared",
             [=](Records& r) { decode(&r.private_key, &r.message, nullptr); }, kNothing},
        };
    }

    // Follows the same pairing for signatures. The signing calls write to `pair_out`, not `pair`,
    // so a signature that should not have been made is not hidden by the good one already in
    // `pair`.
    static std::vector<Case> SignatureCases() {
        const auto sign = VORNCRYPT_GET(VornCrypt_Sign);
        const auto encode_public = VORNCRYPT_GET(VornCrypt_EncodePublic);
        const auto verify = VORNCRYPT_GET(VornCrypt_Verify);
        const auto recover = VORNCRYPT_GET(VornCrypt_DecodePublic);
        const auto begin = VORNCRYPT_GET(VornCrypt_PairBegin);
        const auto end = VORNCRYPT_GET(VornCrypt_PairEnd);
        const auto clear = VORNCRYPT_GET(VornCrypt_Clear);
        const auto assemble = VORNCRYPT_GET(AssembleKeys);
        const BigNumber bad = Invalid();
        // Stands in for a null pair on the input side, in `Verify` and `DecodePublic`; where the
        // pair is an output, the reference is `kNothing`.
        const NumberPair bad_pair = InvalidPair();
        // Calls with a return value store it in `result`, so it is compared with the records.
        // `AssembleKeys` with a null pair must return 0, and its reference sets that 0 itself:
        // `kNothing` would leave the fill pattern in `result` and never match.
        return {
            {"Sign null private key",
             [=](Records& r) { sign(nullptr, &r.one_time, &r.value, &r.pair_out); },
             [=](Records& r) { sign(&bad, &r.one_time, &r.value, &r.pair_out); }},
            {"Sign null one-time number",
             [=](Records& r) { sign(&r.private_key, nullptr, &r.value, &r.pair_out); },
             [=](Records& r) { sign(&r.private_key, &bad, &r.value, &r.pair_out); }},
            {"Sign null value",
             [=](Records& r) { sign(&r.private_key, &r.one_time, nullptr, &r.pair_out); },
             [=](Records& r) { sign(&r.private_key, &r.one_time, &bad, &r.pair_out); }},
            {"Sign null pair",
             [=](Records& r) { sign(&r.private_key, &r.one_time, &r.value, nullptr); }, kNothing},
            {"EncodePublic null pair",
             [=](Records& r) { encode_public(&r.private_key, &r.one_time, &r.value, nullptr); },
             kNothing},
            {"Verify null public key",
             [=](Records& r) { r.result = verify(nullptr, &r.value, &r.pair); },
             [=](Records& r) { r.result = verify(&bad, &r.value, &r.pair); }},
            {"Verify null value",
             [=](Records& r) { r.result = verify(&r.public_key, nullptr, &r.pair); },
             [=](Records& r) { r.result = verify(&r.public_key, &bad, &r.pair); }},
            {"Verify null pair",
             [=](Records& r) { r.result = verify(&r.public_key, &r.value, nullptr); },
             [=](Records& r) { r.result = verify(&r.public_key, &r.value, &bad_pair); }},
            {"DecodePublic null public key",
             [=](Records& r) { recover(nullptr, &r.out, &r.pair); },
             [=](Records& r) { recover(&bad, &r.out, &r.pair); }},
            {"DecodePublic null value",
             [=](Records& r) { recover(&r.public_key, nullptr, &r.pair); }, kNothing},
            {"DecodePublic null pair",
             [=](Records& r) { recover(&r.public_key, &r.out, nullptr); },
             [=](Records& r) { recover(&r.public_key, &r.out, &bad_pair); }},
            {"PairBegin null", [=](Records&) { begin(nullptr); }, kNothing},
            {"PairEnd null", [=](Records&) { end(nullptr); }, kNothing},
            {"Clear null", [=](Records&) { clear(nullptr); }, kNothing},
            {"AssembleKeys null pair",
             [=](Records& r) { r.result = assemble(nullptr, "01000101000a"); },
             [=](Records& r) { r.result = 0; }},
            {"AssembleKeys null text", [=](Records& r) { r.result = assemble(&r.pair_out, nullptr); },
             [=](Records& r) { r.result = assemble(&r.pair_out, ""); }},
        };
    }

    // Neither call sees what the other or an earlier case wrote, because both copies are made anew
    // from `start`. Cases can therefore be added or reordered freely.
    static void Run(const std::vector<Case>& cases, const Records& start) {
        for (const Case& c : cases) {
            // Adds the case's name to each failure in `ExpectSame`, whose own messages name at
            // most the record.
            SCOPED_TRACE(c.what);
            Records with_null = start;
            Records without_null = start;
            c.with_null(with_null);
            c.without_null(without_null);
            ExpectSame(with_null, without_null);
        }
    }
};

// The plain and the prefixed names each get the full list, since each is an export of its own.
TEST_F(NullPointers, TextsReadAsEmptyAndNullChecksumsAreLeftAlone) {
    const Records start = Start();
    Run(TextCases(""), start);
    Run(TextCases("VornCrypt_"), start);
}

TEST_F(NullPointers, NullInputsAreInvalidAndNullOutputsAreLeftAlone) {
    const Records start = Start();
    // The working values check out, so a null that left an output alone, or
    // that read as anything but an invalid number, would show.
    ASSERT_EQ(VORNCRYPT_GET(VornCrypt_Verify)(&start.public_key, &start.value, &start.pair), 1);
    // Both lists start from the same records, because `Run` works on copies and leaves `start` as
    // it is.
    Run(PublicKeyCases(), start);
    Run(SignatureCases(), start);
}

// The headline rules in plain words, beside the table's equivalences.
TEST_F(NullPointers, DefinedResults) {
    // Here the results are compared directly, without the records, so a mistake in the tables or
    // in `Run` cannot hide a broken rule.
    EXPECT_EQ(VORNCRYPT_GET(CalcUserCRC)(nullptr), VORNCRYPT_GET(CalcUserCRC)(""));
    const Records r = Start();
    // The value and the pair are the ones that verify with the right key, so the 0 comes from the
    // null key alone.
    EXPECT_EQ(VORNCRYPT_GET(VornCrypt_Verify)(nullptr, &r.value, &r.pair), 0);
    EXPECT_EQ(VORNCRYPT_GET(AssembleKeys)(nullptr, "01000101000a"), 0);
    // Starts as a copy of a nonzero number, so a count of 0 afterwards must have been written by
    // the call.
    BigNumber out = r.value;
    VORNCRYPT_GET(VornCrypt_MakePublicKey)(&out, nullptr);
    EXPECT_EQ(out.word[0], 0);
}

}  // namespace
