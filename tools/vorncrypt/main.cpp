// vorncrypt: the command-line host program for issuing and checking
// registration keys. It links the shared library and uses nothing but its
// public header, as a vendor's program would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "activation_commands.h"
#include "batch.h"
#include "calendar.h"
#include "command_line.h"
#include "demo.h"
#include "engines.h"
#include "host_process.h"
#include "issuing.h"
#include "key_commands.h"
#include "license_check.h"
#include "license_issue.h"
#include "messages.h"
#include "name_encoding.h"
#include "numbers.h"
#include "serials.h"
#include "sha256.h"
#include "usage.h"
#include "vorncrypt.h"

namespace {

int Crc(const Arguments& arguments) {
    std::string bytes;
    std::string problem;
    // The name is converted first because the checksum depends on the bytes: one name can have
    // different checksums in different encodings.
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

int SignOne(const BigNumber& private_key, const Arguments& arguments) {
    const Options& options = arguments.options;
    const std::string& name = arguments.positional[1];
    IssuableName issuable;
    // PrepareName gives the bytes to be signed for in the chosen encoding, or a reason to refuse
    // the name. A shortened name is still signed, with a warning, and the checksum then covers the
    // shortened bytes.
    const std::string problem = PrepareName(options.encoding, name, issuable);
    if (!problem.empty()) return InputError(problem);
    if (issuable.shortened) Warning(ShortenedWarning());
    const uint32_t checksum = CalcUserCRC(issuable.bytes.c_str());
    NumberPair pair;
    if (!SignValue(private_key, FromUint32(checksum), pair)) return RandomSourceFailure();
    // The key's text has to be made before VornCrypt_PairEnd ends the pair it is read from.
    const std::string key = KeyText(pair, options.group);
    VornCrypt_PairEnd(&pair);
    // The JSON line carries the name as it was typed, not the converted bytes the checksum was
    // taken over.
    const std::string line = options.json ? IssuedLine(name, checksum, key, true) : key;
    std::printf("%s\n", line.c_str());
    return 0;
}

// Serials a bulk run takes from the serial file at a time.
constexpr uint32_t kSerialBlock = 1024;

// What sign --license refuses before it reads the key file.
std::string CheckLicenseOptions(const Arguments& arguments, int64_t today) {
    const LicenseOptions& license = arguments.options.license;
    const bool batch = arguments.positional[1] == "-";
    if (!Sha256Available()) {
        return "this build issues no license keys: it has no SHA-256 (it was built without "
               "libcrypto)";
    }
    if (batch && !license.auto_serial) {
        return "in bulk, --serial N would give every license one serial: use auto, or a "
               "\"serial\" in each request";
    }
    if (!batch && !license.product_given) return "a license needs --product N";
    const std::string early = CheckExpiry(license.fields.expiry, license, today);
    return early.empty() ? early : "--expires " + early;
}

int SignLicenses(const BigNumber& private_key, const Arguments& arguments, int64_t today) {
    const Options& options = arguments.options;
    const bool batch = arguments.positional[1] == "-";
    const bool chosen = !options.license.serial_path.empty();
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    SerialSource serials(
        chosen ? options.license.serial_path : SerialFileOf(arguments.positional[0]), chosen,
        public_key, batch ? kSerialBlock : 1);
    LicenseIssuer issuer(private_key, std::move(serials), options.encoding, options.license,
                         options.group, today);
    if (batch) return IssueLicenseBatch(issuer);
    const IssuedLicense issued = issuer.IssueName(arguments.positional[1], options.json);
    if (issued.failed) return Failure(issued.problem);
    if (!issued.problem.empty()) return InputError(issued.problem);
    std::printf("%s\n", issued.line.c_str());
    return 0;
}

// The options that only licenses take, given without --license, would be
// left unused: a store's script would ship plain keys unaware.
std::string LicenseOptionsWithout(const Options& options) {
    std::string given;
    for (const std::string& name : options.given) {
        if (name == "license" || !IsLicenseOption(name)) continue;
        if (given.find(" --" + name + ",") != std::string::npos) continue;
        given += " --" + name + ",";
    }
    if (given.empty()) return {};
    given.pop_back();
    return given.substr(1) +
           (given.find(',') == std::string::npos ? " is an option" : " are options") +
           " of license keys: give --license too, or leave " +
           (given.find(',') == std::string::npos ? "it" : "them") + " out for a plain key";
}

int Sign(const Arguments& arguments) {
    const Options& options = arguments.options;
    const std::string unused = LicenseOptionsWithout(options);
    if (!options.license.issue && !unused.empty()) return UsageError(unused);
    const int64_t today = options.license.today_given ? options.license.today : Today();
    if (options.license.issue) {
        const std::string refused = CheckLicenseOptions(arguments, today);
        if (!refused.empty()) return UsageError(refused);
    }
    return WithKeyFile(arguments, [&](const BigNumber& private_key) {
        if (options.license.issue) return SignLicenses(private_key, arguments, today);
        if (arguments.positional[1] != "-") return SignOne(private_key, arguments);
        const IssueOptions issue{options.group, options.json};
        return IssueBatch(private_key, options.encoding, issue);
    });
}

int Verify(const Arguments& arguments) {
    const std::vector<std::string>& positional = arguments.positional;
    const bool batch = positional.size() == 2;
    if (batch && positional[1] != "-") {
        return UsageError(
            "verify needs KEY after NAME, or - alone for name<TAB>key lines: "
            "vorncrypt verify [OPTIONS] PUBLIC NAME KEY");
    }
    BigNumber public_key;
    const std::string refused = ReadPublicArgument(positional[0], public_key);
    if (!refused.empty()) return InputError(refused);
    const LicenseOptions& license = arguments.options.license;
    KeyChecker checker{
        public_key, license.today_given ? license.today : Today(), {}, arguments.options.json};
    if (!license.revoked_path.empty()) {
        const std::string problem =
            ReadRevokedSerials(license.revoked_path, public_key, checker.revoked);
        if (!problem.empty()) return InputError(problem);
    }
    if (batch) return CheckBatch(checker, arguments.options.encoding);
    std::string bytes;
    std::string problem;
    if (!arguments.options.encoding.Encode(positional[1], bytes, problem)) {
        return InputError(problem);
    }
    const KeyReport report = CheckAnyKey(checker, bytes, positional[2]);
    std::puts(report.line.c_str());
    return KeyExitStatus(report.status);
}

int Help(const Arguments& arguments);

struct Command {
    Syntax syntax;
    int (*run)(const Arguments& arguments);
};

const Command kCommands[] = {
    {{"keygen", {"FILE"}, " passphrase-file passphrase-fd no-passphrase "}, KeyGen},
    {{"pubkey", {"FILE"}, " format out rewrite "}, PublicKey},
    {{"passphrase",
      {"FILE"},
      " passphrase-file passphrase-fd new-passphrase-file new-passphrase-fd no-passphrase "},
     ChangePassphrase},
    {{"sign",
      {"FILE", "NAME|-"},
      " encoding group json passphrase-file passphrase-fd license product edition features "
      "expires allow-expired today seats serial serial-file "},
     Sign},
    {{"verify", {"PUBLIC", "NAME|-", "[KEY]"}, " encoding json revoked today "}, Verify},
    {{"machine-id", {}, " product "}, MachineIdCommand},
    {{"activation",
      {"check|request", "PUBLIC|NAME", "NAME|KEY", "[KEY]", "[TOKEN]"},
      " encoding json machine now "},
     ActivationCommand},
    {{"activate", {"URL", "NAME", "KEY"}, " encoding json machine "}, ActivateCommand},
    {{"deactivate", {"URL", "NAME", "KEY", "TOKEN"}, " encoding json machine "}, DeactivateCommand},
    {{"crc", {"TEXT"}, " encoding "}, Crc},
    {{"cook", {"TEXT"}, ""}, Cook},
    {{"cookkey", {"TEXT"}, ""}, CookHexKey},
    {{"demo", {}, ""}, RunDemo},
    {{"help", {"[COMMAND]"}, ""}, Help},
    {{"version", {}, ""}, Version},
};

// The names that also reach a command, as other tools spell them.
struct Alias {
    const char* word;
    const char* command;
};
const Alias kAliases[] = {
    {"--help", "help"}, {"-h", "help"}, {"--version", "version"}, {"-V", "version"}};

const Command* Find(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.syntax.name) return &command;
    }
    return nullptr;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& command : kCommands) names.emplace_back(command.syntax.name);
    return names;
}

