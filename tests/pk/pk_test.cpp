// Key derivation, secret transport, signatures and recovery, and the rules
// for what callers hand over.
#include "pk/pk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

// The library under test; everything unqualified is the reference.
namespace lib = ::vorncrypt;

// The reference's tables for the expected values, the library's for the
// operations under test.
class PublicKey : public WithFieldTables {
protected:
    // The library's tables are separate from the reference's and have to be built as well; without
    // them its operations give only zeros, as the last test shows.
    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        ASSERT_EQ(lib::PublicKeyInit(), 0);
    }
    static void TearDownTestSuite() { lib::PublicKeyQuit(); }
};

// Returns a number from 1 to n - 1, n being BaseOrder: 241 random bits are reduced mod n, and a
// result of zero is drawn again. Zero has to be left out because its multiple of the base point is
// no usable key.
BigNumber RandomScalar(std::mt19937_64& random) {
    BigNumber k;
    do {
        k = RandomNumBits(random, 241);
        NumRemainder(k, BaseOrder);
    } while (NumCount(k) == 0);
    return k;
}

BigNumber PublicKeyOf(const BigNumber& d) {
    BigNumber q;
    lib::MakePublicKey(q, d);
    return q;
}

// The pair starts zeroed because SignValue does not write the second member when r comes out as 0,
// and because callers compare whole pairs with memcmp.
NumberPair Signed(const BigNumber& d, const BigNumber& k, const BigNumber& m) {
    NumberPair pair{};
    lib::SignValue(d, k, m, pair);
    return pair;
}

BigNumber Recovered(const BigNumber& q, const NumberPair& pair) {
    BigNumber m;
    lib::RecoverValue(q, m, pair);
    return m;
}

// Looks at each byte of a record, where NumCount would see only the count word, so old words left
// above a zero count are caught too.
bool AllZero(const void* record, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// A packed point holds x shifted up by one, with the lowest bit choosing between the two points
// that share this x. (n - 1)G is -G, which has the x of G and the other bit, so its packed form is
// g + 1 if g is even and g - 1 if g is odd. The multiples by 0 and by n are the point at infinity,
// packed as zero.
TEST_F(PublicKey, KeysAreMultiplesOfTheBasePoint) {
    const BigNumber g = Packed(BasePoint);
    EXPECT_EQ(PublicKeyOf(Num({1})), g);
    BigNumber g_plus_1 = g;
    NumAddSmall(g_plus_1, 1);
    BigNumber g_minus_1 = g;
    NumSubtract(g_minus_1, Num({1}));
    const BigNumber last = PublicKeyOf(Minus(BaseOrder, Num({1})));
    EXPECT_TRUE(last == g_plus_1 || last == g_minus_1) << last;
    EXPECT_EQ(NumCount(PublicKeyOf(Num({}))), 0);
    EXPECT_EQ(NumCount(PublicKeyOf(BaseOrder)), 0);
}

// The message is eG and both sides compute the x of deG, the sender as e times q and the receiver
// as d times the message. The fixed seed makes a failing round repeatable.
TEST_F(PublicKey, BothSidesOfTheTransportShareOneValue) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 12; ++i) {
        const BigNumber d = RandomScalar(random);
        const BigNumber e = RandomScalar(random);
        const BigNumber q = PublicKeyOf(d);
        BigNumber message;
        // Goes in as the one-time number e and comes back as the shared value, so e itself has to
        // be kept for the check of the message.
        BigNumber sent = e;
        lib::EncodeSecret(q, message, sent);
        EXPECT_EQ(message, PublicKeyOf(e));
        BigNumber received;
        lib::DecodeSecret(d, message, received);
        EXPECT_EQ(received, sent);
        EXPECT_NE(NumCount(received), 0);
        // The shared value is a field element written as a number, and the field has 2^255
        // elements.
        EXPECT_LE(NumBitLength(received), 255);
    }
}

