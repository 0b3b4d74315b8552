// DoCRCData and its twin as a host calls them, through the loaded library
// (the DLL under wine too), held to the bit-serial definition.
#include <string>

#include "loaded_library.h"
#include "reference.h"

namespace {

class ExportedCrc : public LoadedLibrary, public ::testing::WithParamInterface<const char*> {
protected:
    CrcEngine Exported() const {
        const auto f = Get<decltype(&DoCRCData)>(GetParam());
        EXPECT_NE(f, nullptr) << GetParam();
        return [f](uint32_t crc, const unsigned char* data, size_t length) {
            f(data, &crc, static_cast<int32_t>(length));
            return crc;
        };
    }
};

TEST_P(ExportedCrc, MatchesTheDefinitionAtEveryLengthAndAlignment) {
    EXPECT_TRUE(MatchesAtEveryLengthAndAlignment(Exported(), 2100, 11));
}

TEST_P(ExportedCrc, MatchesTheDefinitionFromRandomStarts) {
    EXPECT_TRUE(MatchesFromRandomStarts(Exported(), 1 << 18, 100, 12));
}

INSTANTIATE_TEST_SUITE_P(Library, ExportedCrc,
                         ::testing::Values("DoCRCData", "VornCrypt_DoCRCData"));

}  // namespace
