// Arbitrary text and destination sizes into the cooking filters: nothing is
// written outside size bytes, and what is written is cooked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crc/cook.h"

namespace {

constexpr int32_t kRoom = 128;

void CheckCooked(const char* out, int32_t size, bool key) {
    const size_t length = std::strlen(out);
    if (static_cast<int32_t>(length) > size - 1) std::abort();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') std::abort();
        if (!key && c == ' ') std::abort();
        if (key && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks a size from -64 to kRoom; the rest is the text.
    const int32_t room = static_cast<int32_t>(data[0] % (kRoom + 65)) - 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (bool key : {false, true}) {
        // Exactly `room` bytes of destination, so the sanitizer sees any
        // write past them.
        char* out = static_cast<char*>(std::malloc(room > 0 ? room : 1));
        if (key) {
            vorncrypt::CookKey(out, text.c_str(), room);
        } else {
            vorncrypt::CookText(out, text.c_str(), room);
        }
        if (room > 0) CheckCooked(out, room, key);
        std::free(out);
    }
    vorncrypt::CalcUserCRC(text.c_str());
    return 0;
}
