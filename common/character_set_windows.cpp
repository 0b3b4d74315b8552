#include <windows.h>

#include <cctype>
#include <cstdlib>

#include "character_set.h"

// Windows converts through UTF-16 and its code pages. Character sets are
// named as iconv names them; a code page can also be given by number, as
// windows-1252 or cp1252.

namespace {

struct NamedCodePage {
    const char* name;
    UINT code_page;
};

// Lower case; the names iconv uses beside their common aliases. UTF-8
// needs no conversion and never comes here.
const NamedCodePage kNamedCodePages[] = {
    {"us-ascii", 20127},   {"ascii", 20127},      {"iso-8859-1", 28591},  {"iso8859-1", 28591},
    {"latin1", 28591},     {"iso-8859-2", 28592}, {"latin2", 28592},      {"iso-8859-5", 28595},
    {"iso-8859-7", 28597}, {"iso-8859-9", 28599}, {"iso-8859-15", 28605}, {"latin-9", 28605},
    {"koi8-r", 20866},     {"koi8-u", 21866},     {"shift_jis", 932},     {"sjis", 932},
    {"gbk", 936},          {"gb2312", 936},       {"big5", 950},          {"euc-kr", 51949},
    {"euc-jp", 20932},     {"macintosh", 10000},
};

std::string Lowered(const std::string& name) {
    std::string lowered = name;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// windows-NNNN, cpNNNN or ibmNNN; 0 for anything else.
UINT NumberedCodePage(const std::string& lowered) {
    for (const char* prefix : {"windows-", "cp", "ibm"}) {
        const std::string start = prefix;
        if (lowered.compare(0, start.size(), start) != 0 || lowered.size() == start.size())
            continue;
        const std::string digits = lowered.substr(start.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5)
            continue;
        return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
    }
    return 0;
}

UINT CodePageOf(const std::string& name) {
    const std::string lowered = Lowered(name);
    for (const NamedCodePage& named : kNamedCodePages) {
        if (lowered == named.name) return named.code_page;
    }
    return NumberedCodePage(lowered);
}

// WC_NO_BEST_FIT_CHARS keeps Windows from writing a look-alike (a for ä);
// the used-default flag tells a character it wrote as its default one.
// Code pages that refuse the flag (the UTF ones, ISO-2022) fail instead,
// which refuses them as well.
class CodePage final : public CharacterSet {
public:
    explicit CodePage(UINT code_page) : code_page_(code_page) {}

    bool Convert(std::string_view utf8, std::string& bytes) override {
        bytes.clear();
        if (utf8.empty()) return true;
        const int utf8_size = static_cast<int>(utf8.size());
        const int wide_size =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8_size, nullptr, 0);
        if (wide_size <= 0) return false;
        std::wstring wide(static_cast<size_t>(wide_size), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8_size, wide.data(),
                            wide_size);
        BOOL used_default = FALSE;
        const int size = WideCharToMultiByte(code_page_, WC_NO_BEST_FIT_CHARS, wide.data(),
                                             wide_size, nullptr, 0, nullptr, &used_default);
        if (size <= 0 || used_default) return false;
        bytes.resize(static_cast<size_t>(size));
        WideCharToMultiByte(code_page_, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, bytes.data(),
                            size, nullptr, &used_default);
        return !used_default;
    }

private:
    UINT code_page_;
};

}  // namespace

std::unique_ptr<CharacterSet> CharacterSet::Open(const std::string& name) {
    const UINT code_page = CodePageOf(name);
    if (code_page == 0 || !IsValidCodePage(code_page)) return nullptr;
    return std::make_unique<CodePage>(code_page);
}
