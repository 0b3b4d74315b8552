#include "crc/fold_constants.h"

#include "crc/crc.h"

namespace vorncrypt {
namespace {

// The low `width` bits of v in reverse order.
constexpr uint64_t Reflect(uint64_t v, int width) {
    uint64_t r = 0;
    for (int i = 0; i < width; ++i) r |= ((v >> i) & 1u) << (width - 1 - i);
    return r;
}

// P in the plain order: bit d is the coefficient of x^d.
constexpr uint64_t kPolynomial = uint64_t{1} << 32 | Reflect(kCrcGenerator, 32);

struct Division {
    uint64_t quotient;   // kept while it fits: exponents below 96
    uint64_t remainder;  // degree below 32
};

// x^e = quotient * P + remainder, by long division one power of x at a time.
constexpr Division DividePowerOfX(int e) {
    Division d{0, 1};
    for (int i = 0; i < e; ++i) {
        d.quotient <<= 1;
        d.remainder <<= 1;
        if (d.remainder >> 32) {
            d.quotient |= 1;
            d.remainder ^= kPolynomial;
        }
    }
    return d;
}

// In the form the folding engine multiplies by (fold_constants.h).
constexpr uint64_t Multiplier(uint64_t polynomial) { return Reflect(polynomial, 33); }

constexpr uint64_t PowerOfX(int e) { return Multiplier(DividePowerOfX(e).remainder); }

constexpr CrcFoldConstants DeriveFoldConstants() {
    CrcFoldConstants k{};
    k.x544 = PowerOfX(512 + 32);
    k.x480 = PowerOfX(512 - 32);
    k.x160 = PowerOfX(128 + 32);
    k.x96 = PowerOfX(128 - 32);
    k.x64 = PowerOfX(64);
    k.barrett_quotient = Multiplier(DividePowerOfX(64).quotient);
    k.generator = Multiplier(kPolynomial);
    return k;
}

}  // namespace

constexpr CrcFoldConstants kCrcFoldConstants = DeriveFoldConstants();

}  // namespace vorncrypt
