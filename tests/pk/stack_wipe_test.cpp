// What the operations on secrets leave behind on the stack. Each test paints
// the stack below it, calls an operation, and searches what the call left
// for its secrets and what derives from them, in the library's own forms:
// scalars as 32-bit limbs, field elements in the trinomial basis (canonical
// or with bit 255 set) and their 128-bit halves, as the carry-less engine
// keeps them in registers and spills them.
//
// Searching finds only the forms it is told of, so each operation also
// runs with two different secrets on the same painted stack: wherever the
// two leftovers differ, both must hold a copy of the call's public outputs
// in a form named here. Anything else that differs depends on the secrets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bignum/modular.h"
#include "bignum/uint256.h"
#include "curve/order.h"
#include "field/element.h"
#include "pk/pk.h"
#include "reference/pk.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt {
namespace {

// More than the deepest call below the operations ever uses.
constexpr size_t kDepth = 64 * 1024;
constexpr unsigned char kPaint = 0xA5;

// The empty asm statements make the compiler assume that the area is read
// after it is painted, and written before it is copied.
__attribute__((noinline)) void PaintStack() {
    unsigned char area[kDepth];
    std::memset(area, kPaint, kDepth);
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

// Copies what lies on the stack where PaintStack painted: the frame of this
// function sits where that one sat.
__attribute__((noinline)) std::vector<unsigned char> StackLeftBehind() {
    unsigned char area[kDepth];
    __asm__ __volatile__("" : : "r"(area) : "memory");
    return std::vector<unsigned char>(area, area + kDepth);
}

struct Secret {
    std::string name;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(p, p + size);
}

// A scalar as limbs, whole and in halves.
void AddScalar(std::vector<Secret>& secrets, const std::string& name, const Uint256& value) {
    secrets.push_back({name, Bytes(&value, sizeof value)});
    secrets.push_back({name + " (low half)", Bytes(&value, 16)});
    secrets.push_back({name + " (high half)", Bytes(value.limb + 4, 16)});
}

// A field element in both forms, whole and in halves.
void AddElement(std::vector<Secret>& secrets, const std::string& name, const FieldElement& x) {
    FieldElement redundant = FieldCanonical(x);
    redundant.w[3] |= uint64_t{1} << 63;
    redundant.w[0] ^= (uint64_t{1} << kFieldMiddleTerm) | 1;
    for (const FieldElement& form : {FieldCanonical(x), redundant}) {
        secrets.push_back({name, Bytes(&form, sizeof form)});
        secrets.push_back({name + " (low half)", Bytes(form.w, 16)});
        secrets.push_back({name + " (high half)", Bytes(form.w + 2, 16)});
    }
}

Uint256 ValueOf(const BigNumber& n) { return Uint256FromWords(n.word + 1, n.word[0]); }

// The scalar k in the forms the engines work with: itself, mod n, and the
// ladder's k + n or k + 2n.
void AddScalarForms(std::vector<Secret>& secrets, const std::string& name, const BigNumber& k) {
    Uint256 reduced;
    ModReduce(reduced, ValueOf(k), kOrder);
    AddScalar(secrets, name, reduced);
    Uint256 plus_n, plus_2n;
    Uint256Add(plus_n, reduced, kOrder.m);
    Uint256Add(plus_2n, plus_n, kOrder.m);
    AddScalar(secrets, name + " + n", plus_n);
    AddScalar(secrets, name + " + 2n", plus_2n);
}

// The shared value of the transport as the field element it came from.
void AddSharedValue(std::vector<Secret>& secrets, const BigNumber& shared) {
    AddElement(secrets, "shared value", FieldFromTower(ValueOf(shared)));
    AddScalar(secrets, "shared value as a number", ValueOf(shared));
}

::testing::AssertionResult NoneLeftBehind(const std::vector<Secret>& secrets,
                                          const std::vector<unsigned char>& stack) {
    std::string found;
    for (const Secret& secret : secrets) {
        const auto at =
            std::search(stack.begin(), stack.end(), secret.bytes.begin(), secret.bytes.end());
        if (at != stack.end()) {
            found += "\n  " + secret.name + " at " + std::to_string(kDepth - (at - stack.begin())) +
                     " bytes below the caller";
        }
    }
    if (found.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left on the stack:" << found;
}

BigNumber Hex(const char* hex) {
    BigNumber n{};
    const size_t length = std::strlen(hex);
    for (size_t i = 0; i < length; ++i) {
        const size_t place = length - 1 - i;
        const char c = hex[i];
        const unsigned digit = c <= '9' ? c - '0' : c - 'a' + 10;
        n.word[1 + place / 4] |= static_cast<uint16_t>(digit << (4 * (place % 4)));
    }
    n.word[0] = static_cast<uint16_t>((length + 3) / 4);
    return n;
}

class StackWipe : public WithFieldTables {
protected:
    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        ASSERT_EQ(PublicKeyInit(), 0);
    }
    static void TearDownTestSuite() { PublicKeyQuit(); }

    const BigNumber d = Hex("bd5c0e1f7a2d94c36e81f0a5b7c29d4e13f6a8b0c7d5e2f4a9b1c3d5e7f9");
    const BigNumber k = Hex("8e3f1a6c9b2d7e4f0a5c8b1d6e3f9a2c7b4d0e5f8a1c6b3d9e2f7a4c0b5d");
    const BigNumber e = Hex("4a7c2e9f1b6d3a8c5e0f7b2d9a4c1e6f3b8d5a0c7e2f9b4d1a6c3e8f5b");
};

TEST_F(StackWipe, MakePublicKey) {
    std::vector<Secret> secrets;
    AddScalarForms(secrets, "d", d);
    BigNumber public_key;
    PaintStack();
    MakePublicKey(public_key, d);
    EXPECT_TRUE(NoneLeftBehind(secrets, StackLeftBehind()));
}

TEST_F(StackWipe, Sign) {
    std::vector<Secret> secrets;
    AddScalarForms(secrets, "d", d);
    AddScalarForms(secrets, "k", k);
    const BigNumber m = Hex("3d2c613f");
    NumberPair pair;
    PaintStack();
    SignValue(d, k, m, pair);
    EXPECT_TRUE(NoneLeftBehind(secrets, StackLeftBehind()));
}

TEST_F(StackWipe, SecretTransport) {
    BigNumber public_key;
    MakePublicKey(public_key, d);
    BigNumber message, shared = e;
    reference::EncodeSecret(public_key, message, shared);
    std::vector<Secret> secrets;
    AddScalarForms(secrets, "e", e);
    AddScalarForms(secrets, "d", d);
    AddSharedValue(secrets, shared);

    BigNumber sent = e;
    BigNumber sent_message;
    PaintStack();
    EncodeSecret(public_key, sent_message, sent);
    EXPECT_TRUE(NoneLeftBehind(secrets, StackLeftBehind())) << "EncodeSecret";
    ASSERT_EQ(sent, shared);

    BigNumber received;
    PaintStack();
    DecodeSecret(d, message, received);
    EXPECT_TRUE(NoneLeftBehind(secrets, StackLeftBehind())) << "DecodeSecret";
    ASSERT_EQ(received, shared);
}

// The public outputs of one call, in the forms the library keeps them in.
struct Leftover {
    std::vector<unsigned char> stack;
    std::vector<Secret> outputs;
};

// A record whole, and its value as 256-bit limbs whole and in halves.
void AddNumber(std::vector<Secret>& outputs, const std::string& name, const BigNumber& n) {
    outputs.push_back({name, Bytes(&n, sizeof n)});
    AddScalar(outputs, name + " as a number", ValueOf(n));
}

// A packed point and the affine point it stands for.
void AddPackedPoint(std::vector<Secret>& outputs, const std::string& name,
                    const BigNumber& packed) {
    AddNumber(outputs, name, packed);
    const Uint256 value = ValueOf(packed);
    Uint256 x{};
    for (int i = 0; i < kUint256Limbs; ++i) {
        const uint32_t above = i + 1 < kUint256Limbs ? value.limb[i + 1] << 31 : 0;
        x.limb[i] = value.limb[i] >> 1 | above;
    }
    AddElement(outputs, name + "'s x", FieldFromTower(x));
}

// Which bytes of the stack lie inside a copy of one of the outputs.
std::vector<bool> InOutputs(const Leftover& run) {
    std::vector<bool> covered(kDepth, false);
    for (const Secret& output : run.outputs) {
        auto at = run.stack.begin();
        while ((at = std::search(at, run.stack.end(), output.bytes.begin(), output.bytes.end())) !=
               run.stack.end()) {
            const size_t start = at - run.stack.begin();
            std::fill_n(covered.begin() + start, output.bytes.size(), true);
            ++at;
        }
    }
    return covered;
}

// Every byte in which the two leftovers differ lies in an output's copy in
// both. The number of those that do is recorded, for the log.
::testing::AssertionResult DifferOnlyInOutputs(const Leftover& a, const Leftover& b) {
    const std::vector<bool> in_a = InOutputs(a), in_b = InOutputs(b);
    size_t in_outputs = 0, elsewhere = 0;
    std::string first;
    for (size_t i = 0; i < kDepth; ++i) {
        if (a.stack[i] == b.stack[i]) continue;
        if (in_a[i] && in_b[i]) {
            ++in_outputs;
            continue;
        }
        if (elsewhere++ < 8) first += " " + std::to_string(kDepth - i);
    }
    ::testing::Test::RecordProperty("differing_bytes_in_outputs", static_cast<int>(in_outputs));
    if (elsewhere == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << elsewhere << " bytes differ outside the outputs, the first at" << first
           << " bytes below the caller (" << in_outputs << " differ inside them)";
}

unsigned char kept_stack[kDepth];

// Paints the stack below the caller, or keeps what lies there in
// kept_stack. One function does both, so that the area it keeps is exactly
// the area it painted, byte for byte, whatever frame the compiler gives it.
__attribute__((noinline)) void PaintOrKeepStack(bool keep) {
    unsigned char area[kDepth];
    __asm__ __volatile__("" : : "r"(area) : "memory");
    if (keep) {
        std::memcpy(kept_stack, area, kDepth);
    } else {
        std::memset(area, kPaint, kDepth);
    }
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

// Holds the values in registers here, as far as the compiler knows.
__attribute__((always_inline)) inline void InRegisters(uintptr_t (&v)[12]) {
    __asm__ __volatile__("" : "+r"(v[0]), "+r"(v[1]), "+r"(v[2]));
    __asm__ __volatile__("" : "+r"(v[3]), "+r"(v[4]), "+r"(v[5]));
    __asm__ __volatile__("" : "+r"(v[6]), "+r"(v[7]), "+r"(v[8]));
    __asm__ __volatile__("" : "+r"(v[9]), "+r"(v[10]), "+r"(v[11]));
}

// Runs call on a painted stack and keeps what it left in kept_stack.
// The registers a function must preserve for its caller are saved on the
// stack by the call's callees, so what the test's own code last held in
// them would differ between two calls: pointers to different records, the
// text of an output's name. So the call is made with the same constants in
// all of them: twelve values live across it take them all (ten on the
// processors with the most), and what the compiler cannot fit it spills
// into this frame, above the painted area. Its caller is called alike for
// both calls, from a frame of the same depth, so the one pointer it keeps,
// the call's, is the same too.
template <class Call>
__attribute__((noinline)) void LeftBehind(const Call& call) {
    uintptr_t v[12];
    for (int i = 0; i < 12; ++i) v[i] = uintptr_t{0x5A5A5A00} + i;
    InRegisters(v);
    PaintOrKeepStack(false);
    call();
    PaintOrKeepStack(true);
    InRegisters(v);
}

class SecretsCompared : public StackWipe {
protected:
    // Same counts as d, k and e, so that only the values differ.
    const BigNumber d2 = Hex("a41c7e93b25f08d6e1a3c97f54b20e8d6c1f3a95b7e20d4c8a6f1e3b5d7c");
    const BigNumber k2 = Hex("f17b3e9a2c5d80e6b4f1a7c3d92e5b08a6c4f1d3e7b9a25c0e8f4a6d1b3e");
    const BigNumber e2 = Hex("6c1e9b4f2a7d3c8e0b5f1a6d9c2e7b4a8f3d0c5e1b9a6f2d7c4e8b3a1f");

    // Unoptimised, the operations keep unnamed temporaries in their own
    // frames, above the stack they wipe; the comparison holds the library
    // as it is built for use.
    void SetUp() override {
#ifndef __OPTIMIZE__
        GTEST_SKIP() << "an unoptimised build";
#endif
    }
};

TEST_F(SecretsCompared, MakePublicKey) {
    BigNumber private_key, public_key;
    auto run = [&](const BigNumber& secret) __attribute__((noinline)) {
        private_key = secret;
        LeftBehind([&] { MakePublicKey(public_key, private_key); });
        Leftover left{Bytes(kept_stack, kDepth), {}};
        AddPackedPoint(left.outputs, "the public key", public_key);
        return left;
    };
    const Leftover a = run(d);
    EXPECT_TRUE(DifferOnlyInOutputs(a, run(d2)));
}

TEST_F(SecretsCompared, Sign) {
    const BigNumber m = Hex("3d2c613f");
    BigNumber private_key, one_time;
    NumberPair pair;
    auto run = [&](const BigNumber& secret, const BigNumber& once) __attribute__((noinline)) {
        private_key = secret;
        one_time = once;
        pair = NumberPair{};  // Sign keeps a copy of what the pair held
        LeftBehind([&] { SignValue(private_key, one_time, m, pair); });
        Leftover left{Bytes(kept_stack, kDepth), {}};
        left.outputs.push_back({"the pair", Bytes(&pair, sizeof pair)});
        AddNumber(left.outputs, "r", pair.first);
        AddNumber(left.outputs, "s", pair.second);
        return left;
    };
    const Leftover a = run(d, k);
    EXPECT_TRUE(DifferOnlyInOutputs(a, run(d2, k2)));
}

TEST_F(SecretsCompared, EncodeSecret) {
    BigNumber public_key;
    MakePublicKey(public_key, d);
    BigNumber message, one_time;
    auto run = [&](const BigNumber& once) __attribute__((noinline)) {
        one_time = once;
        LeftBehind([&] { EncodeSecret(public_key, message, one_time); });
        Leftover left{Bytes(kept_stack, kDepth), {}};
        AddPackedPoint(left.outputs, "the message", message);
        return left;
    };
    const Leftover a = run(e);
    EXPECT_TRUE(DifferOnlyInOutputs(a, run(e2)));
}

// The shared value is as secret as the key: nothing may differ.
TEST_F(SecretsCompared, DecodeSecret) {
    BigNumber public_key, message, one_time = e;
    MakePublicKey(public_key, d);
    EncodeSecret(public_key, message, one_time);
    BigNumber private_key, shared;
    auto run = [&](const BigNumber& secret) __attribute__((noinline)) {
        private_key = secret;
        LeftBehind([&] { DecodeSecret(private_key, message, shared); });
        return Leftover{Bytes(kept_stack, kDepth), {}};
    };
    const Leftover a = run(d);
    EXPECT_TRUE(DifferOnlyInOutputs(a, run(d2)));
}

}  // namespace
}  // namespace vorncrypt
