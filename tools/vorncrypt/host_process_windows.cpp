#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "host_process.h"

// The narrow arguments a Windows program gets are in its ANSI code page,
// which cannot hold most names; the wide ones hold every character.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(size > 0 ? static_cast<size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        argument.resize(argument.size() - 1);
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
}

// In text mode the C library would turn CRLF into LF, which is harmless,
// and stop at the first Ctrl-Z, which is not.
void ReadStandardInputAsBytes() { _setmode(_fileno(stdin), _O_BINARY); }

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int64_t StandardInputSize() {
    struct _stat64 status;
    if (_fstat64(_fileno(stdin), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return status.st_size;
}

// Windows has no signal for a closed pipe; writing to one fails.
void ReportBrokenPipesAsErrors() {}

long ReadStandardInput(char* bytes, size_t size) {
    const unsigned most = size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
    return _read(_fileno(stdin), bytes, most);
}

// Through the C library in text mode, which ends each line with CRLF.
int WriteStandardOutput(const char* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0) return 0;
    return errno != 0 ? errno : EIO;
}
