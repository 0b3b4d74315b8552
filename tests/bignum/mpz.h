// GMP integers for the differential tests, made from and compared with
// the library's fixed-size integers.
#ifndef VORNCRYPT_TESTS_BIGNUM_MPZ_H
#define VORNCRYPT_TESTS_BIGNUM_MPZ_H

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bignum/uint256.h"

namespace vorncrypt {

// Owns one mpz_t. The other constructors delegate to the default one, so the value is initialised
// before it is set and the destructor clears it exactly once.
class Mpz {
public:
    Mpz() { mpz_init(value_); }
    explicit Mpz(const Uint256& a) : Mpz() {
        // The -1 means least significant limb first; the zeros mean host byte order and no unused
        // bits.
        mpz_import(value_, kUint256Limbs, -1, sizeof(uint32_t), 0, 0, a.limb);
    }
    explicit Mpz(long value) : Mpz() { mpz_set_si(value_, value); }
    explicit Mpz(const char* hex) : Mpz() { mpz_set_str(value_, hex, 16); }
    Mpz(const Mpz& other) : Mpz() { mpz_set(value_, other.value_); }
    Mpz& operator=(const Mpz& other) {
        mpz_set(value_, other.value_);
        return *this;
    }
    ~Mpz() { mpz_clear(value_); }

    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

    // The value, which must lie in 0 .. 2^256 - 1.
    Uint256 ToUint256() const {
        // mpz_export writes only the words the value needs, and none for zero, so the upper limbs
        // must be zero beforehand.
        Uint256 a{};
        // A wider value would make mpz_export write past the limbs; here the test is marked failed
        // and goes on with 0.
        if (mpz_sgn(value_) < 0 || mpz_sizeinbase(value_, 2) > 256) {
            ADD_FAILURE() << Hex() << " is not a 256-bit number";
            return a;
        }
        mpz_export(a.limb, nullptr, -1, sizeof(uint32_t), 0, 0, value_);
        return a;
    }
    std::string Hex() const {
        // Given a null buffer, GMP allocates the string itself, by default with malloc, and the
        // caller has to free it.
        char* text = mpz_get_str(nullptr, 16, value_);
        std::string hex(text);
        free(text);
        return hex;
    }

private:
    mpz_t value_;
};

// Returning an AssertionResult lets EXPECT_TRUE and ASSERT_TRUE print both numbers in hex.
inline ::testing::AssertionResult SameNumber(const Uint256& actual, const Mpz& expected) {
    const Mpz value(actual);
    if (mpz_cmp(value.get(), expected.get()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value.Hex() << " but expected " << expected.Hex();
}

}  // namespace vorncrypt

#endif
