// vorncrypt: the command-line host program for issuing and checking
// registration keys. It links the shared library and uses nothing but its
// public header, as a vendor's program would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "key_file.h"
#include "numbers.h"
#include "secrets.h"
#include "vorncrypt.h"

namespace {

// 1 for a refused pair and for anything the system would not do; 2 only
// for a command line that is wrong.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: vorncrypt demo                         the whole flow on fresh keys\n"
    "       vorncrypt keygen FILE                  new private key into FILE, print public key\n"
    "       vorncrypt pubkey FILE                  print the public key of key file FILE\n"
    "       vorncrypt sign FILE NAME               pair text for the checksum of NAME\n"
    "       vorncrypt verify PUBLIC NAME PAIRTEXT  'valid' (exit 0) or 'invalid' (exit 1)\n"
    "       vorncrypt crc TEXT                     checksum of TEXT as cooked for user names\n"
    "       vorncrypt cook TEXT                    TEXT without spaces, lowered\n"
    "       vorncrypt cookkey TEXT                 the hex digits of TEXT, lowered\n"
    "       vorncrypt --help | -h | help           this text\n"
    "       vorncrypt --version                    the library's version\n"
    "numbers are plain big-endian hex; a key file is one line of hex that only\n"
    "its owner may access; exit status 0 done, 1 refused or failed, 2 usage error\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message.c_str());
    std::fputs("try 'vorncrypt --help' for usage\n", stderr);
    return kUsageError;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message.c_str());
    return kFailure;
}

int RandomSourceFailure() { return Failure("the system's random source failed"); }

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
                           "); a private key file must be its owner's alone");
        case KeyFileOutcome::kNotARegularFile:
            return UsageError(quoted + " is not a regular file, so not a key file");
        case KeyFileOutcome::kWrongForm:
            return UsageError(quoted + " is not a private key file");
        case KeyFileOutcome::kOk:
            break;
    }
    return 0;
}

