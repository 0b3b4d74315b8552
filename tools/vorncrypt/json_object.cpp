/*
 * Reads one line from left to right into a flat list of named values. ParseJsonObject handles the
 * braces, colons and commas and calls Value for what follows each colon; both share one Reader,
 * whose cursor only moves forward. The opening character or word of a value settles its kind. The
 * first mismatch ends the parse, and members then holds what was read before it.
 */
#include "json_object.h"

namespace {

// A cursor over text that the caller must keep alive, since text_ is only a view. at_ never passes
// text_.size(), which keeps the substr in Word from throwing.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }
    bool Take(char c) {
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }
    bool Peek(char c) {
        SkipSpace();
        return at_ < text_.size() && text_[at_] == c;
    }
    bool Word(std::string_view word) {
        SkipSpace();
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Whole numbers only: no sign, fraction or exponent, and no more than
    // 2^53, which every JSON reader holds exactly.
    bool Number(uint64_t& number) {
        SkipSpace();
        const size_t start = at_;
        number = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            // number is at most 2^53 before this step, so ten times it plus a digit fits in 64
            // bits and the check below sees the true value.
            number = number * 10 + static_cast<uint64_t>(text_[at_++] - '0');
            if (number > (uint64_t{1} << 53)) return false;
        }
        const size_t digits = at_ - start;
        // Refuses an empty run and a leading zero: "0" passes, "007" does not. For "1.5" this
        // reads 1, and the caller then fails on the point.
        return digits > 0 && !(digits > 1 && text_[start] == '0');
    }

    bool String(std::string& out) {
        if (!Take('"')) return false;
        out.clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            const char* kSimple = "\"\\/bfnrt";
            const char* kMeant = "\"\\/\b\f\n\r\t";
            bool simple = false;
            for (int i = 0; kSimple[i] != '\0'; ++i) {
                if (escaped == kSimple[i]) {
                    out += kMeant[i];
                    simple = true;
                }
            }
            if (simple) continue;
            uint32_t code = 0;
            if (escaped != 'u' || !Hex4(code)) return false;
            if (code >= 0xd800 && code < 0xdc00) {
                uint32_t low = 0;
                if (!Word("\\u") || !Hex4(low) || low < 0xdc00 || low >= 0xe000) return false;
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            } else if (code >= 0xdc00 && code < 0xe000) {
                return false;
            }
            AppendUtf8(code, out);
        }
        return false;
    }

private:
    // Shifts four digits into code, which the caller must have set to zero.
    bool Hex4(uint32_t& code) {
        if (at_ + 4 > text_.size()) return false;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            code = code << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }

    // Writes one to four bytes, with six bits in each byte after the first: 0xe9 becomes 0xc3
    // 0xa9.
    static void AppendUtf8(uint32_t code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

// value must be fresh, as array numbers are appended. Peek leaves the quote for String to take.
// What is neither string, null nor array goes to Number, which refuses true, nested objects and
// negative numbers.
bool Value(Reader& reader, JsonValue& value) {
    if (reader.Peek('"')) {
        value.kind = JsonValue::Kind::kString;
        return reader.String(value.text);
    }
    if (reader.Word("null")) {
        value.kind = JsonValue::Kind::kNull;
        return true;
    }
    if (reader.Take('[')) {
        value.kind = JsonValue::Kind::kNumbers;
        if (reader.Take(']')) return true;
        do {
            uint64_t number = 0;
            if (!reader.Number(number)) return false;
            value.numbers.push_back(number);
        } while (reader.Take(','));
        return reader.Take(']');
    }
    value.kind = JsonValue::Kind::kNumber;
    return reader.Number(value.number);
}

}  // namespace

std::string ParseJsonObject(std::string_view line, std::vector<JsonMember>& members) {
    const std::string refusal =
        "not a JSON object of strings, whole numbers, null and arrays of whole numbers";
    Reader reader(line);
    members.clear();
    if (!reader.Take('{')) return refusal;
    if (!reader.Take('}')) {
        do {
            JsonMember member;
            if (!reader.String(member.name) || !reader.Take(':') || !Value(reader, member.value)) {
                return refusal;
            }
            for (const JsonMember& earlier : members) {
                if (earlier.name == member.name) return "\"" + member.name + "\" is given twice";
            }
            members.push_back(std::move(member));
        } while (reader.Take(','));
        if (!reader.Take('}')) return refusal;
    }
    return reader.AtEnd() ? std::string() : refusal;
}
