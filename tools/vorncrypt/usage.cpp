/*
 * Holds the tool's help as fixed text and hands it out by pointer: a short list of the commands,
 * and a longer usage text for one command at a time. The two are separate literals that nothing
 * ties together, so a command that is added or renamed has to be changed in both. Nothing is
 * built, allocated or altered at run time, so the functions may be called in any order and as
 * often as needed. Printing, and choosing between standard output and standard error, is left to
 * the caller.
 */
#include "usage.h"

#include <cstring>

namespace {

// One row of the table below. Both members point to string literals, which live as long as the
// program, so rows own nothing and need no cleanup. The order of the members matters, because the
// rows are filled by position. A comma lost between a row's two strings would still compile: the
// literals would join into one long name and text would be null, so the command would seem to have
// no usage.
struct CommandUsage {
    // The bare command word as it is typed, and the key of the lookup. It should be unique, since
    // the first row that matches wins and a later one with the same name would not be reached.
    // Commands with subcommands have a single row: "activation" covers both check and request.
    const char* name;
    // The whole usage text, written as adjacent literals that the compiler joins without adding
    // anything. A line therefore needs its own \n, or it runs into the next one. The texts start
    // with "usage: vorncrypt" and end with a line end, so a caller can print one as it is. Where
    // the text states a default, a range or an exit status, it only repeats what the code
    // elsewhere does, and has to be changed along with it.
    const char* text;
};

// Each command's usage: its forms, what it does, its options. Lines fit
// 80 columns, descriptions start at column 25.
const CommandUsage kUsages[] = {
    {"keygen",
     "usage: vorncrypt keygen [OPTIONS] FILE\n"
     "Makes a key pair: the private key goes into the new key file FILE, encrypted\n"
     "with a passphrase asked twice on the terminal, and the public key is printed.\n"
     "The file FILE.serial beside it starts the key's license serials at 1.\n"
     "options:\n"
     "  --passphrase-file F   the passphrase: the first line of file F, which only\n"
     "                        its owner may access\n"
     "  --passphrase-fd N     the passphrase: the first line read from descriptor N\n"
     "  --no-passphrase       the private key in the clear, unencrypted\n"},
    {"pubkey",
     "usage: vorncrypt pubkey [OPTIONS] FILE\n"
     "Prints the public key of key file FILE; no passphrase is needed.\n"
     "options:\n"
     "  --format hex|c        hex (the default), or a C initialiser of a BigNumber\n"
     "  --out F               also writes the public key into the public-key file F,\n"
     "                        which verify takes as PUBLIC\n"
     "  --rewrite             rewrites a key file in the clear (of 1.x, say) in the\n"
     "                        form keygen --no-passphrase writes, with its public key\n"},
    {"passphrase",
     "usage: vorncrypt passphrase [OPTIONS] FILE\n"
     "Changes the passphrase of key file FILE, or encrypts a file in the clear: the\n"
     "current passphrase is asked once, the new one twice, and the file is replaced\n"
     "in one step. A wrong passphrase changes nothing.\n"
     "options:\n"
     "  --passphrase-file F   the current passphrase, from the first line of file F\n"
     "  --passphrase-fd N     the current passphrase, from descriptor N\n"
     "  --new-passphrase-file F\n"
     "                        the new passphrase, from the first line of file F\n"
     "  --new-passphrase-fd N the new passphrase, from descriptor N\n"
     "  --no-passphrase       the private key in the clear from now on\n"},
    {"sign",
     "usage: vorncrypt sign [OPTIONS] FILE NAME|-\n"
     "       vorncrypt sign --license --product N [OPTIONS] FILE NAME|-\n"
     "Prints the key for NAME (132 hex digits), signed with the key of key file FILE;\n"
     "with -, a name<TAB>key line for each name on standard input, one a line. With\n"
     "--license, a license key; with -, one for each JSON line {\"name\":...} of\n"
     "standard input, whose members override the options, as JSON lines.\n"
     "options:\n"
     "  --encoding ENC        the bytes the checking program passes: names are typed\n"
     "                        in UTF-8 (the default) and converted to ENC, such as\n"
     "                        windows-1252 for a program that passes its ANSI code\n"
     "                        page\n"
     "  --group N             the key in groups of N digits joined by '-'\n"
     "  --json                JSON of the name, checksum and key (lines, with -)\n"
     "  --passphrase-file F   the key file's passphrase, from the first line of F\n"
     "  --passphrase-fd N     the key file's passphrase, from descriptor N\n"
     "license options (see docs/licenses.md):\n"
     "  --license             a license key, not a plain one\n"
     "  --product N           0 to 65535; needed unless every JSON line names one\n"
     "  --edition N           0 to 255 (default 0)\n"
     "  --features LIST       bit numbers 0 to 15 joined by commas, or none (default)\n"
     "  --expires DAY         the last valid day YYYY-MM-DD, or never (default)\n"
     "  --allow-expired       issues a license whose expiry is before today\n"
     "  --today DAY           today, for that check, instead of the local date\n"
     "  --seats N             0 to 65535 (default 1)\n"
     "  --serial N|auto       auto (default): the key's next serial, from its serial\n"
     "                        file\n"
     "  --serial-file F       the serial file, instead of FILE.serial beside the key\n"
     "                        file (its link resolved)\n"},
    {"verify",
     "usage: vorncrypt verify [OPTIONS] PUBLIC NAME KEY\n"
     "       vorncrypt verify [OPTIONS] PUBLIC -\n"
     "Checks KEY for NAME under the public key PUBLIC (its hex, or a file holding it:\n"
     "a key file, or a public-key file that pubkey --out writes): 'valid' (exit 0)\n"
     "or 'invalid' (exit 1), and a license's status and fields, 'expired' (exit 3)\n"
     "or 'revoked' (exit 4). With -, the same for each name<TAB>key line of standard\n"
     "input; exit 0 only when all are valid, 2 when the input cannot be read.\n"
     "options:\n"
     "  --encoding ENC        the bytes the checking program passes (see sign)\n"
     "  --json                a JSON object (a line each, with -)\n"
     "  --revoked F           revoked serials, one a line, from file F\n"
     "  --today DAY           today, instead of the local date\n"},
    {"machine-id",
     "usage: vorncrypt machine-id --product N\n"
     "Prints this machine's id for product N, 64 hex digits: SHA-256 of the product\n"
     "and the platform's own id, which never leaves the machine (docs/licenses.md).\n"
     "options:\n"
     "  --product N           0 to 65535, the product of the license\n"},
    {"activation",
     "usage: vorncrypt activation check [OPTIONS] --machine ID PUBLIC NAME KEY TOKEN\n"
     "       vorncrypt activation request [OPTIONS] --machine ID NAME KEY\n"
     "check: checks the activation token TOKEN of license key KEY for NAME on the\n"
     "machine ID under PUBLIC, offline: 'valid' (exit 0), 'lease_ended' (exit 3) or\n"
     "'invalid' (exit 1), with its serial, seat and the lease's end. request: prints\n"
     "the request text of an activation by mail, which the vendor answers with the\n"
     "token (vorncrypt-server activate-offline).\n"
     "options:\n"
     "  --machine ID          the machine's id, 64 hex digits (machine-id prints it)\n"
     "  --encoding ENC        the bytes the checking program passes (see sign)\n"
     "  --json                a JSON object (check)\n"
     "  --now TIME            the minute YYYY-MM-DDTHH:MMZ (UTC), instead of the\n"
     "                        clock's (check)\n"},
    {"activate",
     "usage: vorncrypt activate [OPTIONS] --machine ID URL NAME KEY\n"
     "Activates license key KEY of NAME on the machine ID with the key server at URL\n"
     "and prints the token; the same machine again renews its seat. A full license\n"
     "is refused (exit 1), naming its seats.\n"
     "options:\n"
     "  --machine ID          the machine's id, 64 hex digits (machine-id prints it)\n"
     "  --encoding ENC        the bytes the checking program passes (see sign)\n"
     "  --json                the server's answer: the token, seat and lease's end\n"},
    {"deactivate",
     "usage: vorncrypt deactivate [OPTIONS] --machine ID URL NAME KEY TOKEN\n"
     "Frees the seat that the machine ID holds of license key KEY of NAME, with the\n"
     "key server at URL; its token TOKEN is the proof.\n"
     "options:\n"
     "  --machine ID          the machine's id, 64 hex digits (machine-id prints it)\n"
     "  --encoding ENC        the bytes the checking program passes (see sign)\n"
     "  --json                the server's answer\n"},
    {"crc",
     "usage: vorncrypt crc [OPTIONS] TEXT\n"
     "Prints the checksum of TEXT as cooked for user names, 8 hex digits.\n"
     "options:\n"
     "  --encoding ENC        the bytes the checking program passes (see sign)\n"},
    {"cook",
     "usage: vorncrypt cook TEXT\n"
     "Prints TEXT as the library cooks a user name: without spaces, A-Z lowered.\n"},
    {"cookkey",
     "usage: vorncrypt cookkey TEXT\n"
     "Prints TEXT as the library cooks a typed key: its hex digits, lowered.\n"},
    {"demo",
     "usage: vorncrypt demo\n"
     "Runs the whole flow on a key pair made for the run.\n"},
    {"help",
     "usage: vorncrypt help [COMMAND]\n"
     "Prints the commands, or COMMAND's usage and options (as COMMAND --help does).\n"},
    {"version",
     "usage: vorncrypt version\n"
     "Prints the version (as --version and -V do).\n"},
};

// The commands stand in the same order as in the table above, which makes the two easy to compare.
// Descriptions start at column 25 here too: "  verify PUBLIC NAME KEY" already fills 24 columns,
// so its description moves to the next line. The exit statuses 1 and 2 at the end are kFailure and
// kUsageError of messages.h in words, and 0, 1, 3 and 4 are also named in the usage of verify; a
// changed status has to be followed in all these places.
const char kOverview[] =
    "usage: vorncrypt COMMAND [OPTIONS] ARGUMENTS\n"
    "commands:\n"
    "  keygen FILE           makes a key pair: the private key into the new key file\n"
    "                        FILE, encrypted with a passphrase; prints the public key\n"
    "  pubkey FILE           prints the public key of key file FILE\n"
    "  passphrase FILE       changes the passphrase of key file FILE\n"
    "  sign FILE NAME|-      the key for NAME, or a license key (--license); with -,\n"
    "                        one for each line of standard input\n"
    "  verify PUBLIC NAME KEY\n"
    "                        'valid' (exit 0) or 'invalid' (exit 1), and a license's\n"
    "                        status and fields; with PUBLIC -, each name<TAB>key line\n"
    "  machine-id --product N\n"
    "                        this machine's id for product N\n"
    "  activation check|request ...\n"
    "                        an activation token checked offline, or the request\n"
    "                        text of an activation by mail\n"
    "  activate URL NAME KEY\n"
    "                        a seat of the license from the key server, its token\n"
    "  deactivate URL NAME KEY TOKEN\n"
    "                        frees the seat\n"
    "  crc TEXT              the checksum of TEXT as cooked for user names\n"
    "  cook TEXT             TEXT as the library cooks a user name\n"
    "  cookkey TEXT          TEXT as the library cooks a typed key\n"
    "  demo                  the whole flow on a key pair made for the run\n"
    "  help [COMMAND]        this text, or COMMAND's options (COMMAND --help, -h)\n"
    "  version               the version (--version, -V)\n"
    "Options may stand anywhere after the command, as --name VALUE or --name=VALUE;\n"
    "'--' ends them, so that an argument may start with '-'. Numbers are plain\n"
    "big-endian hex; a key file's private key is its owner's alone.\n"
    "exit status: 0 done; 1 a key invalid, or something refused or failed; 2 a usage\n"
    "error or an input that cannot be used; 3 a license expired, or a token's lease\n"
    "ended; 4 a license revoked\n";

}  // namespace

// Unlike UsageOf this does not return null, so the result can be printed without a test. The
// pointer is to the constant array itself: it stays valid until the program ends, and the caller
// must neither free it nor write through it.
const char* Overview() { return kOverview; }

// Finds a usage text by exact command name. Only the words in the table are known: "version" has a
// text, but its option forms "--version" and "-V" do not, so a caller that accepts those must turn
// them into the command word first. The same holds for "activation check", which is looked up as
// "activation" alone. The text returned belongs to the table and outlives the command string
// passed in.
const char* UsageOf(const std::string& command) {
    // A plain walk from the first row is enough for a table this short, and it lets the rows stand
    // in the order of the overview instead of sorted by name.
    for (const CommandUsage& usage : kUsages) {
        // As command is a std::string, this compares the characters and not the two addresses. The
        // match is whole and takes case into account: "activate" does not find "activation",
        // "cook" does not find "cookkey", and "Sign" finds nothing.
        if (command == usage.name) return usage.text;
    }
    // Null means that no such command is in the table, and an empty command ends here too. It is
    // the only sign of an unknown name, as nothing is printed here, so the caller has to test for
    // it before using the result as text.
    return nullptr;
}
