// vorncrypt-server: the key server a web store calls. Signed orders in,
// keys out, every key on record, the revocation list published.
#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "activations.h"
#include "http_server.h"
#include "options.h"
#include "revocation.h"
#include "secret_files.h"
#include "secrets.h"
#include "server_context.h"
#include "storage.h"
#include "vendor_key.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;
// Failed authentications an address may make in a window before it waits.
constexpr int kMostFailures = 20;
constexpr int64_t kFailureWindow = 60;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vorncrypt-server: %s\n", message.c_str());
    return kFailure;
}

// The key file's passphrase: the file given, else the systemd credential
// vendor.passphrase where the service has credentials.
PassphraseSource PassphraseOf(const ServerOptions& options) {
    std::string path = options.passphrase_file;
    const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
    if (path.empty() && credentials != nullptr) path = std::string(credentials) + "/vendor.passphrase";
    return [path](Passphrase& passphrase) -> std::string {
        if (path.empty()) return "give its passphrase's file with --passphrase-file FILE";
        return ReadPassphraseFile(path.c_str(), passphrase);
    };
}

int Migrate(const ServerOptions& options) {
    std::vector<int> applied;
    std::string problem;
    const auto storage = OpenStorage(options.db, 1, true, applied, problem);
    if (storage == nullptr) return Fail(problem);
    if (applied.empty()) std::printf("the database is at the schema already\n");
    for (const int version : applied) std::printf("applied schema version %d\n", version);
    return 0;
}

// Answers an activation request text, from the file or standard input,
// with its token on standard output: the seat is counted in the database
// as any activation's.
int AnswerOffline(const ServerOptions& options) {
    std::string text;
    if (options.positional.empty() || options.positional[0] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(options.positional[0], std::ios::binary);
        if (!file) return Fail("cannot read the request '" + options.positional[0] + "'");
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    VendorKey key;
    std::string problem = key.Load(options.key_path, PassphraseOf(options));
    if (!problem.empty()) return Fail(problem);
    std::vector<int> applied;
    const auto storage = OpenStorage(options.db, 1, false, applied, problem);
    if (storage == nullptr) return Fail(problem);
    Metrics metrics;
    FailureLimiter limiter(kMostFailures, kFailureWindow);
    ServerContext context{key, {}, {}, *storage, metrics, limiter, options.activations};
    std::string token;
    problem = ActivateOffline(context, text, token);
    if (!problem.empty()) return Fail(problem);
    std::printf("%s\n", token.c_str());
    return 0;
}

// Waits for SIGTERM or SIGINT, which every other thread has blocked, and
// stops the server; the other threads wind down and the key is wiped.
void StopOnSignal(HttpServer& server, const sigset_t& signals) {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
}

int Serve(const ServerOptions& options) {
    // No core dump and no other process of this user reads the key.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Blocked before any thread starts (the storage starts its own), so
    // that every thread inherits it and SIGTERM comes to the one thread
    // that waits for it, which stops the server and lets the key be wiped.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    VendorKey key;
    std::string problem = key.Load(options.key_path, PassphraseOf(options));
    if (!problem.empty()) return Fail(problem);
    std::vector<std::string> secrets;
    problem = ReadOrderSecrets(options.order_secrets, secrets);
    if (!problem.empty()) return Fail(problem);
    std::vector<AdminToken> tokens;
    if (!options.admin_tokens.empty()) problem = ReadAdminTokens(options.admin_tokens, tokens);
    if (!problem.empty()) return Fail(problem);
    std::vector<int> applied;
    const auto storage = OpenStorage(options.db, options.db_connections, false, applied, problem);
    if (storage == nullptr) return Fail(problem);
    Metrics metrics;
    FailureLimiter limiter(kMostFailures, kFailureWindow);
    ServerContext context{key,     std::move(secrets), std::move(tokens), *storage,
                          metrics, limiter,            options.activations};
    problem = EnsureList(context);
    if (!problem.empty()) return Fail(problem);

    HttpServer server(context, options.listen);
    problem = server.Bind();
    if (!problem.empty()) return Fail(problem);
    std::printf("vorncrypt-server: listening on %s://%s:%d\n",
                options.listen.tls_certificate.empty() ? "http" : "https",
                options.listen.host.c_str(), server.Port());
    std::fflush(stdout);
    std::thread stopper([&] { StopOnSignal(server, signals); });
    // Used signatures are remembered only as long as they could be used.
    // The wait ends at once when the server stops, so that stopping takes
    // no longer than the requests in flight.
    std::mutex stop_mutex;
    std::condition_variable stop_wanted;
    bool stopped = false;
    std::thread forgetter([&] {
        std::unique_lock<std::mutex> lock(stop_mutex);
        while (!stop_wanted.wait_for(lock, std::chrono::minutes(1), [&] { return stopped; })) {
            lock.unlock();
            storage->Write([](Transaction& transaction) {
                transaction.ForgetSignatures(Now());
                return true;
            });
            lock.lock();
        }
    });
    server.Serve();
    {
        std::lock_guard<std::mutex> lock(stop_mutex);
        stopped = true;
    }
    stop_wanted.notify_all();
    stopper.join();
    forgetter.join();
    for (std::string& secret : context.order_secrets) Wipe(secret.data(), secret.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    const std::string refused =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    if (!refused.empty()) {
        std::fprintf(stderr, "vorncrypt-server: %s\n%s", refused.c_str(), kServerUsage);
        return kUsageError;
    }
    if (options.command == "help") {
        std::fputs(kServerUsage, stdout);
        return 0;
    }
    if (options.command == "version") {
        std::printf("vorncrypt-server %d.%d.%d\n", VORNCRYPT_VERSION_MAJOR, VORNCRYPT_VERSION_MINOR,
                    VORNCRYPT_VERSION_PATCH);
        return 0;
    }
    if (options.command == "secret") {
        const std::string problem = CreateSecretFile(options.positional[0]);
        return problem.empty() ? 0 : Fail(problem);
    }
    if (options.command == "token") {
        const std::string problem = AddTokenLine(options.positional[1], options.positional[0]);
        return problem.empty() ? 0 : Fail(problem);
    }
    if (VornCrypt_Init() != 0) return Fail("out of memory");
    const int status = options.command == "migrate"            ? Migrate(options)
                       : options.command == "activate-offline" ? AnswerOffline(options)
                                                               : Serve(options);
    VornCrypt_Quit();
    return status;
}