// With s = k - d r mod n, the point sG + rQ is kG again. Its x, subtracted from r mod n, gives m
// back without d, and verification is the comparison of that value with the one claimed.
TEST_F(PublicKey, SignaturesVerifyAndGiveTheirValueBack) {
    std::mt19937_64 random(18);
    for (int i = 0; i < 12; ++i) {
        const BigNumber d = RandomScalar(random);
        const BigNumber k = RandomScalar(random);
        // The remainder runs from 0 to 239, so the size asked for is 1 to 240 bits. The value must
        // stay below n to come back unchanged.
        const BigNumber m = RandomNumBits(random, 1 + static_cast<int>(random() % 240));
        const BigNumber q = PublicKeyOf(d);
        const NumberPair pair = Signed(d, k, m);
        // A zero r means that signing stopped early and left no signature, so the checks after it
        // would have nothing to test.
        ASSERT_NE(NumCount(pair.first), 0);
        EXPECT_LT(NumCompare(pair.first, BaseOrder), 0);
        EXPECT_LT(NumCompare(pair.second, BaseOrder), 0);
        EXPECT_EQ(lib::VerifySignature(q, m, pair), 1);
        EXPECT_EQ(Recovered(q, pair), m);

        // Same inputs, same pair.
        const NumberPair again = Signed(d, k, m);
        EXPECT_EQ(0, std::memcmp(&again, &pair, sizeof pair));

        BigNumber other_value = m;
        NumAddSmall(other_value, 1);
        EXPECT_EQ(lib::VerifySignature(q, other_value, pair), 0);
        EXPECT_EQ(lib::VerifySignature(PublicKeyOf(RandomScalar(random)), m, pair), 0);
        // Odd words are changed in r and even ones in s, one bit at a time: word 3 flips bit 8 of
        // first.word[3], word 4 the same bit of second.word[4]. Words above the member's count are
        // skipped, as they are not part of its value.
        for (int word = 1; word <= 16; ++word) {
            NumberPair changed = pair;
            BigNumber& member = word % 2 ? changed.first : changed.second;
            if (word > NumCount(member)) continue;
            member.word[word] ^= 0x0100;
            EXPECT_EQ(lib::VerifySignature(q, m, changed), 0) << "word " << word;
        }
    }
}

TEST_F(PublicKey, ValuesOfTheOrderOrMoreComeBackReduced) {
    std::mt19937_64 random(19);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    // Signing works mod n, so n comes back as 0 and n + 5 as 5. Verification compares with the
    // value as given: for n + 5 the pair is refused, for 5 it is accepted.
    for (const BigNumber& m : {BaseOrder, Plus(BaseOrder, Num({5})), RandomNumBits(random, 256)}) {
        const NumberPair pair = Signed(d, RandomScalar(random), m);
        BigNumber reduced = m;
        NumRemainder(reduced, BaseOrder);
        EXPECT_EQ(Recovered(q, pair), reduced);
        EXPECT_EQ(lib::VerifySignature(q, m, pair), 0);
        EXPECT_EQ(lib::VerifySignature(q, reduced, pair), 1);
    }
}

TEST_F(PublicKey, PairsOutsideTheSignatureRangesNeverVerify) {
    std::mt19937_64 random(20);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    const BigNumber m = Num({0x1234});
    const NumberPair good = Signed(d, RandomScalar(random), m);
    // The first member of a pair is r, the second s.
    auto with = [](const BigNumber& r, const BigNumber& s) {
        NumberPair pair;
        pair.first = r;
        pair.second = s;
        return pair;
    };
    // Adding n to r or s leaves its residue unchanged, so the equation alone would still hold for
    // those pairs and only the range check can refuse them.
    const NumberPair refused[] = {
        with(Num({}), Num({})),       with(Num({}), good.second),
        with(BaseOrder, good.second), with(Plus(good.first, BaseOrder), good.second),
        with(good.first, BaseOrder),  with(good.first, Plus(good.second, BaseOrder)),
    };
    for (const NumberPair& pair : refused) {
        EXPECT_EQ(lib::VerifySignature(q, m, pair), 0) << pair.first << " " << pair.second;
        // For the pair of zeros, sG + rQ is the point at infinity. If its x were read as 0, the
        // recovered value would be 0 and the pair would pass as a signature of zero, so that value
        // is tried as well.
        EXPECT_EQ(lib::VerifySignature(q, Num({}), pair), 0);
    }
}

