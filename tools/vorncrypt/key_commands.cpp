/*
 * Creates, shows and re-encrypts private key files, and lends a file's private key to other
 * commands. Reading a private key goes through WithKeyFile, which settles the passphrase options,
 * reads the file, runs a callback on the key and wipes it; PublicKey and ChangePassphrase do their
 * rewriting inside that callback, because the key exists nowhere else. The helpers that obtain a
 * passphrase or a public key return a reason as text, empty for success, and the commands turn it
 * into an exit status. KeyGen starts from no file: it draws a key, writes the key file, then the
 * serial file, and takes the first back when the second fails.
 */
#include "key_commands.h"

#include <cstdio>

#include "issuing.h"
#include "messages.h"
#include "numbers.h"
#include "secrets.h"
#include "serials.h"
#include "terminal.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Ends in a space, because the messages append the path straight after it.
const char kRewrite[] = "vorncrypt pubkey --rewrite ";

// A key file that cannot be used: the system's reason, a refusal to use a
// key others may reach, an argument that names no key file, or a
// passphrase that was not given or does not open it. Errors in the file's
// data get no hint at the usage; they are no mistake of the command line.
int KeyFileError(const std::string& path, const char* action, const KeyFileResult& result) {
    const std::string quoted = Quoted(path);
    switch (result.outcome) {
        // action is a bare verb that completes the sentence: "read", "create" or "rewrite".
        case KeyFileOutcome::kSystemError:
            return Failure(std::string("cannot ") + action + " key file " + quoted + ": " +
                           result.detail);
        case KeyFileOutcome::kAccessibleByOthers:
            return Failure("key file " + quoted + " is accessible by others (" + result.detail +
                           "); a private key file must be its owner's alone" +
                           (result.remedy.empty() ? "" : ": " + result.remedy));
        case KeyFileOutcome::kNotARegularFile:
            return InputError(quoted + " is not a regular file, so not a key file");
        case KeyFileOutcome::kWrongForm:
            return InputError(quoted + " is not a private key file: " + result.detail);
        case KeyFileOutcome::kNoPassphrase:
            return Failure("key file " + quoted +
                           " is encrypted, and its passphrase could not be read: " + result.detail);
        case KeyFileOutcome::kWrongPassphrase:
            return Failure("the passphrase is not that of key file " + quoted +
                           " (or its sealed key is damaged)");
        case KeyFileOutcome::kNoEncryption:
            return InputError(
                "key file " + quoted +
                " is encrypted, which this build can neither read nor write (it was built "
                "without libcrypto); a build that has it can store it in the clear: "
                "vorncrypt passphrase --no-passphrase " +
                path);
        // Callers come here with a failure, so this case is there to complete the switch. With no
        // default label, a compiler that checks switches over enums can point out an outcome added
        // later.
        case KeyFileOutcome::kOk:
            break;
    }
    return 0;
}

// The passphrase of a key file to read, from where the options say, or
// asked on the terminal.
PassphraseSource CurrentPassphrase(const PassphraseOptions& options, const std::string& path) {
    // Nothing is read or asked until the source is called. It holds options by reference and the
    // path by copy, so the options must outlive it; in WithKeyFile they belong to the caller's
    // arguments, which do.
    return [&options, path](Passphrase& passphrase) {
        if (!options.file.empty()) {
            const std::string problem = ReadPassphraseFile(options.file.c_str(), passphrase);
            return problem.empty() ? problem
                                   : "passphrase file " + Quoted(options.file) + ": " + problem;
        }
        // A negative number stands for no descriptor, so 0, standard input, counts as one that was
        // given.
        if (options.descriptor >= 0) {
            const std::string problem = ReadPassphraseDescriptor(options.descriptor, passphrase);
            return problem.empty()
                       ? problem
                       : "descriptor " + std::to_string(options.descriptor) + ": " + problem;
        }
        const std::string problem =
            AskOnTerminal("Passphrase for key file " + Quoted(path) + ": ", passphrase);
        // Pressing Enter alone counts as giving no passphrase. The prompt itself worked, so this
        // reason goes without the hint at the other options that a failed prompt gets below.
        if (problem.empty() && passphrase.Size() == 0) return std::string("none was typed");
        return problem.empty()
                   ? problem
                   : problem + "; give --passphrase-file FILE or --passphrase-fd N instead";
    };
}

