// Numbers as callers hand them over. Every public-key operation reads its
// inputs into normalised stack copies first, so nothing it does later can
// read past a record or loop on a zero top word, and outputs may share
// storage with inputs.
#ifndef VORNCRYPT_PK_BOUNDARY_H
#define VORNCRYPT_PK_BOUNDARY_H

#include "vorncrypt.h"

namespace vorncrypt {

// Copies `from` without its zero top words. False, with `copy` cleared, when
// the count word is above 18 (the value would lie past the record) or the
// number needs more than 16 words (2^256 or more).
bool ReadCallerNumber(BigNumber& copy, const BigNumber& from);

}  // namespace vorncrypt

#endif
