// The checksum's definition, one bit per step, as the library first
// computed it, and the sweeps that hold a fast engine to it.
#ifndef VORNCRYPT_TESTS_CRC_REFERENCE_H
#define VORNCRYPT_TESTS_CRC_REFERENCE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The register after feeding length bytes to crc.
uint32_t ReferenceCrc(uint32_t crc, const unsigned char* data, size_t length);

std::vector<unsigned char> RandomBytes(size_t count, uint32_t seed);

// An engine under test: the register after feeding length bytes to start.
using CrcEngine = std::function<uint32_t(uint32_t start, const unsigned char* data, size_t length)>;

// For every alignment 0 .. 15 and every length 0 .. max_length, random
// bytes from a random start (one per alignment). Fails with the first case
// that differs from the definition.
::testing::AssertionResult MatchesAtEveryLengthAndAlignment(const CrcEngine& engine,
                                                            size_t max_length, uint32_t seed);

// count cases of random start, alignment 0 .. 15 and length 0 .. max_length,
// each against the definition of its own, taken a byte at a time.
::testing::AssertionResult MatchesFromRandomStarts(const CrcEngine& engine, size_t max_length,
                                                   int count, uint32_t seed);

#endif
