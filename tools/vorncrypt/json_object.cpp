#include "json_object.h"

#include <algorithm>

// The tool reads no streams: without them the header is smaller.
#define JSON_NO_IO
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Parse events into members: the outer object's members, and the elements
// of an array that is a member's value. A value of any other kind, or a
// container inside one, makes its member kOther. Every event says whether
// to go on: a member given twice stops the parser at once, and so does an
// error, which the parser reports here instead of throwing it.
class MemberReader final : public nlohmann::json_sax<Json> {
public:
    explicit MemberReader(std::vector<JsonMember>& members) : members_(members) {}

    const std::string& Problem() const { return problem_; }

    bool null() override { return Put(JsonValue::Kind::kNull, "null"); }
    bool boolean(bool value) override {
        return Put(JsonValue::Kind::kOther, value ? "true" : "false");
    }
    bool number_integer(number_integer_t value) override {
        if (value >= 0) return number_unsigned(static_cast<number_unsigned_t>(value));
        return Put(JsonValue::Kind::kOther, std::to_string(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (value > kLargestJsonNumber) return Put(JsonValue::Kind::kOther, std::to_string(value));
        return Put(JsonValue::Kind::kNumber, {}, value);
    }
    // Fractions, exponents and whole numbers past 2^64, as written.
    bool number_float(number_float_t, const string_t& text) override {
        return Put(JsonValue::Kind::kOther, text);
    }
    bool string(string_t& text) override { return Put(JsonValue::Kind::kString, text); }
    bool binary(binary_t&) override { return Put(JsonValue::Kind::kOther, "binary data"); }

    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        if (depth_ != 1) return true;
        for (const JsonMember& earlier : members_) {
            if (earlier.name == name) {
                problem_ = "\"" + name + "\" is given twice";
                return false;
            }
        }
        members_.push_back(JsonMember{std::move(name), {}});
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // "[json.exception.parse_error.101] parse error at line 1, column
        // 9: syntax error while parsing ..." from its reason on, and
        // without the bytes last read, which may not be text.
        std::string reason = error.what();
        const size_t colon = reason.find(": ");
        if (colon != std::string::npos) reason.erase(0, colon + 2);
        reason.erase(std::min(reason.size(), reason.find("; last read")));
        if (closed_) {
            problem_ = "text after the object's closing brace, at byte " + std::to_string(position);
        } else if (members_.empty()) {
            problem_ = "not a JSON object: " + reason;
        } else {
            problem_ = "\"" + members_.back().name + "\": " + reason;
        }
        return false;
    }

private:
    enum class Place { kOutside, kMember, kElement, kDeeper };

    Place Where() const {
        if (depth_ == 0) return Place::kOutside;
        if (depth_ == 1) return Place::kMember;
        return depth_ == 2 && member_is_array_ ? Place::kElement : Place::kDeeper;
    }

    JsonValue& Current() { return members_.back().value; }

    bool Put(JsonValue::Kind kind, std::string text, uint64_t number = 0) {
        switch (Where()) {
            case Place::kOutside:
                problem_ = "not a JSON object, but " + (text.empty() ? "a number" : text);
                return false;
            case Place::kMember:
                Current().kind = kind;
                Current().text = std::move(text);
                Current().number = number;
                break;
            case Place::kElement:
                if (kind == JsonValue::Kind::kNumber) {
                    Current().numbers.push_back(number);
                } else {
                    Spoil(kind == JsonValue::Kind::kString ? "a string" : text);
                }
                break;
            case Place::kDeeper:
                break;
        }
        return true;
    }

    bool Open(bool array) {
        switch (Where()) {
            case Place::kOutside:
                if (array) {
                    problem_ = "not a JSON object, but an array";
                    return false;
                }
                break;
            case Place::kMember:
                member_is_array_ = array;
                Current().kind = array ? JsonValue::Kind::kNumbers : JsonValue::Kind::kOther;
                if (!array) Current().text = "an object";
                break;
            case Place::kElement:
                Spoil(array ? "an array" : "an object");
                break;
            case Place::kDeeper:
                break;
        }
        ++depth_;
        return true;
    }

    bool Close() {
        if (--depth_ == 0) closed_ = true;
        return true;
    }

    // An array of anything but whole numbers.
    void Spoil(const std::string& element) {
        if (Current().kind != JsonValue::Kind::kNumbers) return;
        Current().kind = JsonValue::Kind::kOther;
        Current().text = "an array holding " + element;
        Current().numbers.clear();
    }

    std::vector<JsonMember>& members_;
    std::string problem_;
    int depth_ = 0;
    bool member_is_array_ = false;
    bool closed_ = false;
};

}  // namespace

std::string ParseJsonObject(std::string_view line, std::vector<JsonMember>& members) {
    members.clear();
    MemberReader reader(members);
    // Only the parsers that build a document throw; this one reports to
    // the reader, which stops it.
    if (Json::sax_parse(line.begin(), line.end(), &reader)) return {};
    return reader.Problem();
}
