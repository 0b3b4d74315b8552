// A line of JSON Lines as requests for licenses arrive: one object whose
// members are strings, whole numbers, null or arrays of whole numbers.
#ifndef VORNCRYPT_TOOL_JSON_OBJECT_H
#define VORNCRYPT_TOOL_JSON_OBJECT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Kind { kString, kNumber, kNull, kNumbers } kind = Kind::kNull;
    std::string text;               // a string, as UTF-8
    uint64_t number = 0;            // a number below 2^53
    std::vector<uint64_t> numbers;  // an array
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Empty when line is such an object, each name once; else the reason.
std::string ParseJsonObject(std::string_view line, std::vector<JsonMember>& members);

#endif