// A new key file's passphrase: from a file or a descriptor, or typed twice
// on the terminal. Empty when passphrase holds it, else the reason.
std::string NewPassphrase(const std::string& file, int descriptor, const std::string& path,
                          Passphrase& passphrase) {
    // The order is that of CurrentPassphrase: file, descriptor, terminal. What comes from a file
    // or a descriptor is taken after one reading; the second request below guards against a slip
    // in typing that nobody could see.
    if (!file.empty()) {
        const std::string problem = ReadPassphraseFile(file.c_str(), passphrase);
        return problem.empty() ? problem : "passphrase file " + Quoted(file) + ": " + problem;
    }
    if (descriptor >= 0) {
        const std::string problem = ReadPassphraseDescriptor(descriptor, passphrase);
        return problem.empty() ? problem
                               : "descriptor " + std::to_string(descriptor) + ": " + problem;
    }
    std::string problem = AskOnTerminal("New passphrase for " + Quoted(path) + ": ", passphrase);
    if (!problem.empty()) {
        return problem +
               "; give --passphrase-file FILE or --passphrase-fd N, or --no-passphrase "
               "for a key in the clear";
    }
    // Tested before the second prompt, so that nobody has to repeat an answer that is refused
    // anyway.
    if (passphrase.Size() == 0) {
        return "an empty passphrase would protect nothing; --no-passphrase keeps a key in the "
               "clear";
    }
    Passphrase again;
    problem = AskOnTerminal("The same passphrase again: ", again);
    if (problem.empty() && !again.Equals(passphrase)) problem = "the two passphrases differ";
    // A failed second prompt or a mismatch also drops the first passphrase, so a reason never
    // comes back together with a passphrase that looks usable.
    if (!problem.empty()) passphrase.Clear();
    return problem;
}

// Two places for one passphrase, or one beside --no-passphrase, leave it
// unclear which was meant; empty when the options agree.
std::string ClashingPassphrases(const PassphraseOptions& options, bool none_is_new) {
    if (!options.file.empty() && options.descriptor >= 0) {
        return "--passphrase-file and --passphrase-fd both give the passphrase: give one";
    }
    if (!options.new_file.empty() && options.new_descriptor >= 0) {
        return "--new-passphrase-file and --new-passphrase-fd both give the new passphrase: give "
               "one";
    }
    // none_is_new tells which pair of options --no-passphrase contradicts. For keygen (false) the
    // plain pair gives the new file's passphrase, so it clashes. For a command on an existing file
    // (true) the plain pair opens that file: with --no-passphrase and --passphrase-file F, given
    // is false, and F opens the key that is then written in the clear.
    const bool given = none_is_new ? !options.new_file.empty() || options.new_descriptor >= 0
                                   : !options.file.empty() || options.descriptor >= 0;
    if (options.none && given) {
        return std::string("--no-passphrase writes the key in the clear, so --") +
               (none_is_new ? "new-" : "") + "passphrase-file or --" + (none_is_new ? "new-" : "") +
               "passphrase-fd has nothing to do: give one or the other";
    }
    return {};
}

BigNumber PublicKeyOf(const BigNumber& private_key) {
    BigNumber public_key;
    VornCrypt_MakePublicKey(&public_key, &private_key);
    return public_key;
}

std::string PublicKeyText(const BigNumber& public_key, bool c_format) {
    return c_format ? FormatCInitialiser(public_key) : FormatHex(public_key);
}

// Prints the public key, and writes it to --out when given.
int ShowPublicKey(const Options& options, const BigNumber& public_key) {
    // The file is written before the key is printed, so a failed write ends with an error and no
    // key on the output.
    if (!options.out.empty()) {
        const KeyFileResult written = WritePublicKeyFile(options.out.c_str(), public_key);
        // From a write, this outcome speaks of what already stands at the path. The detail
        // completes the sentence after the quoted name, and the file there is not replaced.
        if (written.outcome == KeyFileOutcome::kWrongForm) {
            return InputError(Quoted(options.out) + " " + written.detail +
                              ", so it is left as it is");
        }
        if (written.outcome != KeyFileOutcome::kOk) {
            return Failure("cannot write public-key file " + Quoted(options.out) + ": " +
                           written.detail);
        }
    }
    std::printf("%s\n", PublicKeyText(public_key, options.c_format).c_str());
    return 0;
}

}  // namespace

