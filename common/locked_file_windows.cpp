/*
 * Rewrites a small text file while holding an exclusive lock on its whole range. ChangeLockedFile
 * opens the file and waits for the lock, then ReadAndChange reads the text, lets the caller's
 * function alter it and writes it back. The flush comes before the unlock, so the next holder
 * finds the finished text.
 */
#include <windows.h>

#include <string>

#include "locked_file.h"

namespace {

std::wstring Widened(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // The length -1 makes the count include the terminator: "a.txt" gives 6, and the resize below
    // leaves 5. A failed conversion gives 0, and the one spare element then shrinks to an empty
    // name.
    std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Failed(const std::string& action, const std::string& path) {
    return "cannot " + action + " '" + path + "': error " + std::to_string(GetLastError());
}

// The file is small; one read and one write hold all of it.
std::string ReadAndChange(HANDLE file, const std::string& path,
                          const std::function<std::string(std::string& text)>& change) {
    char buffer[256];
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return Failed("read", path);
    std::string text(buffer, got);
    const std::string problem = change(text);
    if (!problem.empty()) return problem;
    DWORD put = 0;
    LARGE_INTEGER start{};
    // The read moved the file pointer, and SetEndOfFile cuts the file where the pointer stands, so
    // it must go back to the start first. Without the cut, "9" written over "10" would leave "90".
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file) ||
        !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
        put != text.size() || !FlushFileBuffers(file)) {
        return Failed("write", path);
    }
    return {};
}

}  // namespace

std::string ChangeLockedFile(const std::string& path,
                             const std::function<std::string(std::string& text)>& change,
                             bool create) {
    // Sharing both reading and writing lets a second run open the file and wait at the lock,
    // instead of failing here.
    const HANDLE file = CreateFileW(
        Widened(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failed("open", path);
    OVERLAPPED whole{};
    std::string problem;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        problem = Failed("lock", path);
    } else {
        problem = ReadAndChange(file, path, change);
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    CloseHandle(file);
    return problem;
}
