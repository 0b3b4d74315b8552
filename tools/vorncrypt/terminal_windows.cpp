/*
 * Asks for a passphrase on the console with the echo off, then puts the console's mode back and
 * wipes both buffers. After the prompt is written, failures are only noted in problem, so that
 * success and failure run through the same restoring, wiping and closing. A passphrase is left to
 * the caller only when the returned text is empty.
 */
#include <windows.h>

#include "secrets.h"
#include "terminal.h"

// The console's own input and output, whatever the standard streams are;
// what is typed arrives as UTF-16 and is kept as UTF-8.

namespace {

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // The length -1 makes size count the closing null: "Key: " gives 6, and the resize below
    // leaves 5. A failed conversion gives 0, hence the 1 here, and ends as an empty string.
    std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

void Say(HANDLE out, const std::string& text) {
    const std::wstring wide = Wide(text);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

std::string AskOnTerminal(const std::string& prompt, Passphrase& passphrase) {
    passphrase.Clear();
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) {
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        return "there is no console to ask it on";
    }
    Say(out, prompt);
    SetConsoleMode(in, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    // Room for the longest passphrase in UTF-16, its line end, and one
    // more to tell a longer one.
    wchar_t typed[Passphrase::kLongest + 3];
    // A UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair takes 4 for its two), so the
    // conversion cannot run out of room.
    char bytes[3 * (Passphrase::kLongest + 3)];
    DWORD got = 0;
    std::string problem;
    if (!ReadConsoleW(in, typed, Passphrase::kLongest + 3, &got, nullptr)) {
        problem = "the console could not be read";
    } else {
        while (got > 0 && (typed[got - 1] == L'\n' || typed[got - 1] == L'\r')) --got;
        const int size = WideCharToMultiByte(CP_UTF8, 0, typed, static_cast<int>(got), bytes,
                                             sizeof bytes, nullptr, nullptr);
        // An empty line also converts to size 0, so got tells it from a failed conversion; it is
        // appended as nothing and is no error here.
        if (got > 0 && size <= 0) {
            problem = "what was typed is not text";
        } else if (!passphrase.Append(std::string_view(bytes, static_cast<size_t>(size)))) {
            problem = "it is longer than " + std::to_string(Passphrase::kLongest) + " bytes";
        }
    }
    SetConsoleMode(in, mode);
    // With the echo off the typed line end did not show, so the cursor is moved to a new line
    // here.
    Say(out, "\r\n");
    Wipe(typed, sizeof typed);
    Wipe(bytes, sizeof bytes);
    CloseHandle(in);
    CloseHandle(out);
    if (!problem.empty()) passphrase.Clear();
    return problem;
}