// Needs one positional argument at least. What use returns becomes the command's status. The key
// it receives is a local of this function, so use must not keep a reference or pointer to it after
// returning.
int WithKeyFile(const Arguments& arguments,
                const std::function<int(const BigNumber& private_key)>& use) {
    const std::string& path = arguments.positional[0];
    // Checked before the file is opened, so contradicting options end as a usage error and no
    // passphrase is asked for.
    const std::string clash = ClashingPassphrases(arguments.options.passphrase, true);
    if (!clash.empty()) return UsageError(clash);
    // Zeroed so that it holds a defined value even when the read fails.
    BigNumber private_key{};
    const KeyFileResult read = ReadKeyFile(
        path.c_str(), CurrentPassphrase(arguments.options.passphrase, path), private_key);
    // With --rewrite the warning is left out, because that run is about to do what it advises.
    if (read.outcome == KeyFileOutcome::kOk && read.unchecked && !arguments.options.rewrite) {
        Warning("key file " + Quoted(path) +
                " holds no public key, so damage to it cannot be seen; add it with '" + kRewrite +
                path + "'");
    }
    // The status is held back rather than returned at once, so that the wipe below follows a
    // failed read as well as a finished use.
    const int status =
        read.outcome == KeyFileOutcome::kOk ? use(private_key) : KeyFileError(path, "read", read);
    WipeNumber(private_key);
    return status;
}

// What can be refused without touching the disk comes first: clashing options, a build that cannot
// encrypt, a missing passphrase, a failed random source. A return from any of these leaves no new
// file behind.
int KeyGen(const Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    const PassphraseOptions& options = arguments.options.passphrase;
    // The plain passphrase options describe the file about to be made, hence false: here they do
    // contradict --no-passphrase.
    const std::string clash = ClashingPassphrases(options, false);
    if (!clash.empty()) return UsageError(clash);
    if (!options.none && !KeyEncryptionAvailable()) {
        return InputError(
            "this build cannot encrypt a key file (it was built without libcrypto); "
            "--no-passphrase writes the private key in the clear");
    }
    Passphrase passphrase;
    if (!options.none) {
        const std::string problem =
            NewPassphrase(options.file, options.descriptor, path, passphrase);
        if (!problem.empty()) return Failure(problem + "; " + Quoted(path) + " was not written");
    }
    BigNumber private_key;
    if (!DrawScalar(private_key)) return RandomSourceFailure();
    // A null passphrase asks for a key in the clear. The last argument is false because the file
    // has to be new; the commands that rewrite an existing file pass true.
    const KeyFileResult written =
        WriteKeyFile(path.c_str(), private_key, options.none ? nullptr : &passphrase, false);
    // Both secrets are cleared before the outcome is looked at, so the error returns below need no
    // cleaning up of their own. The public key must be derived before the private key is wiped,
    // since the serial file and the output still need it.
    passphrase.Clear();
    const BigNumber public_key = PublicKeyOf(private_key);
    WipeNumber(private_key);
    if (written.outcome != KeyFileOutcome::kOk) return KeyFileError(path, "create", written);
    // The serial file is this key's own from its first license on; one
    // left by another key is not taken over.
    const std::string serial_problem = CreateSerialFile(SerialFileOf(path), public_key);
    if (!serial_problem.empty()) {
        // A key without a serial file of its own is not kept. The file removed is the one this run
        // has just created, because a failed write has returned above.
        std::remove(path.c_str());
        return Failure(serial_problem + " (one left by another key must be moved away first); " +
                       Quoted(path) + " was removed again");
    }
    std::printf("%s\n", FormatHex(public_key).c_str());
    return 0;
}

