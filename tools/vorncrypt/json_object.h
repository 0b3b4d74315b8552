// A line of JSON Lines as requests for licenses arrive: one object whose
// members are strings, whole numbers, null or arrays of whole numbers.
#ifndef VORNCRYPT_TOOL_JSON_OBJECT_H
#define VORNCRYPT_TOOL_JSON_OBJECT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    // kOther: any value of another kind (true, a negative number, a
    // fraction, a number past 2^53, an object, an array of anything but
    // whole numbers), which no member takes.
    enum class Kind { kString, kNumber, kNull, kNumbers, kOther } kind = Kind::kNull;
    std::string text;               // a string, as UTF-8; for kOther, what it is
    uint64_t number = 0;            // a whole number, at most 2^53
    std::vector<uint64_t> numbers;  // an array of them
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Whole numbers above this are refused: every JSON reader holds the
// numbers up to it exactly, and no field is larger.
constexpr uint64_t kLargestJsonNumber = uint64_t{1} << 53;

// Empty when line is one object, each name once, and nothing after it;
// else the reason, naming the member where it lies.
std::string ParseJsonObject(std::string_view line, std::vector<JsonMember>& members);

#endif
