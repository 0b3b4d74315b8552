/*
 * Turns the command line's words into a ServerOptions and refuses combinations the server does not
 * take. ParseOptions reads the words once from left to right, storing values as they come, and
 * then settles what depends on several options together: the churn period's default, the number of
 * arguments and, for serving, the key, the secrets and the transport. No file is opened here, so a
 * wrong path shows up only later. After a refusal the options may be half filled and should not be
 * used.
 */
#include "options.h"

#include <cstdlib>
#include <utility>

const char kServerUsage[] =
    "usage: vorncrypt-server --key FILE [--passphrase-file FILE] --order-secrets FILE\n"
    "                        [--admin-tokens FILE]\n"
    "                        [--db sqlite:PATH|postgresql://...] [--listen HOST:PORT]\n"
    "                        [--tls-cert FILE --tls-key FILE] [--behind-proxy]\n"
    "                        [--db-connections N] [--connections N]\n"
    "                        [--lease DURATION] [--churn-limit N] [--churn-period DURATION]\n"
    "       vorncrypt-server migrate --db URL    brings the database to this server's schema\n"
    "       vorncrypt-server activate-offline --key FILE [--passphrase-file FILE] --db URL\n"
    "                        [--lease DURATION] [REQUEST]\n"
    "                                            answers an activation request (a file, or\n"
    "                                            standard input) with its token\n"
    "       vorncrypt-server secret FILE         a new file of one fresh order secret\n"
    "       vorncrypt-server token SCOPES FILE   adds a fresh admin token of SCOPES (read,\n"
    "                                            issue, revoke, metrics, joined by commas)\n"
    "       vorncrypt-server --help | --version\n"
    "It serves on 127.0.0.1:8080 by default (port 0: any free one); a plain-HTTP listen on\n"
    "another address needs --behind-proxy (a proxy in front that speaks TLS). The key file\n"
    "is the tool's (vorncrypt keygen); an encrypted one opens with the first line of the\n"
    "passphrase file, or of the systemd credential vendor.passphrase. Secrets, tokens and\n"
    "passphrases come from files only their owner may read. A token's lease lasts 30 days\n"
    "(DURATION: N followed by m, h or d); a license frees at most 3 seats by deactivation\n"
    "in a lease's time. See docs/server.md.\n";

namespace {

// Takes decimal digits alone, so signs, spaces and trailing letters are refused. The limit of six
// digits keeps atoi within an int. The number is stored before the range check, so it may hold a
// value out of range when this returns false.
bool Number(const std::string& text, int least, int most, int& number) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::atoi(text.c_str());
    return number >= least && number <= most;
}

std::string TakeListen(const std::string& value, ListenSettings& listen) {
    // The last colon splits host from port, so that an IPv6 host keeps its own colons: [::1]:8080
    // gives port 8080 and host [::1], which then loses its brackets.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return "--listen takes HOST:PORT";
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!Number(value.substr(colon + 1), 0, 65535, listen.port)) {
        return "--listen takes HOST:PORT, a port from 0 to 65535";
    }
    listen.host = host;
    return {};
}

