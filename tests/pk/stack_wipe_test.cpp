// What the operations on secrets leave behind on the stack. Each test paints
// the stack below it, calls an operation, and searches what the call left
// for its secrets and what derives from them, in the library's own forms:
// scalars as 32-bit limbs, field elements in the trinomial basis (canonical
// or with bit 255 set) and their 128-bit halves, as the carry-less engine
// keeps them in registers and spills them.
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
#include "support/field_tables.h"
#include "support/records.h"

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

}  // namespace
}  // namespace vorncrypt
