// Both engines, and DoCRCData that picks between them, held to the
// bit-serial definition.
#include "crc/engines.h"

#include <gtest/gtest.h>
#ifdef VORNCRYPT_HAVE_CLMUL
#include <cpuid.h>
#endif

#include <algorithm>
#include <string>

#include "crc/crc.h"
#include "reference.h"

namespace {

using namespace vorncrypt;

struct NamedEngine {
    const char* name;
    CrcEngine run;
    bool needs_folding;
};

void PrintTo(const NamedEngine& engine, std::ostream* out) { *out << engine.name; }

const NamedEngine kEngines[] = {
    {"Slicing", CrcBySlicing, false},
#ifdef VORNCRYPT_CRC_FOLDING
    {"Folding", CrcByFolding, true},
#endif
    {"DoCRCData",
     [](uint32_t crc, const unsigned char* data, size_t length) {
         DoCRCData(data, &crc, static_cast<int32_t>(length));
         return crc;
     },
     false},
};

class Engine : public ::testing::TestWithParam<NamedEngine> {
protected:
    void SetUp() override {
#ifdef VORNCRYPT_CRC_FOLDING
        if (GetParam().needs_folding && !CpuCanFoldCrc())
            GTEST_SKIP() << "no folding instructions here";
#endif
    }
    uint32_t Run(uint32_t start, const unsigned char* data, size_t length) const {
        return GetParam().run(start, data, length);
    }
};

TEST_P(Engine, MatchesTheDefinitionAtEveryLengthAndAlignment) {
    EXPECT_TRUE(MatchesAtEveryLengthAndAlignment(GetParam().run, 4200, 1));
}

TEST_P(Engine, MatchesTheDefinitionFromRandomStarts) {
    EXPECT_TRUE(MatchesFromRandomStarts(GetParam().run, 20000, 2000, 2));
}

// Each input alone in a buffer of its own size, so that a read past either
// end leaves the allocation (and the sanitizers stop the run).
TEST_P(Engine, ReadsOnlyItsOwnBytes) {
    const std::vector<unsigned char> source = RandomBytes(400, 3);
    for (size_t alignment = 0; alignment < 16; ++alignment) {
        for (size_t length = 0; length <= 300; ++length) {
            std::vector<unsigned char> buffer(alignment + length);
            std::copy_n(source.begin(), length, buffer.begin() + alignment);
            EXPECT_EQ(Run(0x5A5A5A5A, buffer.data() + alignment, length),
                      ReferenceCrc(0x5A5A5A5A, source.data(), length))
                << "alignment " << alignment << ", length " << length;
        }
    }
}

std::vector<unsigned char> Pattern(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

// Values of the first, bit-serial library; the longer ones run through
// every stage of the folding engine.
TEST_P(Engine, KnownVectors) {
    const std::string abc = "abc";
    const std::string digits = "123456789";
    struct Case {
        std::vector<unsigned char> data;
        uint32_t start;
        uint32_t crc;
    } const cases[] = {
        {{abc.begin(), abc.end()}, 0xFFFFFFFF, 0xC9D36CC2},
        {{abc.begin(), abc.end()}, 0x12345678, 0x0EF385CD},
        {{digits.begin(), digits.end()}, 0xFFFFFFFF, 0x5DC27803},
        {{digits.begin(), digits.end()}, 0, 0x6E2DCDFC},
        {Pattern(64), 0xFFFFFFFF, 0xC6BBD8B5},
        {Pattern(64), 0, 0x698D1026},
        {Pattern(1000), 0xFFFFFFFF, 0xACA74B2E},
        {Pattern(1000), 0, 0x6AE44B48},
        {Pattern(65536), 0xFFFFFFFF, 0xC04B7B56},
        {Pattern(65536), 0, 0x2195707F},
        {std::vector<unsigned char>(4096, 0x00), 0xFFFFFFFF, 0xC6AD6DB9},
        {std::vector<unsigned char>(4096, 0xFF), 0xFFFFFFFF, 0xAC95AEC9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.start, c.data.data(), c.data.size()), c.crc)
            << c.data.size() << " bytes from 0x" << std::hex << c.start;
    }
}

INSTANTIATE_TEST_SUITE_P(Crc, Engine, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<NamedEngine>& info) {
                             return std::string(info.param.name);
                         });

#ifdef VORNCRYPT_HAVE_CLMUL
// The runtime's record of the processor says what CPUID says, so DoCRCData
// folds wherever it can.
TEST(CrcPath, FoldsExactlyWhenTheProcessorCan) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    ASSERT_TRUE(__get_cpuid(1, &eax, &ebx, &ecx, &edx));
    EXPECT_EQ(CpuCanFoldCrc(), (ecx & bit_PCLMUL) != 0 && (edx & bit_SSE2) != 0);
}
#elif defined(VORNCRYPT_CRC_FOLDING)
// The kernel's record of the processor says what the processor's own
// identification register says (Linux lets processes read it): PMULL is
// there when the register's AES field is 2 or more.
TEST(CrcPath, FoldsExactlyWhenTheProcessorCan) {
    uint64_t isa;
    __asm__("mrs %0, ID_AA64ISAR0_EL1" : "=r"(isa));
    EXPECT_EQ(CpuCanFoldCrc(), ((isa >> 4) & 0xF) >= 2);
}
#endif

}  // namespace