TEST_F(PublicKey, AZeroRStopsSigningAndLeavesTheSecondMember) {
    std::mt19937_64 random(21);
    const BigNumber d = RandomScalar(random);
    const BigNumber k = RandomScalar(random);
    // m = n - (x(kG) mod n) makes r = 0.
    BigNumber x;
    FieldToNumber(BaseMultiple(k).x, x);
    // A field element can be larger than n, so x is reduced before it is subtracted from n. Then r
    // = (x + m) mod n = n mod n = 0.
    NumRemainder(x, BaseOrder);
    const BigNumber m = Minus(BaseOrder, x);
    NumberPair pair{};
    pair.first = Num({7});
    // Marks the second member, to show that signing sets r to zero and returns without touching s.
    pair.second = Num({0xBEEF, 0xCAFE});
    lib::SignValue(d, k, m, pair);
    EXPECT_EQ(NumCount(pair.first), 0);
    EXPECT_EQ(pair.second, Num({0xBEEF, 0xCAFE}));
}

// The parameters are references, so an output that is also an input would spoil the result if the
// operation wrote it before its last read. Each call below gets one record in both roles.
TEST_F(PublicKey, OutputsMayBeInputs) {
    std::mt19937_64 random(22);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    BigNumber in_place = d;
    lib::MakePublicKey(in_place, in_place);
    EXPECT_EQ(in_place, q);

    const BigNumber e = RandomScalar(random);
    BigNumber message = q;  // the message overwrites the key it was sent to
    BigNumber shared = e;
    lib::EncodeSecret(message, message, shared);
    EXPECT_EQ(message, PublicKeyOf(e));
    // Holds the private key on the way in and the shared value on the way out.
    BigNumber received = d;
    lib::DecodeSecret(received, message, received);
    EXPECT_EQ(received, shared);

    const BigNumber m = Num({42});
    const NumberPair pair = Signed(d, e, m);
    BigNumber value = q;
    lib::RecoverValue(value, value, pair);
    EXPECT_EQ(value, m);
}