// An encrypted file states its public key, which only the passphrase
// confirms; a file in the clear is read whole and its public key derived.
int PublicKey(const Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    const Options& options = arguments.options;
    // First tries what the file states openly, which takes no passphrase. A read that fails here
    // is not reported: control goes on to WithKeyFile, which reads the file again and explains the
    // failure.
    BigNumber stated{};
    const KeyFileResult form = ReadStatedPublicKey(path.c_str(), stated);
    if (form.outcome == KeyFileOutcome::kOk && form.encrypted) {
        // Only a warning: the public key is still shown, and the status is that of showing it.
        if (options.rewrite) {
            Warning("key file " + Quoted(path) +
                    " is encrypted, and holds its public key already: it is left as it is");
        }
        return ShowPublicKey(options, stated);
    }
    return WithKeyFile(arguments, [&](const BigNumber& private_key) {
        // Rewriting comes before showing, so a failed rewrite prints no public key.
        if (options.rewrite) {
            // A link stays, and the file it points to changes.
            const std::string target = ResolvedLink(path);
            // An encrypted file has been answered above, so the null passphrase keeps a key in the
            // clear as it was.
            const KeyFileResult written = WriteKeyFile(target.c_str(), private_key, nullptr, true);
            if (written.outcome != KeyFileOutcome::kOk) {
                return KeyFileError(target, "rewrite", written);
            }
        }
        // Derived from the private key just read, not taken from stated, which may have stayed
        // zero.
        return ShowPublicKey(options, PublicKeyOf(private_key));
    });
}

// Opens the file with the plain passphrase options and writes the same private key back under the
// new ones, or in the clear. The key pair does not change, so its public key and the keys already
// issued with it stay as they were. The new passphrase is asked for only after the old one has
// opened the file.
int ChangePassphrase(const Arguments& arguments) {
    const std::string& path = arguments.positional[0];
    const PassphraseOptions& options = arguments.options.passphrase;
    // Stands before the read, so that nobody types the old passphrase for a rewrite this build
    // cannot do. Writing in the clear needs no encryption and passes.
    if (!options.none && !KeyEncryptionAvailable()) {
        return InputError("this build cannot encrypt a key file (it was built without libcrypto)");
    }
    return WithKeyFile(arguments, [&](const BigNumber& private_key) {
        Passphrase passphrase;
        if (!options.none) {
            const std::string problem =
                NewPassphrase(options.new_file, options.new_descriptor, path, passphrase);
            if (!problem.empty()) return Failure(problem + "; " + Quoted(path) + " is unchanged");
        }
        // A link stays, and the file it points to changes.
        const std::string target = ResolvedLink(path);
        const KeyFileResult written =
            WriteKeyFile(target.c_str(), private_key, options.none ? nullptr : &passphrase, true);
        if (written.outcome != KeyFileOutcome::kOk) return KeyFileError(target, "rewrite", written);
        std::printf("%s: %s\n", path.c_str(),
                    options.none ? "the private key is in the clear now"
                                 : "encrypted with the new passphrase");
        return 0;
    });
}

// Hex is tried first, so an argument like ab12 is taken as a number even when a file of that name
// exists; ./ab12 names the file. When a reason is returned, public_key may already hold the
// refused number, so callers must go by the text and not by the number.
std::string ReadPublicArgument(const std::string& argument, BigNumber& public_key) {
    const bool hex = ParseHex(argument, public_key);
    if (!hex) {
        const KeyFileResult read = ReadStatedPublicKey(argument.c_str(), public_key);
        if (read.outcome == KeyFileOutcome::kSystemError) {
            return "PUBLIC " + Quoted(argument) +
                   " is neither a public key's hex nor a file that holds one (" + read.detail +
                   "); 'vorncrypt pubkey KEYFILE' prints a key file's";
        }
        // Must come before the general case below, which also matches these files and would give a
        // bare refusal in place of the two commands that help.
        if (read.outcome != KeyFileOutcome::kOk && read.unchecked) {
            return "PUBLIC " + Quoted(argument) +
                   " is a key file of 1.x, which holds no public key: 'vorncrypt pubkey " +
                   argument + "' prints it, and '" + kRewrite + argument + "' adds it to the file";
        }
        if (read.outcome != KeyFileOutcome::kOk) {
            return "PUBLIC " + Quoted(argument) + " holds no public key: " +
                   (read.detail.empty() ? "it is not a regular file" : read.detail);
        }
    }
    // Hex and file contents meet here and pass the same test: being well formed does not make a
    // number a point that a key could be valid for.
    if (!IsUsablePublicKey(public_key)) {
        return "PUBLIC " + (hex ? std::string("is") : Quoted(argument) + " holds") +
               " no usable public key (a point of the key pairs' group other than O), so no key "
               "could be valid for it";
    }
    return {};
}