std::string UnknownCommand(const std::string& name) {
    const std::string nearest = Nearest(name, CommandNames());
    return "unknown command '" + name + "'" +
           (nearest.empty() ? "; 'vorncrypt help' lists the commands"
                            : ": did you mean '" + nearest + "'?");
}

int Help(const Arguments& arguments) {
    if (arguments.positional.empty()) {
        std::fputs(Overview(), stdout);
        return 0;
    }
    const char* usage = UsageOf(arguments.positional[0]);
    if (usage == nullptr) return UsageError(UnknownCommand(arguments.positional[0]));
    std::fputs(usage, stdout);
    return 0;
}

// The library's tables first, for the commands that need them. Init
// fails when memory runs out, or when VORNCRYPT_ENGINE names an engine
// this processor or build lacks.
int Run(const Command& command, const Arguments& arguments) {
    if (VornCrypt_Init() != 0) return Failure(InitFailure());
    const int status = command.run(arguments);
    VornCrypt_Quit();
    return status;
}

int RunCommandLine(int argc, char** argv) {
    const std::vector<std::string> words = Utf8Arguments(argc, argv);
    if (words.size() < 2) return UsageError("no command given; 'vorncrypt help' lists them");
    std::string name = words[1];
    for (const Alias& alias : kAliases) {
        if (name == alias.word) name = alias.command;
    }
    const Command* command = Find(name);
    if (command == nullptr) return UsageError(UnknownCommand(name));
    Arguments arguments;
    const std::string refused =
        Parse(command->syntax, std::vector<std::string>(words.begin() + 2, words.end()), arguments);
    if (arguments.options.help) {
        std::fputs(UsageOf(command->syntax.name), stdout);
        return FinishOutput(0);
    }
    if (!refused.empty()) return UsageError(refused);
    return FinishOutput(Run(*command, arguments));
}

// Memory runs out only where the system limits it hard (ulimit -v). The
// program then stops with a message, as for any other failure; it does so
// before anything is thrown, since throwing takes memory too.
void OutOfMemory() {
    // A fixed text and fputs need no string to be built, and _Exit ends the process without
    // running destructors or exit handlers. A new handler that returned without freeing memory
    // would be called again and again, so this one must not return.
    std::fputs("vorncrypt: out of memory\n", stderr);
    std::_Exit(kFailure);
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything else because turning the arguments into strings already allocates.
    // Broken pipes are dealt with next, before any command can write output.
    std::set_new_handler(OutOfMemory);
    ReportBrokenPipesAsErrors();
    return RunCommandLine(argc, argv);
}
