// vorncrypt: the command-line host program. It links the shared library and
// uses nothing but its public header, as a vendor's program would.
#include <cstdio>
#include <cstring>
#include <string>

#include "vorncrypt.h"

namespace {

constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: vorncrypt demo\n"
    "       vorncrypt crc TEXT        checksum of TEXT as cooked for user names\n"
    "       vorncrypt cook TEXT       TEXT without spaces, lowered\n"
    "       vorncrypt cookkey TEXT    the hex digits of TEXT, lowered\n";

// Returns the exit status, so that a caller can report and leave main in one statement.
int UsageError(const char* message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message);
    std::fputs("try 'vorncrypt help' for usage\n", stderr);
    return kUsageError;
}

// Cooked text is never longer than its source, so a buffer one larger than
// the source always has room for all of it.
std::string Cooked(void (*cook)(char*, const char*, int32_t), const char* text) {
    std::string buffer(std::strlen(text) + 1, '\0');
    cook(buffer.data(), text, static_cast<int32_t>(buffer.size()));
    // The buffer was sized for the longest result. Cutting it at the first NUL drops the unused
    // tail, which would otherwise count as part of the string.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

int Help(char**) {
    std::fputs(kUsage, stdout);
    return 0;
}

int Demo(char**) {
    std::puts("VornCrypt demonstration: user names as a registration system sees them");
    // The first three spellings differ only in case and spacing, so their cooked forms and
    // checksums can be compared; the last is another name.
    for (const char* name : {"Ada Lovelace", "ADA LOVELACE", "  ada  lovelace ", "Alan Turing"}) {
        std::printf("typed \"%s\"\n", name);
        // The temporary string lives until the end of the whole statement, so its c_str() stays
        // valid while printf reads it.
        std::printf("  cooked    \"%s\"\n", Cooked(CookText, name).c_str());
        // The checksum is taken from the name as typed, not from the cooked text printed above.
        std::printf("  checksum  %08X\n", CalcUserCRC(name));
    }
    const char key[] = "12AB-CD34-ef56-7890";
    std::printf("typed key \"%s\" cooks to \"%s\"\n", key, Cooked(CookKey, key).c_str());
    return 0;
}

// Reading arguments[0] relies on main having matched the argument count with the table before the
// call.
int Crc(char** arguments) {
    std::printf("%08X\n", CalcUserCRC(arguments[0]));
    return 0;
}

int Cook(char** arguments) {
    std::printf("%s\n", Cooked(CookText, arguments[0]).c_str());
    return 0;
}

int CookHexKey(char** arguments) {
    std::printf("%s\n", Cooked(CookKey, arguments[0]).c_str());
    return 0;
}

// One row of the dispatch table. The count is exact and leaves out the program and command names,
// and run receives a pointer to the first argument after them.
struct Command {
    const char* name;
    int arguments;
    int (*run)(char** arguments);
};

const Command kCommands[] = {
    {"help", 0, Help},  {"demo", 0, Demo},       {"crc", 1, Crc},
    {"cook", 1, Cook},  {"cookkey", 1, CookHexKey},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageError("no command given");
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        // For "crc abc" argc is 3, and 3 - 2 = 1 matches. An unquoted name of two words gives 2
        // and is refused, not cut to its first word.
        if (argc - 2 != command.arguments) {
            return UsageError((std::string(command.name) + " takes " +
                               std::to_string(command.arguments) + " argument(s)")
                                  .c_str());
        }
        return command.run(argv + 2);
    }
    // Reached only when no row has the given name, as a match returns from inside the loop.
    return UsageError((std::string("unknown command '") + argv[1] + "'").c_str());
}
