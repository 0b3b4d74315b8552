#include "key_file.h"

#include <algorithm>
#include <string_view>

#include "numbers.h"
#include "private_file.h"
#include "secrets.h"
#include "system_random.h"

namespace {

constexpr std::string_view kPrivateLabel = "private ";
constexpr std::string_view kPublicLabel = "public ";
constexpr std::string_view kScryptLabel = "scrypt ";
constexpr std::string_view kSealLabel = "aes-256-gcm ";
constexpr size_t kMostDigits = kHexTextSize - 1;

// Keys as bytes for the cipher: 32, most significant first.
constexpr size_t kKeyBytes = 32;
constexpr size_t kSaltSize = 16;

// Keeps the associated data of a key file apart from any other use of
// the derived key.
constexpr char kDomain[] = "VornCrypt key file";  // and its terminator

// The longest line of the encrypted form, the third: the label, 24 and 96
// digits, a space and CRLF.
constexpr size_t kLongestLine =
    kSealLabel.size() + 2 * kNonceSize + 1 + 2 * (kKeyBytes + kTagSize) + 2;

// The longest file of each form taken, with CRLF; one byte more tells a
// longer file.
constexpr size_t kLongestClearFile =
    kPrivateLabel.size() + kMostDigits + 2 + kPublicLabel.size() + kMostDigits + 2;
constexpr size_t kLongestKeyFile = kPublicLabel.size() + kMostDigits + 2 + kScryptLabel.size() + 2 +
                                   3 * 11 + 2 * kSaltSize + 2 + kLongestLine;

// The lines of a key file, each without its line end (LF or CRLF).
struct Lines {
    std::string_view line[3];
    size_t count = 0;
    bool last_ended = false;
    bool more = false;  // a fourth line
};

Lines SplitLines(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        if (lines.count == 3) {
            lines.more = true;
            break;
        }
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        lines.last_ended = end != std::string_view::npos;
        if (lines.last_ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.line[lines.count++] = line;
        text.remove_prefix(lines.last_ended ? end + 1 : text.size());
    }
    return lines;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Big-endian bytes of a number below 2^256, and back.
void NumberToBytes(const BigNumber& number, uint8_t* bytes) {
    for (size_t w = 0; w < kKeyBytes / 2; ++w) {
        const uint16_t word = w < number.word[0] ? number.word[1 + w] : 0;
        bytes[kKeyBytes - 2 - 2 * w] = static_cast<uint8_t>(word >> 8);
        bytes[kKeyBytes - 1 - 2 * w] = static_cast<uint8_t>(word);
    }
}

void BytesToNumber(const uint8_t* bytes, BigNumber& number) {
    number = BigNumber{};
    int count = 0;
    for (size_t w = 0; w < kKeyBytes / 2; ++w) {
        number.word[1 + w] =
            static_cast<uint16_t>(bytes[kKeyBytes - 2 - 2 * w] << 8 | bytes[kKeyBytes - 1 - 2 * w]);
        if (number.word[1 + w] != 0) count = static_cast<int>(w) + 1;
    }
    number.word[0] = static_cast<uint16_t>(count);
}

std::string HexOf(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Exactly 2 size digits of either case.
bool BytesOfHex(std::string_view text, uint8_t* bytes, size_t size) {
    if (text.size() != 2 * size) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : bytes[i / 2] | digit);
    }
    return true;
}

// A decimal without sign or leading zero, at most max.
bool ParseCount(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= max;
}

// What an encrypted file holds besides the private key.
struct Envelope {
    BigNumber public_key{};
    ScryptCost cost{};
    uint8_t salt[kSaltSize];
    uint8_t nonce[kNonceSize];
    uint8_t sealed[kKeyBytes];
    uint8_t tag[kTagSize];
};

// The domain text, the public key and the scrypt line's values, which
// the tag covers beside the sealed key: a file whose public key or cost
// was changed does not open.
std::string AssociatedData(const Envelope& envelope) {
    std::string data(kDomain, sizeof kDomain);
    uint8_t public_bytes[kKeyBytes];
    NumberToBytes(envelope.public_key, public_bytes);
    data.append(reinterpret_cast<const char*>(public_bytes), kKeyBytes);
    data += static_cast<char>(envelope.cost.log2_n);
    for (const uint32_t value : {envelope.cost.r, envelope.cost.p}) {
        for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift);
    }
    data.append(reinterpret_cast<const char*>(envelope.salt), kSaltSize);
    return data;
}