// Cooked text is never longer than its source, so a buffer one larger than
// the source always has room for all of it.
std::string Cooked(void (*cook)(char*, const char*, int32_t), const char* text) {
    std::string buffer(std::strlen(text) + 1, '\0');
    cook(buffer.data(), text, static_cast<int32_t>(buffer.size()));
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

BigNumber NameValue(const char* name) { return FromUint32(CalcUserCRC(name)); }

// Signs again with a fresh one-time number in the rare case that r is zero.
bool SignName(const BigNumber& private_key, const char* name, NumberPair& pair) {
    const BigNumber value = NameValue(name);
    BigNumber one_time{};
    bool drawn = true;
    do {
        drawn = DrawScalar(one_time);
        if (drawn) VornCrypt_Sign(&private_key, &one_time, &value, &pair);
    } while (drawn && IsZero(pair.first));
    WipeNumber(one_time);
    return drawn;
}

void PrintPublicKey(const BigNumber& private_key) {
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    std::printf("%s\n", FormatHex(public_key).c_str());
}

int Help(char**) {
    std::fputs(kUsage, stdout);
    return 0;
}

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

int Version(char**) {
    std::printf("vorncrypt %d.%d.%d\n", VORNCRYPT_VERSION_MAJOR, VORNCRYPT_VERSION_MINOR,
                VORNCRYPT_VERSION_PATCH);
    return 0;
}

int KeyGen(char** arguments) {
    BigNumber private_key;
    if (!DrawScalar(private_key)) return RandomSourceFailure();
    const KeyFileResult written = WriteKeyFile(arguments[0], private_key);
    const bool created = written.outcome == KeyFileOutcome::kOk;
    if (created) PrintPublicKey(private_key);
    WipeNumber(private_key);
    return created ? 0 : KeyFileError(arguments[0], "create", written);
}

// Runs use on the key of the file named by the first argument, with the
// arguments after it, and wipes the key afterwards.
int WithKeyFile(char** arguments, int (*use)(const BigNumber& private_key, char** rest)) {
    BigNumber private_key{};
    const KeyFileResult read = ReadKeyFile(arguments[0], private_key);
    const int status = read.outcome == KeyFileOutcome::kOk
                           ? use(private_key, arguments + 1)
                           : KeyFileError(arguments[0], "read", read);
    WipeNumber(private_key);
    return status;
}

int PublicKey(char** arguments) {
    return WithKeyFile(arguments, [](const BigNumber& private_key, char**) {
        PrintPublicKey(private_key);
        return 0;
    });
}

int Sign(char** arguments) {
    return WithKeyFile(arguments, [](const BigNumber& private_key, char** name) {
        NumberPair pair;
        if (!SignName(private_key, name[0], pair)) return RandomSourceFailure();
        std::printf("%s\n", FormatPairText(pair).c_str());
        VornCrypt_PairEnd(&pair);
        return 0;
    });
}

int Verify(char** arguments) {
    BigNumber public_key;
    if (!ParseHex(arguments[0], public_key)) return UsageError("PUBLIC is not a hex number");
    NumberPair pair;
    if (AssembleKeys(&pair, arguments[2]) == 0) return UsageError("PAIRTEXT is not pair text");
    const BigNumber value = NameValue(arguments[1]);
    const bool valid = VornCrypt_Verify(&public_key, &value, &pair) == 1;
    std::puts(valid ? "valid" : "invalid");
    return valid ? 0 : kFailure;
}

// The whole flow a vendor runs, on a key pair made for this run only.
int Demo(char**) {
    int failures = 0;
    auto step = [&failures](bool ok, const char* what) {
        std::printf("   %-45s %s\n", what, ok ? "yes" : "NO");
        failures += ok ? 0 : 1;
    };
    std::puts("VornCrypt demonstration: issuing and checking a registration key");

    std::puts("1. The vendor makes a key pair (fresh for this run; the private key is not shown).");
    BigNumber private_key;
    if (!DrawScalar(private_key)) return RandomSourceFailure();
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    std::printf("   public key  %s\n", FormatHex(public_key).c_str());

    const char* typed = "  Ada   LOVELACE ";
    std::printf("2. A customer registers as \"%s\".\n", typed);
    std::printf("   cooked      \"%s\"\n", Cooked(CookText, typed).c_str());
    const BigNumber value = NameValue(typed);
    std::printf("   checksum    %s\n", FormatHex(value).c_str());

    std::puts("3. The vendor signs the checksum.");
    NumberPair pair;
    VornCrypt_PairBegin(&pair);
    if (!SignName(private_key, typed, pair)) return RandomSourceFailure();
    std::printf("   r           %s\n   s           %s\n", FormatHex(pair.first).c_str(),
                FormatHex(pair.second).c_str());
    const std::string text = FormatPairText(pair);
    std::printf("   pair text   %s\n", text.c_str());

    std::puts("4. The customer's copy of the program checks the key.");
    NumberPair read;
    step(AssembleKeys(&read, text.c_str()) == 1 && std::memcmp(&read, &pair, sizeof pair) == 0,
         "pair text reads back to the same pair");
    step(VornCrypt_Verify(&public_key, &value, &read) == 1, "signature valid for the name");
    BigNumber recovered;
    VornCrypt_DecodePublic(&public_key, &recovered, &read);
    std::printf("   recovered   %s\n", FormatHex(recovered).c_str());
    step(Compare(recovered, value) == 0, "recovered value is the checksum");
    const BigNumber other = NameValue("Alan Turing");
    step(VornCrypt_Verify(&public_key, &other, &read) == 0, "refused for the name \"Alan Turing\"");
    NumberPair tampered = read;
    tampered.second.word[1] ^= 0x0010;
    step(VornCrypt_Verify(&public_key, &value, &tampered) == 0,
         "refused once a pair word is changed");

    std::puts("5. The vendor hands the customer a secret value.");
    BigNumber sender_secret;
    if (!DrawScalar(sender_secret)) return RandomSourceFailure();
    BigNumber message;
    VornCrypt_EncodeSecret(&public_key, &message, &sender_secret);
    std::printf("   message     %s\n", FormatHex(message).c_str());
    BigNumber receiver_secret;
    VornCrypt_DecodeSecret(&private_key, &message, &receiver_secret);
    step(!IsZero(sender_secret) && Compare(sender_secret, receiver_secret) == 0,
         "both sides hold the same shared value");

    VornCrypt_PairEnd(&pair);
    VornCrypt_PairEnd(&read);
    WipeNumber(private_key);
    WipeNumber(sender_secret);
    WipeNumber(receiver_secret);
    std::puts(failures == 0 ? "All steps behaved as they should." : "Some steps FAILED.");
    return failures == 0 ? 0 : kFailure;
}

struct Command {
    const char* name;
    int arguments;
    int (*run)(char** arguments);
};

const Command kCommands[] = {
    {"demo", 0, Demo}, {"keygen", 1, KeyGen},      {"pubkey", 1, PublicKey},
    {"sign", 2, Sign}, {"verify", 3, Verify},      {"crc", 1, Crc},
    {"cook", 1, Cook}, {"cookkey", 1, CookHexKey}, {"--help", 0, Help},
    {"-h", 0, Help},   {"help", 0, Help},          {"--version", 0, Version},
};

// Standard output is held back and written in one piece at the end, where
// a failure to write it is seen with its reason: a public key that never
// arrived must not look like success.
char output_buffer[1 << 16];

int FinishOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return Failure(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return status;
}

int Run(const Command& command, char** arguments) {
    if (VornCrypt_Init() != 0) return Failure("out of memory");
    const int status = command.run(arguments);
    VornCrypt_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    if (argc < 2) return UsageError("no command given");
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        if (argc - 2 != command.arguments) {
            return UsageError(std::string(command.name) + " takes " +
                              std::to_string(command.arguments) + " argument(s)");
        }
        return FinishOutput(Run(command, argv + 2));
    }
    return UsageError(std::string("unknown command '") + argv[1] + "'");
}
