// What a host sees of the library: exactly the documented names, each at
// its documented ordinal, each resolving to code.
#include <map>
#include <string>

#include "exported_names.h"
#include "loaded_library.h"

namespace {

// Ordinals follow the ascending byte order of the names.
const std::map<std::string, unsigned> kExports = {
    {"AssembleKeys", 1},
    {"CalcUserCRC", 2},
    {"CookKey", 3},
    {"CookText", 4},
    {"DoCRC16", 5},
    {"DoCRC32", 6},
    {"DoCRC8", 7},
    {"DoCRCData", 8},
    {"DoCRCString", 9},
    {"VornCrypt_CalcUserCRC", 10},
    {"VornCrypt_Clear", 11},
    {"VornCrypt_CookText", 12},
    {"VornCrypt_DecodePublic", 13},
    {"VornCrypt_DecodeSecret", 14},
    {"VornCrypt_DoCRC16", 15},
    {"VornCrypt_DoCRC32", 16},
    {"VornCrypt_DoCRC8", 17},
    {"VornCrypt_DoCRCData", 18},
    {"VornCrypt_DoCRCString", 19},
    {"VornCrypt_EncodePublic", 20},
    {"VornCrypt_EncodeSecret", 21},
    {"VornCrypt_Init", 22},
    {"VornCrypt_MakePublicKey", 23},
    {"VornCrypt_PairBegin", 24},
    {"VornCrypt_PairEnd", 25},
    {"VornCrypt_Quit", 26},
    {"VornCrypt_Sign", 27},
    {"VornCrypt_Verify", 28},
};

using ExportTable = LoadedLibrary;

// Comparing whole maps catches a missing name and an extra one alike, and on Windows a wrong
// ordinal too.
TEST_F(ExportTable, ExportsExactlyTheDocumentedNames) {
    std::map<std::string, unsigned> found = ExportedNames(handle_, VORNCRYPT_LIBRARY_PATH);
#if defined(_WIN32)
    EXPECT_EQ(found, kExports);
#else
    // ExportedNames gives 0 for each name on ELF, so the documented ordinals are replaced by 0 and
    // only the names count.
    std::map<std::string, unsigned> expected;
    for (const auto& entry : kExports) expected[entry.first] = 0;
    EXPECT_EQ(found, expected);
#endif
}

// Goes through the loader's own lookup, where the test above reads the export records directly. A
// failed expectation does not end the loop, so one run reports every name that fails.
TEST_F(ExportTable, EveryNameResolves) {
    for (const auto& [name, ordinal] : kExports) {
        HostFunction by_name = HostSymbol(handle_, name.c_str());
        EXPECT_NE(by_name, nullptr) << name;
#if defined(_WIN32)
        // Both lookups must lead to the same address, so a host that binds by ordinal reaches the
        // same function as one that binds by name.
        EXPECT_EQ(HostSymbolByOrdinal(handle_, ordinal), by_name) << name << " @" << ordinal;
#else
        (void)ordinal;
#endif
    }
}

}  // namespace