// A cost that a reader takes: N > 1, and memory within kMostScryptMemory.
bool UsableCost(const ScryptCost& cost) {
    if (cost.log2_n < 1 || cost.log2_n > 30 || cost.r < 1 || cost.p < 1) return false;
    const uint64_t memory = uint64_t{128} * cost.r * ((uint64_t{1} << cost.log2_n) + cost.p);
    return memory <= kMostScryptMemory;
}

std::string ParseEnvelope(const Lines& lines, Envelope& envelope) {
    if (!ParseHex(lines.line[0].substr(kPublicLabel.size()), envelope.public_key)) {
        return "its public key is not a hex number";
    }
    if (lines.count < 3 || !StartsWith(lines.line[1], kScryptLabel) ||
        !StartsWith(lines.line[2], kSealLabel)) {
        return "it is a public-key file or a cut or damaged encrypted one: it holds no private key";
    }
    std::string_view words[4];
    std::string_view scrypt = lines.line[1].substr(kScryptLabel.size());
    for (std::string_view& word : words) {
        const size_t space = scrypt.find(' ');
        word = scrypt.substr(0, space);
        scrypt.remove_prefix(space == std::string_view::npos ? scrypt.size() : space + 1);
    }
    uint64_t log2_n = 0, r = 0, p = 0;
    if (!scrypt.empty() || !ParseCount(words[0], 63, log2_n) ||
        !ParseCount(words[1], UINT32_MAX, r) || !ParseCount(words[2], UINT32_MAX, p) ||
        !BytesOfHex(words[3], envelope.salt, kSaltSize)) {
        return "its scrypt line is not LOG2N R P and a salt of 32 hex digits";
    }
    envelope.cost = {static_cast<unsigned>(log2_n), static_cast<uint32_t>(r),
                     static_cast<uint32_t>(p)};
    if (!UsableCost(envelope.cost)) {
        return "its scrypt cost asks more memory than " + std::to_string(kMostScryptMemory >> 20) +
               " MiB, or is no cost";
    }
    const std::string_view seal = lines.line[2].substr(kSealLabel.size());
    uint8_t sealed_and_tag[kKeyBytes + kTagSize];
    if (seal.size() != 2 * kNonceSize + 1 + 2 * sizeof sealed_and_tag ||
        seal[2 * kNonceSize] != ' ' ||
        !BytesOfHex(seal.substr(0, 2 * kNonceSize), envelope.nonce, kNonceSize) ||
        !BytesOfHex(seal.substr(2 * kNonceSize + 1), sealed_and_tag, sizeof sealed_and_tag)) {
        return "its aes-256-gcm line is not a nonce of 24 hex digits and 96 of the sealed key";
    }
    std::copy(sealed_and_tag, sealed_and_tag + kKeyBytes, envelope.sealed);
    std::copy(sealed_and_tag + kKeyBytes, sealed_and_tag + sizeof sealed_and_tag, envelope.tag);
    return {};
}

// A file as 1.x wrote it: one line of hex and its line end. A line that
// stops without one may have been cut short, which nothing else in such a
// file could show.
std::string ParseFirstForm(const Lines& lines, BigNumber& key) {
    if (lines.count > 1) return "it holds more than one line";
    if (!ParseHex(lines.line[0], key)) return "its line is not a hex number";
    if (!InScalarRange(key)) return "its number is not in 1 .. n-1, the range of private keys";
    if (!lines.last_ended) {
        return "its one line has no line end, so it may have been cut short";
    }
    return {};
}

