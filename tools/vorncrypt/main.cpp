// vorncrypt: the command-line host program for issuing and checking
// registration keys. It links the shared library and uses nothing but its
// public header, as a vendor's program would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "batch.h"
#include "calendar.h"
#include "demo.h"
#include "host_process.h"
#include "issuing.h"
#include "key_file.h"
#include "license_check.h"
#include "license_issue.h"
#include "license_options.h"
#include "messages.h"
#include "name_encoding.h"
#include "numbers.h"
#include "secrets.h"
#include "vorncrypt.h"

namespace {

const char kUsage[] =
    "usage: vorncrypt demo                         the whole flow on fresh keys\n"
    "       vorncrypt keygen FILE                  new private key into FILE, print public key\n"
    "       vorncrypt pubkey [--format hex|c] FILE the public key of key file FILE, as hex or\n"
    "                                              as a C BigNumber initialiser\n"
    "       vorncrypt pubkey --rewrite FILE        the same, and FILE rewritten with its public\n"
    "                                              key, as keygen writes files\n"
    "       vorncrypt sign [OPTIONS] FILE NAME     the key for NAME (132 hex digits)\n"
    "       vorncrypt sign [OPTIONS] FILE -        a name<TAB>key line for each name on\n"
    "                                              standard input, one name a line\n"
    "       vorncrypt sign --license --product N [LICENSE OPTIONS] [OPTIONS] FILE NAME|-\n"
    "                                              a license key for NAME, or one for each JSON\n"
    "                                              line {\"name\":...} (its members override\n"
    "                                              the options), as JSON lines\n"
    "       vorncrypt verify [--encoding ENC] [--json] [--revoked FILE] [--today YYYY-MM-DD]\n"
    "                        PUBLIC NAME KEY      'valid' (exit 0) or 'invalid' (exit 1), and a\n"
    "                                              license's fields; 'expired' (exit 3) and\n"
    "                                              'revoked' (exit 4) for licenses\n"
    "       vorncrypt verify [OPTIONS OF VERIFY] PUBLIC -\n"
    "                                              the same for each name<TAB>key line; exit 0\n"
    "                                              only when all are valid\n"
    "       vorncrypt crc [--encoding ENC] TEXT    checksum of TEXT as cooked for user names\n"
    "       vorncrypt cook TEXT                    TEXT without spaces, lowered\n"
    "       vorncrypt cookkey TEXT                 the hex digits of TEXT, lowered\n"
    "       vorncrypt --help | -h | help           this text\n"
    "       vorncrypt --version                    the library's version\n"
    "options of sign (and --encoding of verify and crc):\n"
    "       --encoding ENC   the bytes the checking program passes for a name: names are\n"
    "                        typed in UTF-8 (the default) and converted to ENC, such as\n"
    "                        windows-1252 for a Windows program that passes its ANSI code page\n"
    "       --group N        the key in groups of N digits joined by '-'\n"
    "       --json           JSON lines of name, checksum and key (with -)\n"
    "license options of sign (see docs/licenses.md):\n"
    "       --product N      0 to 65535            --edition N     0 to 255 (default 0)\n"
    "       --features LIST  bit numbers 0 to 15 joined by commas, or none (the default)\n"
    "       --expires DAY    the last valid day YYYY-MM-DD, or never (the default)\n"
    "       --seats N        0 to 65535 (default 1)\n"
    "       --serial N|auto  auto (the default) takes the next serial from FILE.serial\n"
    "options of verify: --json for a JSON object; --revoked FILE, a list of revoked\n"
    "       serials, one a line (a signed list must hold under PUBLIC); --today DAY\n"
    "       instead of the local date\n"
    "       --               ends the options; a NAME may then start with '-'\n"
    "numbers are plain big-endian hex; a key file holds a private key and its public\n"
    "key, and only its owner may access it; a line of standard input holds at most\n"
    "65536 bytes; a typed key may hold separators, spaces and either case;\n"
    "exit status 0 done, 1 refused or failed, 2 usage error or unusable input,\n"
    "3 an expired license, 4 a revoked license\n";

// The options a command takes, each spelled --name VALUE or --name=VALUE,
// apart from --json and --rewrite, which take no value.
struct Options {
    NameEncoding encoding;
    size_t group = 0;
    bool json = false;
    bool c_format = false;
    bool rewrite = false;
    LicenseOptions license;
};

struct Arguments {
    std::vector<std::string> positional;
    Options options;
};

// An unknown name or a refused value: the reason; empty when taken.
std::string TakeOption(const std::string& name, const std::string& value, Options& options) {
    if (IsLicenseOption(name)) return TakeLicenseOption(name, value, options.license);
    if (name == "encoding") {
        if (!options.encoding.Open(value)) return "unknown encoding '" + value + "'";
    } else if (name == "group") {
        const size_t digits = value.find_first_not_of("0123456789");
        const unsigned long size = digits == std::string::npos && !value.empty() && value.size() < 4
                                       ? std::stoul(value)
                                       : 0;
        if (size == 0) return "--group takes a number of digits, 1 or more";
        options.group = size;
    } else if (name == "format") {
        if (value != "hex" && value != "c") return "--format takes hex or c";
        options.c_format = value == "c";
    }
    return {};
}

int Help(const Arguments&) {
    std::fputs(kUsage, stdout);
    return 0;
}

int Crc(const Arguments& arguments) {
    std::string bytes;
    std::string problem;
    if (!arguments.options.encoding.Encode(arguments.positional[0], bytes, problem)) {
        return InputError(problem);
    }
    std::printf("%08x\n", static_cast<unsigned>(CalcUserCRC(bytes.c_str())));
    return 0;
}

int Cook(const Arguments& arguments) {
    std::printf("%s\n", Cooked(CookText, arguments.positional[0]).c_str());
    return 0;
}

int CookHexKey(const Arguments& arguments) {
    std::printf("%s\n", Cooked(CookKey, arguments.positional[0]).c_str());
    return 0;
}

int Version(const Arguments&) {
    std::printf("vorncrypt %d.%d.%d\n", VORNCRYPT_VERSION_MAJOR, VORNCRYPT_VERSION_MINOR,
                VORNCRYPT_VERSION_PATCH);
    return 0;
}

int RunDemo(const Arguments&) { return Demo(); }

// A key file that cannot be used: the system's reason, a refusal to use a
// key others may reach, or an argument that names no key file.
int KeyFileError(const char* path, const char* action, const KeyFileResult& result) {
    const std::string quoted = std::string("'") + path + "'";
    switch (result.outcome) {
        case KeyFileOutcome::kSystemError:
            return Failure(std::string("cannot ") + action + " key file " + quoted + ": " +
                           result.detail);
        case KeyFileOutcome::kAccessibleByOthers:
            return Failure("key file " + quoted + " is accessible by others (" + result.detail +
                           "); a private key file must be its owner's alone" +
                           (result.remedy.empty() ? "" : ": " + result.remedy));
        case KeyFileOutcome::kNotARegularFile:
            return UsageError(quoted + " is not a regular file, so not a key file");
        case KeyFileOutcome::kWrongForm:
            return UsageError(quoted + " is not a private key file: " + result.detail);
        case KeyFileOutcome::kOk:
            break;
    }
    return 0;
}

BigNumber PublicKeyOf(const BigNumber& private_key) {
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    return public_key;
}

const char kRewrite[] = "vorncrypt pubkey --rewrite ";

int KeyGen(const Arguments& arguments) {
    const char* path = arguments.positional[0].c_str();
    BigNumber private_key;
    if (!DrawScalar(private_key)) return RandomSourceFailure();
    const KeyFileResult written = WriteKeyFile(path, private_key, false);
    const bool created = written.outcome == KeyFileOutcome::kOk;
    if (created) std::printf("%s\n", FormatHex(PublicKeyOf(private_key)).c_str());
    WipeNumber(private_key);
    return created ? 0 : KeyFileError(path, "create", written);
}

// Runs use on the key of the file named by the first argument, and wipes
// the key afterwards. A 1.x file, which cannot show damage, is used with a
// warning that says how to add its public key, unless use is that.
template <typename Use>
int WithKeyFile(const Arguments& arguments, Use use) {
    const char* path = arguments.positional[0].c_str();
    BigNumber private_key{};
    const KeyFileResult read = ReadKeyFile(path, private_key);
    if (read.outcome == KeyFileOutcome::kOk && read.unchecked && !arguments.options.rewrite) {
        Warning("key file '" + arguments.positional[0] +
                "' holds no public key, so damage to it cannot be seen; add it with '" +
                kRewrite + arguments.positional[0] + "'");
    }
    const int status =
        read.outcome == KeyFileOutcome::kOk ? use(private_key) : KeyFileError(path, "read", read);
    WipeNumber(private_key);
    return status;
}

int PublicKey(const Arguments& arguments) {
    return WithKeyFile(arguments, [&](const BigNumber& private_key) {
        const char* path = arguments.positional[0].c_str();
        const KeyFileResult written = arguments.options.rewrite
                                          ? WriteKeyFile(path, private_key, true)
                                          : KeyFileResult{KeyFileOutcome::kOk, {}, {}};
        if (written.outcome != KeyFileOutcome::kOk) return KeyFileError(path, "rewrite", written);
        const BigNumber public_key = PublicKeyOf(private_key);
        const std::string text =
            arguments.options.c_format ? FormatCInitialiser(public_key) : FormatHex(public_key);
        std::printf("%s\n", text.c_str());
        return 0;
    });
}

int SignOne(const BigNumber& private_key, const Arguments& arguments) {
    const Options& options = arguments.options;
    const std::string& name = arguments.positional[1];
    IssuableName issuable;
    const std::string problem = PrepareName(options.encoding, name, issuable);
    if (!problem.empty()) return InputError(problem);
    if (issuable.shortened) Warning(ShortenedWarning());
    const uint32_t checksum = CalcUserCRC(issuable.bytes.c_str());
    NumberPair pair;
    if (!SignValue(private_key, FromUint32(checksum), pair)) return RandomSourceFailure();
    const std::string key = KeyText(pair, options.group);
    VornCrypt_PairEnd(&pair);
    const std::string line = options.json ? IssuedLine(name, checksum, key, true) : key;
    std::printf("%s\n", line.c_str());
    return 0;
}

// Serials a bulk run takes from the serial file at a time.
constexpr uint32_t kSerialBlock = 1024;

int SignLicenses(const BigNumber& private_key, const Arguments& arguments) {
    const Options& options = arguments.options;
    const bool batch = arguments.positional[1] == "-";
    if (batch && !options.license.auto_serial) {
        return UsageError(
            "in bulk, --serial N would give every license one serial: use auto, "
            "or a \"serial\" in each request");
    }
    LicenseIssuer issuer(private_key, arguments.positional[0], options.encoding, options.license,
                         options.group, batch ? kSerialBlock : 1);
    if (batch) return IssueLicenseBatch(issuer);
    if (!options.license.product_given) return UsageError("a license needs --product");
    const IssuedLicense issued = issuer.IssueName(arguments.positional[1], options.json);
    if (issued.failed) return Failure(issued.problem);
    if (!issued.problem.empty()) return InputError(issued.problem);
    std::printf("%s\n", issued.line.c_str());
    return 0;
}

int Sign(const Arguments& arguments) {
    return WithKeyFile(arguments, [&](const BigNumber& private_key) {
        if (arguments.options.license.issue) return SignLicenses(private_key, arguments);
        if (arguments.positional[1] != "-") return SignOne(private_key, arguments);
        const IssueOptions options{arguments.options.group, arguments.options.json};
        return IssueBatch(private_key, arguments.options.encoding, options);
    });
}

int Verify(const Arguments& arguments) {
    const std::vector<std::string>& positional = arguments.positional;
    const bool batch = positional.size() == 2;
    if (batch && positional[1] != "-") {
        return UsageError("verify takes PUBLIC NAME KEY, or PUBLIC and - for lines of input");
    }
    BigNumber public_key;
    if (!ParseHex(positional[0], public_key) || !IsUsablePublicKey(public_key)) {
        return UsageError("PUBLIC is not a usable public key");
    }
    const LicenseOptions& license = arguments.options.license;
    KeyChecker checker{
        public_key, license.today_given ? license.today : Today(), {}, arguments.options.json};
    if (!license.revoked_path.empty()) {
        const std::string refused =
            ReadRevokedSerials(license.revoked_path, public_key, checker.revoked);
        if (!refused.empty()) return InputError(refused);
    }
    if (batch) return CheckBatch(checker, arguments.options.encoding);
    std::string bytes;
    std::string problem;
    if (!arguments.options.encoding.Encode(positional[1], bytes, problem)) {
        return InputError(problem);
    }
    const KeyReport report = CheckAnyKey(checker, bytes, positional[2]);
    if (report.status == KeyStatus::kNotAKey) return UsageError("KEY is not a key's text");
    std::puts(report.line.c_str());
    return KeyExitStatus(report.status);
}

struct Command {
    const char* name;
    size_t fewest;  // positional arguments
    size_t most;
    const char* options;  // the option names it takes, each between spaces
    int (*run)(const Arguments& arguments);
};

const Command kCommands[] = {
    {"demo", 0, 0, "", RunDemo},
    {"keygen", 1, 1, "", KeyGen},
    {"pubkey", 1, 1, " format rewrite ", PublicKey},
    {"sign", 2, 2, " encoding group json license product edition features expires seats serial ",
     Sign},
    {"verify", 2, 3, " encoding json revoked today ", Verify},
    {"crc", 1, 1, " encoding ", Crc},
    {"cook", 1, 1, "", Cook},
    {"cookkey", 1, 1, "", CookHexKey},
    {"--help", 0, 0, "", Help},
    {"-h", 0, 0, "", Help},
    {"help", 0, 0, "", Help},
    {"--version", 0, 0, "", Version},
};

// Options may come anywhere among the arguments until "--"; "-" alone is
// an argument (standard input). Empty when the arguments fit the command,
// else the reason.
std::string Parse(const Command& command, const std::vector<std::string>& words,
                  Arguments& arguments) {
    bool options_ended = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_ended || word.size() < 2 || word[0] != '-') {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        const size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        const bool known = word.compare(0, 2, "--") == 0 && !name.empty() &&
                           std::strstr(command.options, (" " + name + " ").c_str()) != nullptr;
        if (!known) return std::string(command.name) + " takes no option " + word;
        if (name == "json" || name == "rewrite" || name == "license") {
            if (equals != std::string::npos) return "--" + name + " takes no value";
            (name == "json"      ? arguments.options.json
             : name == "rewrite" ? arguments.options.rewrite
                                 : arguments.options.license.issue) = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return "--" + name + " needs a value";
        }
        const std::string refused = TakeOption(name, value, arguments.options);
        if (!refused.empty()) return refused;
    }
    const size_t count = arguments.positional.size();
    if (count < command.fewest || count > command.most) {
        return std::string(command.name) + " takes " + std::to_string(command.fewest) +
               (command.most != command.fewest ? " or " + std::to_string(command.most) : "") +
               " argument(s)";
    }
    return {};
}

int Run(const Command& command, const Arguments& arguments) {
    if (VornCrypt_Init() != 0) return Failure("out of memory");
    const int status = command.run(arguments);
    VornCrypt_Quit();
    return status;
}

int RunCommandLine(int argc, char** argv) {
    const std::vector<std::string> words = Utf8Arguments(argc, argv);
    if (words.size() < 2) return UsageError("no command given");
    for (const Command& command : kCommands) {
        if (words[1] != command.name) continue;
        Arguments arguments;
        const std::string refused =
            Parse(command, std::vector<std::string>(words.begin() + 2, words.end()), arguments);
        if (!refused.empty()) return UsageError(refused);
        return FinishOutput(Run(command, arguments));
    }
    return UsageError("unknown command '" + words[1] + "'");
}

// Memory runs out only where the system limits it hard (ulimit -v). The
// program then stops with a message, as for any other failure; it does so
// before anything is thrown, since throwing takes memory too.
void OutOfMemory() {
    std::fputs("vorncrypt: out of memory\n", stderr);
    std::_Exit(kFailure);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(OutOfMemory);
    ReportBrokenPipesAsErrors();
    return RunCommandLine(argc, argv);
}
