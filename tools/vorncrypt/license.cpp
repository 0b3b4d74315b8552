#include "license.h"

#include <algorithm>
#include <array>
#include <string>

#include "sha256.h"

namespace {

// A license value is 240 bits, 30 bytes most significant first: 14 of
// version and fields, then 16 of digest.
constexpr size_t kValueBytes = 30;
constexpr size_t kHeadBytes = 14;
constexpr size_t kDigestBytes = kValueBytes - kHeadBytes;
using ValueBytes = std::array<uint8_t, kValueBytes>;

// Keeps this digest apart from every other SHA-256 of a name.
constexpr char kDomain[] = "VornCrypt license";  // and its terminator

void PutBigEndian(uint8_t* bytes, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    }
}

uint32_t GetBigEndian(const uint8_t* bytes, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

void WriteHead(const License& license, uint8_t version, uint8_t* head) {
    head[0] = version;
    PutBigEndian(head + 1, license.product, 2);
    head[3] = license.edition;
    PutBigEndian(head + 4, license.features, 2);
    PutBigEndian(head + 6, license.expiry, 2);
    PutBigEndian(head + 8, license.seats, 2);
    PutBigEndian(head + 10, license.serial, 4);
}

License ReadHead(const uint8_t* head) {
    License license;
    license.product = static_cast<uint16_t>(GetBigEndian(head + 1, 2));
    license.edition = head[3];
    license.features = static_cast<uint16_t>(GetBigEndian(head + 4, 2));
    license.expiry = static_cast<uint16_t>(GetBigEndian(head + 6, 2));
    license.seats = static_cast<uint16_t>(GetBigEndian(head + 8, 2));
    license.serial = GetBigEndian(head + 10, 4);
    return license;
}

bool Digest(const uint8_t* head, std::string_view cooked_name, uint8_t* digest) {
    std::string message(kDomain, sizeof kDomain);
    message.append(reinterpret_cast<const char*>(head), kHeadBytes);
    message.append(cooked_name);
    Sha256Digest full;
    if (!Sha256(message, full)) return false;
    std::copy(full.begin(), full.begin() + kDigestBytes, digest);
    return true;
}

// Words hold 16 bits each, least significant first; bytes run the other
// way.
BigNumber FromBytes(const ValueBytes& bytes) {
    BigNumber number{};
    for (size_t w = 0; w < kValueBytes / 2; ++w) {
        number.word[1 + w] = static_cast<uint16_t>(bytes[kValueBytes - 2 - 2 * w] << 8 |
                                                   bytes[kValueBytes - 1 - 2 * w]);
    }
    int count = kValueBytes / 2;
    while (count > 0 && number.word[count] == 0) --count;
    number.word[0] = static_cast<uint16_t>(count);
    return number;
}

// False for a value of more than 240 bits.
bool ToBytes(const BigNumber& number, ValueBytes& bytes) {
    if (number.word[0] > kValueBytes / 2) return false;
    bytes.fill(0);
    for (size_t w = 0; w < number.word[0]; ++w) {
        bytes[kValueBytes - 2 - 2 * w] = static_cast<uint8_t>(number.word[1 + w] >> 8);
        bytes[kValueBytes - 1 - 2 * w] = static_cast<uint8_t>(number.word[1 + w]);
    }
    return true;
}

}  // namespace

bool LicenseValue(const License& license, std::string_view cooked_name, BigNumber& value) {
    ValueBytes bytes{};
    WriteHead(license, kLicenseVersion, bytes.data());
    if (!Digest(bytes.data(), cooked_name, bytes.data() + kHeadBytes)) return false;
    value = FromBytes(bytes);
    return true;
}

ReadValue ReadLicenseValue(const BigNumber& value, std::string_view cooked_name) {
    ReadValue read;
    if (value.word[0] <= 2) {
        read.kind = ValueKind::kPlain;
        return read;
    }
    ValueBytes bytes;
    if (!ToBytes(value, bytes) || bytes[0] == 0) return read;
    // Every version keeps the digest where it is, so the digest is
    // checked first: only a genuine license is said to be of another
    // version, not a key for another name or a pair made up.
    std::array<uint8_t, kDigestBytes> digest;
    if (!Digest(bytes.data(), cooked_name, digest.data()) ||
        !std::equal(digest.begin(), digest.end(), bytes.begin() + kHeadBytes)) {
        read.kind = ValueKind::kWrongDigest;
        return read;
    }
    read.version = bytes[0];
    read.kind = read.version == kLicenseVersion ? ValueKind::kLicense : ValueKind::kUnknownVersion;
    if (read.kind == ValueKind::kLicense) read.license = ReadHead(bytes.data());
    return read;
}