bool IsPublicKeyOf(const BigNumber& key, const BigNumber& stated) {
    BigNumber derived{};
    VornCrypt_MakePublicKey(&derived, &key);
    return Compare(derived, stated) == 0;
}

// The private key, then the public key that belongs to it: any damage to
// either shows as a public key that is not the private key's.
std::string ParseCheckedForm(const Lines& lines, BigNumber& key) {
    if (lines.count > 2) return "it holds more than two lines";
    if (!ParseHex(lines.line[0].substr(kPrivateLabel.size()), key)) {
        return "its private key is not a hex number";
    }
    if (!InScalarRange(key)) return "its private key is not in 1 .. n-1, the range of private keys";
    if (lines.count < 2 || !StartsWith(lines.line[1], kPublicLabel)) {
        return "it lacks the line of its public key, so it may have been cut short";
    }
    BigNumber stated{};
    if (!ParseHex(lines.line[1].substr(kPublicLabel.size()), stated)) {
        return "its public key is not a hex number";
    }
    if (!IsPublicKeyOf(key, stated)) {
        return "its public key is not that of its private key: the file is damaged";
    }
    return {};
}

// Opens the sealed key with the key derived from the passphrase. Every
// secret it makes on the way (the passphrase, the derived key, the
// opened bytes) is wiped before it returns.
KeyFileResult OpenEnvelope(const Envelope& envelope, const PassphraseSource& source,
                           BigNumber& key) {
    if (!KeyEncryptionAvailable()) {
        return {KeyFileOutcome::kNoEncryption, "it is encrypted", {}};
    }
    KeyFileResult result{KeyFileOutcome::kOk, {}, {}};
    result.encrypted = true;
    Passphrase passphrase;
    uint8_t derived[kDerivedKeySize];
    uint8_t opened[kKeyBytes];
    uint8_t tag[kTagSize];
    std::copy(envelope.tag, envelope.tag + kTagSize, tag);
    const std::string refused = source ? source(passphrase) : "no passphrase was given";
    const std::string associated = AssociatedData(envelope);
    if (!refused.empty()) {
        result.outcome = KeyFileOutcome::kNoPassphrase;
        result.detail = refused;
    } else if (!DeriveKey(passphrase.View(),
                          std::string_view(reinterpret_cast<const char*>(envelope.salt), kSaltSize),
                          envelope.cost, derived)) {
        result.outcome = KeyFileOutcome::kSystemError;
        result.detail =
            "scrypt could not derive its key (it asks " +
            std::to_string((uint64_t{128} * envelope.cost.r << envelope.cost.log2_n) >> 20) +
            " MiB of memory)";
    } else if (!Aes256Gcm(Direction::kOpen, derived, envelope.nonce, associated, envelope.sealed,
                          kKeyBytes, opened, tag)) {
        result.outcome = KeyFileOutcome::kWrongPassphrase;
    } else {
        BytesToNumber(opened, key);
        // The tag covers the public key; this holds unless the vendor's own
        // program sealed another key under it.
        if (!InScalarRange(key) || !IsPublicKeyOf(key, envelope.public_key)) {
            result.outcome = KeyFileOutcome::kWrongForm;
            result.detail = "its sealed key is not that of its public key";
        }
    }
    Wipe(derived, sizeof derived);
    Wipe(opened, sizeof opened);
    if (result.outcome != KeyFileOutcome::kOk) WipeNumber(key);
    return result;
}

// The form of a file's text: the number of lines and their labels.
enum class Form { kFirst, kChecked, kEncrypted };

Form FormOf(const Lines& lines) {
    if (StartsWith(lines.line[0], kPrivateLabel)) return Form::kChecked;
    if (StartsWith(lines.line[0], kPublicLabel)) return Form::kEncrypted;
    return Form::kFirst;
}

std::string CheckSize(std::string_view text, const Lines& lines) {
    const size_t longest = FormOf(lines) == Form::kEncrypted ? kLongestKeyFile : kLongestClearFile;
    if (text.size() > longest) return "it is longer than a key file";
    if (lines.count == 0 || (lines.count == 1 && lines.line[0].empty())) return "it holds no key";
    if (lines.more) return "it holds more than three lines";
    return {};
}

