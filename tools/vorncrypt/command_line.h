// The command line: a command's arguments and options, read with messages
// that say how to mend a mistake (the missing argument by name, the
// nearest option to a misspelt one, "--" before a name that starts with a
// dash).
#ifndef VORNCRYPT_TOOL_COMMAND_LINE_H
#define VORNCRYPT_TOOL_COMMAND_LINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "license_options.h"
#include "name_encoding.h"

// Where passphrases come from; the terminal when neither a file nor a
// descriptor is given.
struct PassphraseOptions {
    std::string file;         // --passphrase-file
    int descriptor = -1;      // --passphrase-fd
    std::string new_file;     // --new-passphrase-file, of the passphrase command
    int new_descriptor = -1;  // --new-passphrase-fd
    bool none = false;        // --no-passphrase: a key file in the clear
};

// The options a command takes, each spelled --name VALUE or --name=VALUE,
// apart from the flags, which take no value.
struct Options {
    NameEncoding encoding;
    size_t group = 0;
    bool json = false;
    bool c_format = false;
    bool rewrite = false;
    std::string out;  // pubkey --out
    std::string machine;  // --machine, a machine's id, of activations
    int64_t now = 0;      // --now, in minutes since 1970, of activation check
    bool now_given = false;
    PassphraseOptions passphrase;
    LicenseOptions license;
    bool help = false;               // --help or -h
    std::vector<std::string> given;  // the names of the options given
};

struct Arguments {
    std::vector<std::string> positional;
    Options options;
};

// What a command takes on its command line.
struct Syntax {
    const char* name;
    // Its arguments in order, as the usage names them; a last one in
    // brackets may be left out ("PUBLIC", "NAME|-", "[KEY]").
    std::vector<const char*> arguments;
    const char* options;  // the option names it takes, each between spaces
};

// Empty when the words fit the command, else the reason. Options may come
// anywhere among the arguments until "--"; "-" alone is an argument
// (standard input). --help or -h makes the rest of the words not count.
std::string Parse(const Syntax& syntax, const std::vector<std::string>& words,
                  Arguments& arguments);

// The word among candidates nearest to word, when it is near enough to
// be what was meant; else empty.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);

#endif
