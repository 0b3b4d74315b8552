/*
 * Prints this machine's id, checks an activation token offline and writes the text of an
 * activation request. The id that MachineIdCommand prints is what the other two take through
 * --machine, while ActivationCommand picks CheckToken or WriteRequest by its first argument.
 * Arguments and options are tested before any result goes to standard output, and a refusal
 * returns through UsageError, InputError or Failure.
 */
#include "activation_commands.h"

#include <cstdio>
#include <string>

#include "activation_request.h"
#include "calendar.h"
#include "issuing.h"
#include "key_commands.h"
#include "messages.h"
#include "sha256.h"
#include "vorncrypt_license.h"

namespace {

// What activation check returns for a token whose lease has ended, so that a script can tell it
// from a valid one (0) and an invalid one (kFailure).
constexpr int kLeaseEnded = 3;

const char kNoSha256[] =
    "this build has no SHA-256 (it was built without libcrypto), which machine ids and "
    "activation tokens need";

// The machine's id that --machine gives: empty when read, else why not.
std::string ReadMachine(const Options& options, unsigned char* machine) {
    if (options.machine.empty()) return "give the machine's id with --machine ID";
    if (!VornCryptMachine_Parse(options.machine.c_str(), machine)) {
        return "--machine takes the machine's id, 64 hex digits (vorncrypt machine-id prints it)";
    }
    return {};
}

int CheckToken(const Arguments& arguments) {
    const std::vector<std::string>& positional = arguments.positional;
    const Options& options = arguments.options;
    // The word check is itself positional[0], so the four arguments make five.
    if (positional.size() != 5) {
        return UsageError(
            "activation check needs PUBLIC, NAME, KEY and TOKEN: vorncrypt activation check "
            "[OPTIONS] --machine ID PUBLIC NAME KEY TOKEN");
    }
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    std::string problem = ReadMachine(options, machine);
    if (!problem.empty()) return UsageError(problem);
    if (!Sha256Available()) return InputError(kNoSha256);
    BigNumber public_key;
    problem = ReadPublicArgument(positional[1], public_key);
    if (!problem.empty()) return InputError(problem);
    std::string name;
    // The check gets the name's bytes in the encoding that the options chose, so a name that
    // cannot be encoded is refused here.
    if (!options.encoding.Encode(positional[2], name, problem)) return InputError(problem);
    VornCryptActivation activation{};
    // A time given in the options takes the place of the clock, so a token can be checked as of
    // another moment.
    const int64_t now = options.now_given ? options.now : VornCryptActivation_Now();
    const VornCryptTokenStatus status =
        VornCryptActivation_Check(&public_key, name.c_str(), positional[3].c_str(), machine,
                                  positional[4].c_str(), now, &activation);
    const char* word = status == VORNCRYPT_TOKEN_VALID         ? "valid"
                       : status == VORNCRYPT_TOKEN_LEASE_ENDED ? "lease_ended"
                                                               : "invalid";
    const std::string end = FormatMinute(activation.lease_end);
    // An invalid token prints its status alone. Serial, seat and lease end are printed for a valid
    // token and for one whose lease has ended.
    if (status == VORNCRYPT_TOKEN_INVALID) {
        std::puts(options.json ? "{\"status\":\"invalid\"}" : "invalid");
    } else if (options.json) {
        std::printf("{\"status\":\"%s\",\"serial\":%u,\"seat\":%u,\"lease_ends\":\"%s\"}\n", word,
                    static_cast<unsigned>(activation.serial),
                    static_cast<unsigned>(activation.seat), end.c_str());
    } else {
        std::printf("%s serial=%u seat=%u lease_ends=%s\n", word,
                    static_cast<unsigned>(activation.serial),
                    static_cast<unsigned>(activation.seat), end.c_str());
    }
    return status == VORNCRYPT_TOKEN_VALID ? 0 : status == VORNCRYPT_TOKEN_INVALID ? kFailure
                                                                                   : kLeaseEnded;
}

int WriteRequest(const Arguments& arguments) {
    const std::vector<std::string>& positional = arguments.positional;
    if (positional.size() != 3) {
        return UsageError(
            "activation request needs NAME and KEY: vorncrypt activation request [OPTIONS] "
            "--machine ID NAME KEY");
    }
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    const std::string problem = ReadMachine(arguments.options, machine);
    if (!problem.empty()) return UsageError(problem);
    // Refuses a carriage return as well as a line feed, before anything is printed.
    if (positional[1].find_first_of("\r\n") != std::string::npos) {
        return InputError("a name of a request is one line");
    }
    // 64 hex digits and the terminating zero. The request carries the id written anew from the
    // parsed bytes, not the text as typed.
    char hex[65];
    VornCryptMachine_Hex(machine, hex);
    ActivationRequest request;
    request.name = positional[1];
    // The name goes in as typed with its encoding's name beside it, where CheckToken encodes the
    // name itself.
    request.encoding = arguments.options.encoding.Name();
    request.machine = hex;
    request.key = Cooked(CookKey, positional[2]);
    std::fputs(WriteActivationRequest(request).c_str(), stdout);
    return 0;
}

}  // namespace

int MachineIdCommand(const Arguments& arguments) {
    // The id is computed from the product's number, so a missing number is refused rather than
    // taken as some default.
    if (!arguments.options.license.product_given) {
        return UsageError("machine-id needs --product N, the product of the license");
    }
    if (!Sha256Available()) return InputError(kNoSha256);
    unsigned char id[VORNCRYPT_MACHINE_ID_SIZE];
    if (!VornCryptMachine_Id(arguments.options.license.fields.product, id)) {
        return Failure(
            "this machine has no id of its platform's (no /etc/machine-id, as in some "
            "containers): the program passes an id of its own, see docs/licenses.md");
    }
    char hex[65];
    VornCryptMachine_Hex(id, hex);
    std::printf("%s\n", hex);
    return 0;
}

int ActivationCommand(const Arguments& arguments) {
    // The caller must pass at least one positional argument.
    const std::string& what = arguments.positional[0];
    if (what == "check") return CheckToken(arguments);
    if (what == "request") return WriteRequest(arguments);
    return UsageError("activation takes check or request, not '" + what + "'");
}