// N minutes, hours or days, of 1 minute to 10 years.
bool TakeDuration(const std::string& text, int64_t& minutes) {
    static const std::pair<char, int64_t> kUnits[] = {{'m', 1}, {'h', 60}, {'d', 1440}};
    int number = 0;
    // 999999 is the most that Number's six digits can give; the real ceiling is tested below, once
    // the unit is applied. 3650 days are 5256000 minutes, so 87600h passes and 87601h does not.
    if (text.size() < 2 || !Number(text.substr(0, text.size() - 1), 1, 999999, number)) return false;
    for (const auto& unit : kUnits) {
        if (text.back() == unit.first) {
            minutes = number * unit.second;
            return minutes <= 3650 * 1440;
        }
    }
    return false;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.compare(0, 4, "127.") == 0;
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& words, ServerOptions& options) {
    options.command = "serve";
    size_t i = 0;
    // A command counts only as the first word; later on, the same word is an ordinary argument.
    if (!words.empty() && (words[0] == "migrate" || words[0] == "activate-offline" ||
                           words[0] == "secret" || words[0] == "token")) {
        options.command = words[0];
        i = 1;
    }
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Returns at once, before the checks after the loop, so that help needs no key and ignores
        // whatever follows it.
        if (word == "--help" || word == "-h") {
            options.command = "help";
            return {};
        }
        if (word == "--version") {
            options.command = "version";
            return {};
        }
        if (word == "--behind-proxy") {
            options.listen.behind_proxy = true;
            continue;
        }
        // A lone - lands here too, which is how activate-offline is told to read standard input.
        if (word.compare(0, 2, "--") != 0) {
            options.positional.push_back(word);
            continue;
        }
        // From here on an option takes the next word as its value, whatever it looks like: --key
        // --db makes --db the key's path. An option in last place is refused here, before its name
        // is checked.
        if (i + 1 == words.size()) return word + " needs a value";
        const std::string& value = words[++i];
        if (word == "--key") {
            options.key_path = value;
        } else if (word == "--passphrase-file") {
            options.passphrase_file = value;
        } else if (word == "--db") {
            options.db = value;
        } else if (word == "--order-secrets") {
            options.order_secrets = value;
        } else if (word == "--admin-tokens") {
            options.admin_tokens = value;
        } else if (word == "--tls-cert") {
            options.listen.tls_certificate = value;
        } else if (word == "--tls-key") {
            options.listen.tls_key = value;
        } else if (word == "--listen") {
            const std::string refused = TakeListen(value, options.listen);
            if (!refused.empty()) return refused;
        } else if (word == "--db-connections") {
            if (!Number(value, 1, 1000, options.db_connections)) {
                return "--db-connections takes 1 to 1000";
            }
        } else if (word == "--lease") {
            if (!TakeDuration(value, options.activations.lease_minutes)) {
                return "--lease takes a duration: N followed by m, h or d (15m, 30d), at most 3650d";
            }
        } else if (word == "--churn-limit") {
            if (!Number(value, 0, 65535, options.activations.churn_limit)) {
                return "--churn-limit takes 0 to 65535 deactivations";
            }
        } else if (word == "--churn-period") {
            int64_t minutes = 0;
            if (!TakeDuration(value, minutes)) {
                return "--churn-period takes a duration: N followed by m, h or d";
            }
            // Kept in seconds, while the lease stays in minutes: 2h is 120 minutes and becomes
            // 7200.
            options.activations.churn_seconds = minutes * 60;
            options.churn_period_given = true;
        } else if (word == "--connections") {
            if (!Number(value, 1, 10000, options.listen.limits.connections)) {
                return "--connections takes 1 to 10000";
            }
        } else {
            return "unknown option " + word;
        }
    }
    // Decided after the loop so that the order of the options does not matter. With --lease 1h
    // alone, 60 minutes become a churn period of 3600 seconds.
    if (!options.churn_period_given) {
        options.activations.churn_seconds = options.activations.lease_minutes * 60;
    }
    const size_t wanted = options.command == "secret" ? 1 : options.command == "token" ? 2 : 0;
    if (options.command == "activate-offline") {
        if (options.positional.size() > 1) return "activate-offline takes one request file at most";
        return options.key_path.empty() ? "activate-offline needs --key FILE, the vendor's key file"
                                        : "";
    }
    // main indexes positional for secret and token without looking at its size, so the count must
    // match exactly. activate-offline has returned by now, since its one argument is optional.
    if (options.positional.size() != wanted) {
        return options.command == "serve" ? "unexpected argument '" + options.positional[0] + "'"
                                          : options.command + " takes " + std::to_string(wanted) +
                                                " argument(s)";
    }
    if (options.command != "serve") return {};
    if (options.key_path.empty()) return "the server needs --key FILE, a vendor's key file";
    if (options.order_secrets.empty()) return "the server needs --order-secrets FILE";
    const bool tls = !options.listen.tls_certificate.empty();
    // Each side is true when its file was given, so a certificate without a key is refused, as is
    // a key without a certificate, while both or neither pass.
    if (tls != !options.listen.tls_key.empty()) return "--tls-cert and --tls-key go together";
    if (!tls && !options.listen.behind_proxy && !IsLoopback(options.listen.host)) {
        return "plain HTTP on " + options.listen.host +
               " would carry keys in the clear: give --tls-cert and --tls-key, or --behind-proxy "
               "when a proxy in front speaks TLS";
    }
    return {};
}
