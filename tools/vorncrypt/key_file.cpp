#include "key_file.h"

#include <string_view>

#include "numbers.h"
#include "private_file.h"
#include "secrets.h"

namespace {

// The longest key text with a CRLF; one byte more tells a longer file.
constexpr size_t kLongestKeyFile = kHexTextSize - 1 + 2;

// One line: hex digits, then LF or CRLF, then nothing.
std::string_view KeyLine(const char* bytes, size_t size) {
    std::string_view text(bytes, size);
    if (text.empty() || text.back() != '\n') return {};
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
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
        BigNumber key;
        if (size > kLongestKeyFile || !ParseHex(KeyLine(bytes, size), key) || !InScalarRange(key)) {
            result.outcome = KeyFileOutcome::kWrongForm;
        } else {
            private_key = key;
        }
        WipeNumber(key);
    }
    Wipe(bytes, sizeof bytes);
    return result;
}