// Empty when the bytes are a key file, read into key; else the reason.
KeyFileResult ParseKeyFile(std::string_view text, const PassphraseSource& source, BigNumber& key) {
    KeyFileResult result{KeyFileOutcome::kOk, {}, {}};
    const Lines lines = SplitLines(text);
    result.detail = CheckSize(text, lines);
    if (result.detail.empty()) {
        switch (FormOf(lines)) {
            case Form::kFirst:
                result.detail = ParseFirstForm(lines, key);
                result.unchecked = true;
                break;
            case Form::kChecked:
                result.detail = ParseCheckedForm(lines, key);
                break;
            case Form::kEncrypted: {
                Envelope envelope;
                result.detail = ParseEnvelope(lines, envelope);
                if (result.detail.empty()) return OpenEnvelope(envelope, source, key);
                result.encrypted = true;
                break;
            }
        }
    }
    if (!result.detail.empty()) result.outcome = KeyFileOutcome::kWrongForm;
    return result;
}

// One line, label and hex, into text at size.
template <size_t kCapacity>
void PutNumberLine(char (&text)[kCapacity], size_t& size, std::string_view label,
                   const BigNumber& number) {
    label.copy(text + size, label.size());
    size += label.size();
    char digits[kHexTextSize];
    const size_t count = FormatHexInto(number, digits);
    std::string_view(digits, count).copy(text + size, count);
    size += count;
    text[size++] = '\n';
    Wipe(digits, sizeof digits);
}

// The encrypted form's second and third lines, which hold nothing secret.
std::string EnvelopeLines(const Envelope& envelope) {
    std::string lines(kScryptLabel);
    lines += std::to_string(envelope.cost.log2_n) + " " + std::to_string(envelope.cost.r) + " " +
             std::to_string(envelope.cost.p) + " " + HexOf(envelope.salt, kSaltSize) + "\n";
    lines += std::string(kSealLabel) + HexOf(envelope.nonce, kNonceSize) + " " +
             HexOf(envelope.sealed, kKeyBytes) + HexOf(envelope.tag, kTagSize) + "\n";
    return lines;
}

// Seals key under passphrase, with a fresh salt and nonce.
KeyFileResult SealKey(const BigNumber& key, const Passphrase& passphrase, const ScryptCost& cost,
                      Envelope& envelope) {
    if (!KeyEncryptionAvailable()) return {KeyFileOutcome::kNoEncryption, {}, {}};
    VornCrypt_MakePublicKey(&envelope.public_key, &key);
    envelope.cost = cost;
    if (!FillRandom(envelope.salt, kSaltSize) || !FillRandom(envelope.nonce, kNonceSize)) {
        return {KeyFileOutcome::kSystemError, "the system's random source failed", {}};
    }
    uint8_t derived[kDerivedKeySize];
    uint8_t plain[kKeyBytes];
    NumberToBytes(key, plain);
    KeyFileResult result{KeyFileOutcome::kOk, {}, {}};
    if (!DeriveKey(passphrase.View(),
                   std::string_view(reinterpret_cast<const char*>(envelope.salt), kSaltSize), cost,
                   derived) ||
        !Aes256Gcm(Direction::kSeal, derived, envelope.nonce, AssociatedData(envelope), plain,
                   kKeyBytes, envelope.sealed, envelope.tag)) {
        result = {KeyFileOutcome::kSystemError, "the key could not be sealed", {}};
    }
    Wipe(derived, sizeof derived);
    Wipe(plain, sizeof plain);
    return result;
}

}  // namespace

KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key,
                           const Passphrase* passphrase, bool replace, const ScryptCost& cost) {
    char text[kLongestKeyFile];
    size_t size = 0;
    BigNumber public_key{};
    VornCrypt_MakePublicKey(&public_key, &private_key);
    if (passphrase == nullptr) {
        PutNumberLine(text, size, kPrivateLabel, private_key);
        PutNumberLine(text, size, kPublicLabel, public_key);
    } else {
        Envelope envelope;
        const KeyFileResult sealed = SealKey(private_key, *passphrase, cost, envelope);
        if (sealed.outcome != KeyFileOutcome::kOk) return sealed;
        PutNumberLine(text, size, kPublicLabel, public_key);
        const std::string lines = EnvelopeLines(envelope);
        lines.copy(text + size, lines.size());
        size += lines.size();
    }
    KeyFileResult result =
        replace ? ReplacePrivateFile(path, text, size) : CreatePrivateFile(path, text, size);
    result.encrypted = passphrase != nullptr;
    Wipe(text, sizeof text);
    return result;
}

// The key is parsed where the caller keeps it, so that no other copy of
// it is made, and wiped there if the file is refused.
KeyFileResult ReadKeyFile(const char* path, const PassphraseSource& passphrase,
                          BigNumber& private_key) {
    char bytes[kLongestKeyFile + 1];
    size_t size = 0;
    KeyFileResult result = ReadPrivateFile(path, bytes, sizeof bytes, size);
    if (result.outcome == KeyFileOutcome::kOk) {
        result = ParseKeyFile(std::string_view(bytes, size), passphrase, private_key);
    }
    if (result.outcome != KeyFileOutcome::kOk) WipeNumber(private_key);
    Wipe(bytes, sizeof bytes);
    return result;
}

KeyFileResult ReadStatedPublicKey(const char* path, BigNumber& public_key) {
    char bytes[kLongestKeyFile + 1];
    size_t size = 0;
    KeyFileResult result = ReadPublicFile(path, bytes, sizeof bytes, size);
    if (result.outcome == KeyFileOutcome::kOk) {
        const std::string_view text(bytes, size);
        const Lines lines = SplitLines(text);
        result.detail = CheckSize(text, lines);
        std::string_view line;
        if (result.detail.empty()) {
            switch (FormOf(lines)) {
                case Form::kFirst:
                    result.detail = "it is a key file of 1.x, which holds no public key";
                    result.unchecked = true;
                    break;
                case Form::kChecked:
                    line = lines.count > 1 ? lines.line[1] : std::string_view();
                    break;
                case Form::kEncrypted:
                    line = lines.line[0];
                    result.encrypted = lines.count > 1;
                    break;
            }
        }
        if (result.detail.empty() && (!StartsWith(line, kPublicLabel) ||
                                      !ParseHex(line.substr(kPublicLabel.size()), public_key))) {
            result.detail = "it holds no line \"public HEX\"";
        }
        if (!result.detail.empty()) result.outcome = KeyFileOutcome::kWrongForm;
    }
    Wipe(bytes, sizeof bytes);
    return result;
}

KeyFileResult WritePublicKeyFile(const char* path, const BigNumber& public_key) {
    char bytes[kLongestKeyFile + 1];
    size_t size = 0;
    const KeyFileResult there = ReadPublicFile(path, bytes, sizeof bytes, size);
    const Lines lines = SplitLines(std::string_view(bytes, size));
    BigNumber stated{};
    const bool public_key_file = there.outcome == KeyFileOutcome::kOk && size <= kLongestKeyFile &&
                                 lines.count == 1 && StartsWith(lines.line[0], kPublicLabel) &&
                                 ParseHex(lines.line[0].substr(kPublicLabel.size()), stated);
    Wipe(bytes, sizeof bytes);
    // A file that cannot be opened is most likely missing; any other
    // reason shows when the new one is put in its place.
    if (there.outcome != KeyFileOutcome::kSystemError && !public_key_file) {
        return {KeyFileOutcome::kWrongForm, "it exists and is no public-key file", {}};
    }
    char text[kLongestKeyFile];
    size = 0;
    PutNumberLine(text, size, kPublicLabel, public_key);
    return ReplacePublicFile(path, text, size);
}
