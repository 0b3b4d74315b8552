// The system's conversion of text from UTF-8 into another character set,
// one implementation per system: iconv on Linux, code pages on Windows.
#ifndef VORNCRYPT_COMMON_CHARACTER_SET_H
#define VORNCRYPT_COMMON_CHARACTER_SET_H

#include <memory>
#include <string>
#include <string_view>

class CharacterSet {
public:
    // Null when the system knows no character set of that name.
    static std::unique_ptr<CharacterSet> Open(const std::string& name);
    virtual ~CharacterSet() = default;
    // False when some character of utf8, which is valid UTF-8, has no
    // exact counterpart in the set; no substitute or look-alike is taken.
    virtual bool Convert(std::string_view utf8, std::string& bytes) = 0;
};

#endif
