#include <windows.h>
// windows.h first: the security headers need its types.
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <string>

#include "private_file.h"

// Windows has no mode bits; a file's access list says who may reach it.
// Key files get one entry, for the user who made them, and reading refuses
// a file whose list lets in anyone but its owner, that user, SYSTEM or the
// Administrators, who can take any file anyway.

namespace {

// Paths arrive in UTF-8; the wide functions take every path the system can.
std::wstring WidePath(const char* path) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    std::wstring wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

KeyFileResult Ok() { return {KeyFileOutcome::kOk, {}, {}}; }

// The system's own words, without the full stop and line end it adds.
KeyFileResult SystemError(DWORD error) {
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && std::strchr(" .\r\n", text[length - 1]) != nullptr) --length;
    if (length == 0) return {KeyFileOutcome::kSystemError, "error " + std::to_string(error), {}};
    return {KeyFileOutcome::kSystemError, std::string(text, length), {}};
}

// The user this process runs as, in a buffer with room for any SID.
struct ProcessUser {
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    PSID Sid() { return reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid; }
};

bool ReadProcessUser(ProcessUser& user) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD length = 0;
    const BOOL read =
        GetTokenInformation(token, TokenUser, user.buffer, sizeof user.buffer, &length);
    const DWORD error = GetLastError();
    CloseHandle(token);
    SetLastError(error);
    return read != FALSE;
}

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "another account";
    std::string result = text;
    LocalFree(text);
    return result;
}

bool MayHoldTheKey(PSID sid, PSID owner, PSID user) {
    return EqualSid(sid, owner) || EqualSid(sid, user) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// Only entries that grant and that apply to the file itself count; an
// entry that denies can only narrow what the others grant.
KeyFileResult CheckAccessList(HANDLE file) {
    ProcessUser user;
    if (!ReadProcessUser(user)) return SystemError(GetLastError());
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &list, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return SystemError(error);
    KeyFileResult result = Ok();
    if (list == nullptr)
        result = {KeyFileOutcome::kAccessibleByOthers, "it has no access list", {}};
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&entry))) continue;
        if (entry->AceType != ACCESS_ALLOWED_ACE_TYPE || (entry->AceFlags & INHERIT_ONLY_ACE))
            continue;
        PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        if (MayHoldTheKey(sid, owner, user.Sid())) continue;
        result = {
            KeyFileOutcome::kAccessibleByOthers, "its access list admits " + SidText(sid), {}};
        break;
    }
    LocalFree(descriptor);
    return result;
}

KeyFileResult ReadAll(HANDLE file, char* bytes, size_t capacity, size_t& size) {
    size = 0;
    while (size < capacity) {
        DWORD got = 0;
        if (!ReadFile(file, bytes + size, static_cast<DWORD>(capacity - size), &got, nullptr)) {
            return SystemError(GetLastError());
        }
        if (got == 0) break;
        size += got;
    }
    return Ok();
}

// Creates path, which must not exist, with the given security (null for
// what the folder hands down).
KeyFileResult CreateFileWith(const char* path, SECURITY_ATTRIBUTES* attributes, const char* bytes,
                             size_t size) {
    const std::wstring wide_path = WidePath(path);
    const HANDLE file = CreateFileW(wide_path.c_str(), GENERIC_WRITE, 0, attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemError(GetLastError());
    DWORD put = 0;
    bool written = WriteFile(file, bytes, static_cast<DWORD>(size), &put, nullptr) && put == size &&
                   FlushFileBuffers(file);
    DWORD error = GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(wide_path.c_str());
        return SystemError(error);
    }
    return Ok();
}

KeyFileResult PutInPlace(const char* path,
                         KeyFileResult (*create)(const char*, const char*, size_t),
                         const char* bytes, size_t size) {
    const std::string written = std::string(path) + ".new";
    KeyFileResult result = create(written.c_str(), bytes, size);
    if (result.outcome != KeyFileOutcome::kOk) {
        result.detail = "'" + written + "': " + result.detail;  // a file left by another run
        return result;
    }
    const std::wstring wide_written = WidePath(written.c_str());
    if (!MoveFileExW(wide_written.c_str(), WidePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = SystemError(GetLastError());
        DeleteFileW(wide_written.c_str());
    }
    return result;
}

KeyFileResult CreatePublicFile(const char* path, const char* bytes, size_t size) {
    return CreateFileWith(path, nullptr, bytes, size);
}

}  // namespace

// The one entry is protected, so nothing the folder hands down to new
// files applies to this one.
KeyFileResult CreatePrivateFile(const char* path, const char* bytes, size_t size) {
    ProcessUser user;
    if (!ReadProcessUser(user)) return SystemError(GetLastError());
    alignas(ACL) unsigned char
        list_buffer[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
    PACL list = reinterpret_cast<PACL>(list_buffer);
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(list, sizeof list_buffer, ACL_REVISION) ||
        !AddAccessAllowedAce(list, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE,
                             user.Sid()) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return SystemError(GetLastError());
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    return CreateFileWith(path, &attributes, bytes, size);
}

KeyFileResult ReplacePrivateFile(const char* path, const char* bytes, size_t size) {
    return PutInPlace(path, CreatePrivateFile, bytes, size);
}

KeyFileResult ReplacePublicFile(const char* path, const char* bytes, size_t size) {
    return PutInPlace(path, CreatePublicFile, bytes, size);
}

namespace {

// A pipe or a device opens at once, so its type is refused before any
// read could wait on it.
KeyFileResult ReadFileWith(const char* path, bool private_file, char* bytes, size_t capacity,
                           size_t& size) {
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemError(GetLastError());
    KeyFileResult result = GetFileType(file) != FILE_TYPE_DISK
                               ? KeyFileResult{KeyFileOutcome::kNotARegularFile, {}, {}}
                           : private_file ? CheckAccessList(file)
                                          : Ok();
    if (result.outcome == KeyFileOutcome::kOk) result = ReadAll(file, bytes, capacity, size);
    CloseHandle(file);
    return result;
}

}  // namespace

KeyFileResult ReadPrivateFile(const char* path, char* bytes, size_t capacity, size_t& size) {
    return ReadFileWith(path, true, bytes, capacity, size);
}

KeyFileResult ReadPublicFile(const char* path, char* bytes, size_t capacity, size_t& size) {
    return ReadFileWith(path, false, bytes, capacity, size);
}
