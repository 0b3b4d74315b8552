// activate and deactivate: the key server's /v1/activations, over
// cpp-httplib (with OpenSSL for https) in the builds that have it.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "activation_commands.h"
#include "messages.h"
#include "vorncrypt_license.h"

// Debian's cpp-httplib is a library built with these; its header must be
// read with them too.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace {

constexpr int kSeconds = 30;

// Sends body with method to URL's /v1/activations: empty when answered,
// with the status and the answer's JSON, else why not.
std::string Send(const std::string& url, const std::string& method, const std::string& body,
                 int& status, nlohmann::json& answer) {
    const bool https = url.compare(0, 8, "https://") == 0;
    if (!https && url.compare(0, 7, "http://") != 0) {
        return "the server's URL starts with https:// (or http://)";
    }
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const size_t path = base.find('/', https ? 8 : 7);
    const std::string route = (path == std::string::npos ? "" : base.substr(path)) +
                              "/v1/activations";
    httplib::Client client(base.substr(0, path));
    client.set_connection_timeout(kSeconds);
    client.set_read_timeout(kSeconds);
    client.set_write_timeout(kSeconds);
    const httplib::Result result = method == "DELETE"
                                       ? client.Delete(route, body, "application/json")
                                       : client.Post(route, body, "application/json");
    if (!result) return "cannot reach " + url + ": " + httplib::to_string(result.error());
    status = result->status;
    answer = nlohmann::json::parse(result->body, nullptr, false);
    if (!answer.is_object()) return "the server's answer is no JSON object";
    return {};
}

// The body of an activation's request, of the command line's NAME, KEY
// and --machine, and with the token for a deactivation.
std::string Body(const Arguments& arguments, const std::string* token) {
    nlohmann::json body;
    body["name"] = arguments.positional[1];
    body["encoding"] = arguments.options.encoding.Name();
    body["key"] = arguments.positional[2];
    body["machine"] = arguments.options.machine;
    if (token != nullptr) body["token"] = *token;
    return body.dump();
}

// The server's refusal as a message: its code, its message, and a full
// license's seats.
int Refused(const nlohmann::json& answer, int status) {
    std::string message = answer.value("error", "error " + std::to_string(status)) + ": " +
                          answer.value("message", "refused");
    if (answer.contains("seats") && answer["seats"].is_number()) {
        message += " (" + answer["active"].dump() + " of " + answer["seats"].dump() + " held)";
    }
    return Failure(message);
}

int Call(const Arguments& arguments, const std::string* token) {
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    if (!VornCryptMachine_Parse(arguments.options.machine.c_str(), machine)) {
        return UsageError("--machine takes the machine's id, 64 hex digits (vorncrypt "
                          "machine-id prints it)");
    }
    int status = 0;
    nlohmann::json answer;
    const std::string problem = Send(arguments.positional[0], token ? "DELETE" : "POST",
                                     Body(arguments, token), status, answer);
    if (!problem.empty()) return Failure(problem);
    if (status != 200) return Refused(answer, status);
    if (arguments.options.json) {
        std::printf("%s\n", answer.dump().c_str());
    } else if (token == nullptr) {
        std::printf("%s\n", answer.value("token", "").c_str());
    } else if (answer.value("freed", false)) {
        std::printf("freed seat %d\n", answer.value("seat", 0));
    } else {
        std::printf("no seat was held\n");
    }
    return 0;
}

}  // namespace

int ActivateCommand(const Arguments& arguments) { return Call(arguments, nullptr); }

int DeactivateCommand(const Arguments& arguments) { return Call(arguments, &arguments.positional[3]); }
