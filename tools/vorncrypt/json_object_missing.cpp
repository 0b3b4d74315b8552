#include "json_object.h"

// A build without nlohmann/json, such as one with a compiler alone: every
// other command works, and bulk license requests say why they cannot.
std::string ParseJsonObject(std::string_view, std::vector<JsonMember>& members) {
    members.clear();
    return "this build reads no JSON: it was built without nlohmann/json (Debian: "
           "nlohmann-json3-dev)";
}
