/*
 * Adapts the library's pointer-taking public-key exports to functions that take references, and
 * gathers them into two tables of operations. Each wrapper passes its arguments' addresses
 * straight on, so an output that shares a record with an input still shares it inside the export.
 * The tables differ only in which export signs.
 */
#include "exported_operations.h"

#include "vorncrypt.h"

namespace vorncrypt::differential {
namespace {

void MakePublicKey(BigNumber& public_key, const BigNumber& private_key) {
    VornCrypt_MakePublicKey(&public_key, &private_key);
}
void EncodeSecret(const BigNumber& public_key, BigNumber& message, BigNumber& one_time) {
    VornCrypt_EncodeSecret(&public_key, &message, &one_time);
}
void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared) {
    VornCrypt_DecodeSecret(&private_key, &message, &shared);
}
void Sign(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
          NumberPair& pair) {
    VornCrypt_Sign(&private_key, &one_time, &value, &pair);
}
void EncodePublic(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
                  NumberPair& pair) {
    VornCrypt_EncodePublic(&private_key, &one_time, &value, &pair);
}
int Verify(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair) {
    return VornCrypt_Verify(&public_key, &value, &pair);
}
void DecodePublic(const BigNumber& public_key, BigNumber& value, const NumberPair& pair) {
    VornCrypt_DecodePublic(&public_key, &value, &pair);
}

}  // namespace

// Entries are matched by position, so they must keep the member order of PublicKeyOperations. The
// header's extern declaration gives these const tables external linkage.
const PublicKeyOperations kExports = {
    "exports", MakePublicKey, EncodeSecret, DecodeSecret, Sign, Verify, DecodePublic,
};

const PublicKeyOperations kExportsEncodePublic = {
    "exports", MakePublicKey, EncodeSecret, DecodeSecret, EncodePublic, Verify, DecodePublic,
};

}  // namespace vorncrypt::differential
