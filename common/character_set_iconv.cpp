#include <iconv.h>

#include <cerrno>

#include "character_set.h"

namespace {

// iconv counts the characters it converted only approximately (as with
// //TRANSLIT); any such count is a refusal, so that a key is only ever
// issued for the exact name.
class IconvCharacterSet final : public CharacterSet {
public:
    explicit IconvCharacterSet(iconv_t converter) : converter_(converter) {}
    IconvCharacterSet(const IconvCharacterSet&) = delete;
    IconvCharacterSet& operator=(const IconvCharacterSet&) = delete;
    ~IconvCharacterSet() override { iconv_close(converter_); }

    // The converter starts each name from its initial shift state and
    // returns to it at the end, for sets such as ISO-2022-JP that have one.
    bool Convert(std::string_view utf8, std::string& bytes) override {
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        bytes.clear();
        char* in = const_cast<char*>(utf8.data());
        size_t in_left = utf8.size();
        char buffer[256];
        for (;;) {
            char* out = buffer;
            size_t out_left = sizeof buffer;
            const bool ending = in_left == 0;
            const size_t result = ending ? iconv(converter_, nullptr, nullptr, &out, &out_left)
                                         : iconv(converter_, &in, &in_left, &out, &out_left);
            bytes.append(buffer, static_cast<size_t>(out - buffer));
            if (result == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                return false;
            }
            if (result != 0) return false;
            if (ending) return true;
        }
    }

private:
    iconv_t converter_;
};

}  // namespace

std::unique_ptr<CharacterSet> CharacterSet::Open(const std::string& name) {
    const iconv_t converter = iconv_open(name.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvCharacterSet>(converter);
}
