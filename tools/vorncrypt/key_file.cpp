#include "key_file.h"

#include <string_view>

#include "numbers.h"
#include "private_file.h"
#include "secrets.h"

namespace {

// The longest key text with a CRLF; one byte more tells a longer file.
constexpr size_t kLongestKeyFile = kHexTextSize - 1 + 2;

// One line: hex digits, then LF, CRLF or the end of the file.
std::string_view KeyLine(const char* bytes, size_t size) {
    std::string_view text(bytes, size);
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    }
    return text;
}

// Empty when the bytes hold a private key, read into key; else the reason.
std::string ParseKeyFile(const char* bytes, size_t size, BigNumber& key) {
    if (size > kLongestKeyFile) return "it is longer than a key's line";
    const std::string_view line = KeyLine(bytes, size);
    if (line.empty()) return "it holds no key";
    if (line.find('\n') != std::string_view::npos) return "it holds more than one line";
    if (!ParseHex(line, key)) return "its line is not a hex number";
    if (!InScalarRange(key)) return "its number is not in 1 .. n-1, the range of private keys";
    return {};
}

}  // namespace

KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key) {
    char text[kHexTextSize];
    const size_t digits = FormatHexInto(private_key, text);
    text[digits] = '\n';  // in place of the terminator, which the file does not hold
    const KeyFileResult result = CreatePrivateFile(path, text, digits + 1);
    Wipe(text, sizeof text);
    return result;
}

KeyFileResult ReadKeyFile(const char* path, BigNumber& private_key) {
    char bytes[kLongestKeyFile + 1];
    size_t size = 0;
    KeyFileResult result = ReadPrivateFile(path, bytes, sizeof bytes, size);
    if (result.outcome == KeyFileOutcome::kOk) {
        BigNumber key{};
        result.detail = ParseKeyFile(bytes, size, key);
        if (result.detail.empty()) {
            private_key = key;
        } else {
            result.outcome = KeyFileOutcome::kWrongForm;
        }
        WipeNumber(key);
    }
    Wipe(bytes, sizeof bytes);
    return result;
}
