// Names are typed as UTF-8 and signed as the bytes that the checking host
// will pass to CalcUserCRC: UTF-8 itself, or the legacy character set of a
// host that passes its ANSI code page, such as windows-1252.
#ifndef VORNCRYPT_COMMON_NAME_ENCODING_H
#define VORNCRYPT_COMMON_NAME_ENCODING_H

#include <memory>
#include <string>
#include <string_view>

#include "character_set.h"

class NameEncoding {
public:
    // False when the system knows no character set of that name.
    bool Open(const std::string& name);
    const std::string& Name() const { return name_; }

    // The bytes of the name in the character set. False when utf8 is no
    // UTF-8, holds a character the set lacks, or would hold a zero byte
    // (which ends a name for CalcUserCRC); problem then says which.
    bool Encode(std::string_view utf8, std::string& bytes, std::string& problem) const;

private:
    std::string name_ = "UTF-8";
    std::unique_ptr<CharacterSet> converter_;  // none for UTF-8, whose bytes pass through
};

#endif
