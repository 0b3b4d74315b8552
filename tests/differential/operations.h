// The public-key operations of the library's layer and of the reference
// behind one table, and the records a call may write, so that one piece of
// code runs both on the same inputs and compares every word they leave.
#ifndef VORNCRYPT_TESTS_DIFFERENTIAL_OPERATIONS_H
#define VORNCRYPT_TESTS_DIFFERENTIAL_OPERATIONS_H

#include <ostream>
#include <string>

#include "vorncrypt.h"

namespace vorncrypt::differential {

struct PublicKeyOperations {
    const char* name;
    void (*make_public_key)(BigNumber& public_key, const BigNumber& private_key);
    void (*encode_secret)(const BigNumber& public_key, BigNumber& message,
                          BigNumber& one_time_in_shared_out);
    void (*decode_secret)(const BigNumber& private_key, const BigNumber& message,
                          BigNumber& shared);
    void (*sign)(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
                 NumberPair& pair);
    int (*verify)(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair);
    void (*recover)(const BigNumber& public_key, BigNumber& value, const NumberPair& pair);
};

// The library's layer, which needs PublicKeyInit first, and the reference,
// which needs reference::BuildFieldTables.
extern const PublicKeyOperations kLibrary;
extern const PublicKeyOperations kReference;

// Everything one call may write. A call starts from the same records on
// both sides and writes into them; an input that lives in them too makes an
// output alias it.
struct Records {
    BigNumber number[3];
    NumberPair pair;
    int result;
};

// Every word of every record, and the result.
bool operator==(const Records& a, const Records& b);
inline bool operator!=(const Records& a, const Records& b) { return !(a == b); }
std::string AllWords(const Records& records);
// For GoogleTest's messages.
void PrintTo(const Records& records, std::ostream* out);

// Records whose every word is a pattern no operation writes, so that a word
// left unwritten shows.
Records Unwritten();

struct BothSides {
    Records library;
    Records reference;
};

// call(operations, records) once with each table, from copies of start;
// the library's side may be another way into it.
template <class Call>
BothSides RunBoth(const Records& start, Call call, const PublicKeyOperations& library = kLibrary) {
    BothSides both{start, start};
    call(library, both.library);
    call(kReference, both.reference);
    return both;
}

}  // namespace vorncrypt::differential

#endif
