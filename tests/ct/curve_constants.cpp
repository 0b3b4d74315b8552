/*
 * Copies the order word for word, but regroups the base point's 15-bit coefficients into 16-bit
 * words.
 */
#include "curve_constants.h"

#include "curve/domain_parameters.h"

void CurveOrderWords(uint16_t words[16]) {
    for (int i = 0; i < 16; ++i) words[i] = vorncrypt::kBaseOrder[i];
}

void CurveBaseXWords(uint16_t words[16]) {
    // The loop below only ORs bits in.
    for (int i = 0; i < 16; ++i) words[i] = 0;
    for (int j = 0; j < 17; ++j) {
        for (int b = 0; b < 15; ++b) {
            // Runs to 254, so the top bit of words[15] stays 0; j = 1, b = 1 gives bit 16, the
            // lowest of words[1].
            const int bit = 15 * j + b;
            const int set = (vorncrypt::kBasePointX[j] >> b) & 1;
            words[bit / 16] = static_cast<uint16_t>(words[bit / 16] | set << (bit % 16));
        }
    }
}
