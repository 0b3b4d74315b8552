#include "key_file.h"

#include <string_view>

#include "numbers.h"
#include "private_file.h"
#include "secrets.h"

namespace {

constexpr std::string_view kPrivateLabel = "private ";
constexpr std::string_view kPublicLabel = "public ";
constexpr size_t kMostDigits = kHexTextSize - 1;

// The longest key file: both lines with all their digits and CRLF. One
// byte more tells a longer file.
constexpr size_t kLongestKeyFile =
    kPrivateLabel.size() + kMostDigits + 2 + kPublicLabel.size() + kMostDigits + 2;

// The lines of a key file, each without its line end (LF or CRLF).
struct Lines {
    std::string_view line[2];
    size_t count = 0;
    bool last_ended = false;
    bool more = false;  // a third line
};

Lines SplitLines(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        if (lines.count == 2) {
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

// The private key, then the public key that belongs to it: any damage to
// either shows as a public key that is not the private key's.
std::string ParseCheckedForm(const Lines& lines, BigNumber& key) {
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
    BigNumber derived{};
    VornCrypt_MakePublicKey(&derived, &key);
    if (Compare(derived, stated) != 0) {
        return "its public key is not that of its private key: the file is damaged";
    }
    return {};
}

// Empty when the bytes hold a private key, read into key; else the reason.
std::string ParseKeyFile(std::string_view text, BigNumber& key, bool& checked) {
    if (text.size() > kLongestKeyFile) return "it is longer than a key file";
    const Lines lines = SplitLines(text);
    if (lines.count == 0 || (lines.count == 1 && lines.line[0].empty())) return "it holds no key";
    if (lines.more) return "it holds more than two lines";
    checked = StartsWith(lines.line[0], kPrivateLabel);
    return checked ? ParseCheckedForm(lines, key) : ParseFirstForm(lines, key);
}

}  // namespace

KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key, bool replace) {
    char text[kLongestKeyFile];
    size_t size = 0;
    const auto put = [&](std::string_view label, const BigNumber& number) {
        label.copy(text + size, label.size());
        size += label.size();
        char digits[kHexTextSize];
        const size_t count = FormatHexInto(number, digits);
        std::string_view(digits, count).copy(text + size, count);
        size += count;
        text[size++] = '\n';
        Wipe(digits, sizeof digits);
    };
    BigNumber public_key{};
    VornCrypt_MakePublicKey(&public_key, &private_key);
    put(kPrivateLabel, private_key);
    put(kPublicLabel, public_key);
    const KeyFileResult result =
        replace ? ReplacePrivateFile(path, text, size) : CreatePrivateFile(path, text, size);
    Wipe(text, sizeof text);
    return result;
}

// The key is parsed where the caller keeps it, so that no other copy of
// it is made, and wiped there if the file is refused.
KeyFileResult ReadKeyFile(const char* path, BigNumber& private_key) {
    char bytes[kLongestKeyFile + 1];
    size_t size = 0;
    KeyFileResult result = ReadPrivateFile(path, bytes, sizeof bytes, size);
    if (result.outcome == KeyFileOutcome::kOk) {
        bool checked = false;
        result.detail = ParseKeyFile(std::string_view(bytes, size), private_key, checked);
        result.unchecked = !checked;
        if (!result.detail.empty()) {
            result.outcome = KeyFileOutcome::kWrongForm;
            WipeNumber(private_key);
        }
    }
    Wipe(bytes, sizeof bytes);
    return result;
}
