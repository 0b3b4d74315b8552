// The portable field arithmetic as the typed tests take it: it runs on
// every processor.
#ifndef VORNCRYPT_TESTS_FIELD_PORTABLE_ARITHMETIC_H
#define VORNCRYPT_TESTS_FIELD_PORTABLE_ARITHMETIC_H

#include "field/portable.h"

namespace vorncrypt {
namespace {

struct Portable {
    using F = PortableField;
    static const char* Missing() { return nullptr; }
};

}  // namespace
}  // namespace vorncrypt

#endif
