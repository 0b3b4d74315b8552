#include "pk/boundary.h"

#include "bignum/bignum.h"

namespace vorncrypt {

bool ReadCallerNumber(BigNumber& copy, const BigNumber& from) {
    NumClear(copy);
    int count = from.word[0];
    if (count > kNumCapacity) return false;
    while (count > 0 && from.word[count] == 0) --count;
    if (count > kNumBoundaryWords) return false;
    for (int i = 1; i <= count; ++i) copy.word[i] = from.word[i];
    copy.word[0] = static_cast<uint16_t>(count);
    return true;
}

}  // namespace vorncrypt