// A number with a count word beyond the record, or needing more than 16
// words, is no input at all; zero top words are merely dropped.
TEST_F(PublicKey, CallerNumbersAreNormalisedOrRefused) {
    std::mt19937_64 random(23);
    const BigNumber d = RandomScalar(random);
    const BigNumber k = RandomScalar(random);
    const BigNumber m = Num({0x5555});
    const BigNumber q = PublicKeyOf(d);
    const NumberPair pair = Signed(d, k, m);

    // A record has room for 18 words after the count. With the words above the real number zeroed
    // and the count raised to 18, the value is the same, so it must give the same key.
    BigNumber padded = d;
    for (int i = NumCount(d) + 1; i <= 18; ++i) padded.word[i] = 0;
    padded.word[0] = 18;
    EXPECT_EQ(PublicKeyOf(padded), q);
    NumberPair padded_pair = pair;
    padded_pair.first.word[0] = 18;
    for (int i = NumCount(pair.first) + 1; i <= 18; ++i) padded_pair.first.word[i] = 0;
    EXPECT_EQ(lib::VerifySignature(q, m, padded_pair), 1);

    // Counts 17 and 18 fit the record, but their top words are non-zero, so the number needs more
    // than 16 words. From 19 on the count points past the end of the record.
    for (uint16_t count :
         {uint16_t{17}, uint16_t{18}, uint16_t{19}, uint16_t{255}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(count);
        BigNumber bad;
        // This loop also covers word[0], so the count can only be set after it.
        for (uint16_t& w : bad.word) w = 0xA5A5;
        bad.word[0] = count;

        BigNumber out = Num({9, 9});
        lib::MakePublicKey(out, bad);
        EXPECT_TRUE(AllZero(&out, sizeof out));

        // The bad number stands in for the one-time number, which EncodeSecret takes in its last
        // argument. Both outputs must be wiped, not just the one that held it.
        BigNumber message = Num({9}), third = bad;
        lib::EncodeSecret(q, message, third);
        EXPECT_TRUE(AllZero(&message, sizeof message) && AllZero(&third, sizeof third));
        // The call before has zeroed third, so a good one-time number is put back; now only the
        // key is bad.
        third = k;
        lib::EncodeSecret(bad, message, third);
        EXPECT_TRUE(AllZero(&message, sizeof message) && AllZero(&third, sizeof third));

        out = Num({9});
        lib::DecodeSecret(bad, q, out);
        EXPECT_TRUE(AllZero(&out, sizeof out));
        out = Num({9});
        lib::DecodeSecret(d, bad, out);
        EXPECT_TRUE(AllZero(&out, sizeof out));

        // Each call starts from a good pair, so a member left alone would show. Refused input
        // clears both members, unlike a zero r, which leaves the second as it was.
        NumberPair signed_pair = pair;
        lib::SignValue(bad, k, m, signed_pair);
        EXPECT_TRUE(AllZero(&signed_pair, sizeof signed_pair));
        signed_pair = pair;
        lib::SignValue(d, bad, m, signed_pair);
        EXPECT_TRUE(AllZero(&signed_pair, sizeof signed_pair));
        signed_pair = pair;
        lib::SignValue(d, k, bad, signed_pair);
        EXPECT_TRUE(AllZero(&signed_pair, sizeof signed_pair));

        // The bad number takes the place of each input in turn, with the others good, so a refusal
        // can only come from that one.
        NumberPair bad_pair = pair;
        bad_pair.first = bad;
        EXPECT_EQ(lib::VerifySignature(q, m, bad_pair), 0);
        out = Num({9});
        lib::RecoverValue(q, out, bad_pair);
        EXPECT_TRUE(AllZero(&out, sizeof out));
        bad_pair = pair;
        bad_pair.second = bad;
        EXPECT_EQ(lib::VerifySignature(q, m, bad_pair), 0);
        EXPECT_EQ(lib::VerifySignature(bad, m, pair), 0);
        EXPECT_EQ(lib::VerifySignature(q, bad, pair), 0);
        out = Num({9});
        lib::RecoverValue(bad, out, pair);
        EXPECT_TRUE(AllZero(&out, sizeof out));
    }
}

// O, (0, sqrt b) and values without a point: every multiple of such a key
// has x = 0, so a pair for it is easy to make without any private key.
TEST_F(PublicKey, KeysThatAreNoUsablePointAreRefused) {
    // Tries x = 2, 3, 4 and so on until the curve equation has no y for it. The shift then turns x
    // into a packed key with lowest bit 0: an x of 5 would become 10.
    BigNumber no_point;
    CurvePoint probe{};
    for (uint64_t i = 2;; ++i) {
        no_point = NumFromU64(i);
        NumberToField(probe.x, no_point);
        if (PointSolveY(probe, 0) == 0) break;
    }
    NumShiftLeft(no_point, 1);

    std::mt19937_64 random(24);
    const BigNumber k = RandomScalar(random);
    for (const BigNumber& key : {Num({}), Num({1}), no_point}) {
        SCOPED_TRACE(key);
        // Made without a private key: where r Q has x = 0, s = k and
        // r = x(k G) + 1 would sign the value 1.
        NumberPair forged{};
        BigNumber x;
        FieldToNumber(BaseMultiple(k).x, x);
        NumRemainder(x, BaseOrder);
        forged.first = x;
        NumAddSmall(forged.first, 1);  // m = 1
        forged.second = k;
        // The equation alone cannot be relied on for these keys, so the key has to be refused
        // before the pair is looked at.
        EXPECT_EQ(lib::VerifySignature(key, Num({1}), forged), 0);
        BigNumber value = Num({9});
        lib::RecoverValue(key, value, forged);
        EXPECT_EQ(NumCount(value), 0);
        BigNumber message = Num({9});
        BigNumber third = k;
        lib::EncodeSecret(key, message, third);
        EXPECT_EQ(NumCount(message), 0);
        EXPECT_EQ(NumCount(third), 0);
    }
}

// A message must lie in the subgroup generated by the base point. For other points the result
// would depend on d modulo a small order, so DecodeSecret must give zero.
TEST_F(PublicKey, MessagesOutsideTheSubgroupShareNothing) {
    std::mt19937_64 random(25);
    const BigNumber d = RandomScalar(random);
    // Points of the curve over GF(2^15) have orders dividing the cofactor.
    CurvePoint small{};
    FieldSetSmall(small.x, 5);
    // Not every x has a point, so x is counted up from 5 within the small field until PointSolveY
    // finds a y.
    while (PointSolveY(small, 0) == 0) {
        FieldSetSmall(small.x, static_cast<uint16_t>(small.x.word[1] + 1));
    }
    // The sum lies on the curve and has a part of large order, so it is neither a small point nor
    // in the subgroup. A check for small order alone would let it through.
    CurvePoint mixed = BasePoint;
    PointAdd(mixed, small);
    for (const CurvePoint& message_point : {small, Unpacked(Num({1})), mixed}) {
        BigNumber shared = Num({9});
        lib::DecodeSecret(d, Packed(message_point), shared);
        EXPECT_EQ(NumCount(shared), 0) << message_point;
    }
}

// Once the tables exist, every operation works on the caller's stack only,
// so threads running at once get what each would get alone.
TEST_F(PublicKey, ThreadsShareNothingButTheTables) {
    constexpr int kThreads = 8;
    struct Job {
        BigNumber d, k, m, q, shared;
        NumberPair pair;
        int verified;
        BigNumber recovered;
    };
    std::mt19937_64 random(28);
    // The vector gets its full size before a thread starts, so the references the threads hold
    // stay valid. Its elements start zeroed, as the pair in Signed does, which the memcmp below
    // needs.
    std::vector<Job> jobs(kThreads);
    for (Job& job : jobs) {
        job.d = RandomScalar(random);
        job.k = RandomScalar(random);
        job.m = RandomNumBits(random, 32);
    }
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        // Each thread writes only to its own job. The random numbers were drawn beforehand,
        // because the generator is not shared between threads.
        threads.emplace_back([&job] {
            lib::MakePublicKey(job.q, job.d);
            lib::SignValue(job.d, job.k, job.m, job.pair);
            job.verified = lib::VerifySignature(job.q, job.m, job.pair);
            lib::RecoverValue(job.q, job.recovered, job.pair);
            job.shared = job.k;
            BigNumber message;
            lib::EncodeSecret(job.q, message, job.shared);
        });
    }
    // All threads must have ended before their results are read and computed again, one at a time.
    for (std::thread& thread : threads) thread.join();
    for (const Job& job : jobs) {
        EXPECT_EQ(job.q, PublicKeyOf(job.d));
        const NumberPair alone = Signed(job.d, job.k, job.m);
        EXPECT_EQ(0, std::memcmp(&job.pair, &alone, sizeof alone));
        EXPECT_EQ(job.verified, 1);
        EXPECT_EQ(job.recovered, job.m);
        BigNumber shared = job.k, message;
        lib::EncodeSecret(job.q, message, shared);
        EXPECT_EQ(job.shared, shared);
    }
}

// The key and the pair are made while the tables still exist, so that good input meets a library
// without tables. Each output starts non-zero and must be zeroed, and verification must answer 0.
TEST_F(PublicKey, NothingIsComputedWithoutTheTables) {
    std::mt19937_64 random(26);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    const BigNumber m = Num({77});
    const NumberPair pair = Signed(d, RandomScalar(random), m);
    lib::PublicKeyQuit();
    BigNumber out = Num({9});
    lib::MakePublicKey(out, d);
    EXPECT_TRUE(AllZero(&out, sizeof out));
    BigNumber message = Num({9});
    BigNumber third = d;
    lib::EncodeSecret(q, message, third);
    EXPECT_TRUE(AllZero(&message, sizeof message) && AllZero(&third, sizeof third));
    out = Num({9});
    lib::DecodeSecret(d, q, out);
    EXPECT_TRUE(AllZero(&out, sizeof out));
    NumberPair signed_pair = pair;
    lib::SignValue(d, d, m, signed_pair);
    EXPECT_TRUE(AllZero(&signed_pair, sizeof signed_pair));
    EXPECT_EQ(lib::VerifySignature(q, m, pair), 0);
    out = Num({9});
    lib::RecoverValue(q, out, pair);
    EXPECT_TRUE(AllZero(&out, sizeof out));
    // The tables belong to the whole suite, so they are built again for tests that may follow. The
    // same pair then verifies, which shows that only the missing tables made it fail.
    ASSERT_EQ(lib::PublicKeyInit(), 0);
    EXPECT_EQ(lib::VerifySignature(q, m, pair), 1);
}

}  // namespace
}  // namespace vorncrypt::reference
