// Arbitrary requests into the key server's handler, on every route, over a
// SQLite database on a tmpfs. The first byte picks the route and its
// method (the keys' and orders' routes, or with its bit 6 the
// activations'), the second how the request is made (an order's
// signature, valid, wrong or stale, or none; for an activation, a license
// key of the vendor's for the body's name put in its "key", with a token
// of it for the body's machine in its "token"; which admin token; the
// answer's format); the rest is the route's query or serial (and
// machine), a line end, and the body. Orders are signed as a store signs
// them, and activations carry genuine licenses and tokens, so that the
// fuzzer reaches past the signature and the key into their reading and
// their storage.
//
// Every answer must be one the routes give: a known status, a JSON error
// with its code and message for each refusal, no secret, token or private
// key in it; an order answered with keys must be answered alike when it
// is sent again; and an activation answered with a token must be given a
// token that checks for its name, key and machine, of a seat the license
// has.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "key_file.h"
#include "key_items.h"
#include "numbers.h"
#include "order_signature.h"
#include "private_file.h"
#include "request_handler.h"
#include "secret_files.h"
#include "server_context.h"
#include "storage.h"
#include "vendor_key.h"

namespace {

const char kSecret[] = "the order secret of the fuzzer's store";
const char kPrivateKey[] = "1f3b5d7f9a2c4e6a8b0d2f4a6c8e0b1d3f5a7c9e2b4d6f8a0c1e3b5d7f9a";
const char* const kTokens[] = {"read,issue,revoke,metrics token-of-every-scope",
                               "read token-that-reads-alone"};

// The server's parts, made once for the whole run.
struct Server {
    VendorKey key;
    std::unique_ptr<Storage> storage;
    Metrics metrics;
    FailureLimiter limiter{1 << 30, 60};  // failed attempts fuzz on, unlimited
    std::unique_ptr<ServerContext> context;
};

// The run's folder, removed at its end, and when a check fails.
std::string folder;

void RemoveFolder() {
    if (folder.empty()) return;
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", folder.c_str());
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_request_handler: %s\n", what);
    RemoveFolder();
    std::abort();
}

std::string MakeFolder() {
    // On a tmpfs where there is one: every order is a commit, flushed.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/vorncrypt-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    return pattern;
}

Server& TheServer() {
    static Server* server = [] {
        if (VornCrypt_Init() != 0) Fail("VornCrypt_Init failed");
        auto* made = new Server;
        folder = MakeFolder();
        BigNumber private_key;
        ParseHex(kPrivateKey, private_key);
        const std::string key_path = folder + "/vendor.key";
        const PassphraseSource none = [](Passphrase&) { return std::string("none"); };
        if (WriteKeyFile(key_path.c_str(), private_key, nullptr, false).outcome !=
                KeyFileOutcome::kOk ||
            !made->key.Load(key_path, none).empty()) {
            Fail("cannot hold the vendor's key");
        }
        std::string tokens;
        for (const char* line : kTokens) tokens += std::string(line) + "\n";
        const std::string token_path = folder + "/admin.tokens";
        std::vector<AdminToken> admin;
        if (CreatePrivateFile(token_path.c_str(), tokens.data(), tokens.size()).outcome !=
                KeyFileOutcome::kOk ||
            !ReadAdminTokens(token_path, admin).empty()) {
            Fail("cannot read the tokens");
        }
        std::vector<int> applied;
        std::string problem;
        made->storage = OpenStorage("sqlite:" + folder + "/keys.db", 1, false, applied, problem);
        if (made->storage == nullptr) Fail(problem.c_str());
        made->context = std::make_unique<ServerContext>(ServerContext{
            made->key, {kSecret}, admin, *made->storage, made->metrics, made->limiter, {}});
        std::atexit(RemoveFolder);
        return made;
    }();
    return *server;
}

const char* const kPaths[] = {"/v1/orders",  "/v1/keys", "/v1/keys/", "/v1/keys/",
                              "/v1/revoked", "/healthz", "/metrics",  ""};
// With kActivations: the activations' routes, and the method each is for.
const char* const kActivationPaths[] = {"/v1/activations", "/v1/activations", "/v1/licenses/",
                                        "/v1/licenses/",   "/v1/activations/offline"};
const char* const kActivationMethods[] = {"POST", "DELETE", "GET", "DELETE", "POST"};
// The seats of every license the fuzzer's activations carry.
constexpr uint16_t kSeats = 3;
const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};

// The bits of the first byte: the route, and a method not the route's own.
constexpr unsigned kRoutes = 7;
constexpr unsigned kMethod = 8;  // the method of the next 2 bits
constexpr unsigned kMethodShift = 4;
constexpr unsigned kActivations = 0x40;
// And of the second.
constexpr unsigned kSignature = 3;  // 2 bits: none, valid, of another body, stale
constexpr unsigned kValid = 1;
constexpr unsigned kTokenShift = 2;    // 2 bits: none, every scope, read alone, a wrong one
constexpr unsigned kText = 0x10;       // Accept: text/plain
constexpr unsigned kCondition = 0x20;  // If-None-Match: the query text

// The method each route is meant for, so that most inputs reach its body.
const char* MethodOf(unsigned route, unsigned choice) {
    if (choice & kMethod) return kMethods[choice >> kMethodShift & 3];
    static const char* const kMeant[] = {"POST", "GET", "POST", "POST", "GET", "GET", "GET", "GET"};
    return kMeant[route];
}

// VornCrypt-Signature as a store sends it, at time t, of body.
std::string SignatureOf(int64_t t, const std::string& body) {
    return "t=" + std::to_string(t) + ",v1=" + OrderSignatureHex(kSecret, t, body);
}

// The query "a=b&c=d" as decoded fields; httplib decodes them likewise.
Fields QueryOf(const std::string& text) {
    Fields fields;
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        const size_t equals = part.find('=');
        fields.emplace_back(part.substr(0, equals),
                            equals == std::string::npos ? "" : part.substr(equals + 1));
        at = end + 1;
    }
    return fields;
}

void AddHeaders(HttpRequest& request, unsigned how, const std::string& head, bool order);

// The name's bytes as the server takes them, in the encoding the body
// names; false when the body has no name it could take.
bool NameBytes(const nlohmann::json& body, KeyName& name) {
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string()) return false;
    name.name = body["name"].get<std::string>();
    if (body.contains("encoding")) {
        if (!body["encoding"].is_string()) return false;
        name.encoding = body["encoding"].get<std::string>();
    }
    bool unknown = false;
    return PrepareKeyName(name, unknown).empty();
}

// A license of the vendor's for the body's name put in the body as its
// key, and with with_token a token of it for the body's machine.
void CarryLicense(std::string& body_text, bool with_token) {
    nlohmann::json body = nlohmann::json::parse(body_text, nullptr, false);
    KeyName name;
    if (!NameBytes(body, name)) return;
    const Server& server = TheServer();
    // The one-time numbers are fixed: the fuzzer's key guards nothing.
    BigNumber one_time;
    ParseHex("2b4d6f8a1c3e5a7c9e0b2d4f6a8c1e3f5b7d9a0c2e4f6a8b1d3f5c7e9a0b", one_time);
    const VornCryptLicense license{7, 0, 0, 0, kSeats,
                                   static_cast<uint32_t>(name.bytes.size() % 17 + 1)};
    char key[133];
    if (!VornCryptLicense_Issue(&server.key.Private(), &one_time, name.bytes.c_str(), &license,
                                key)) {
        return;
    }
    body["key"] = key;
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    if (with_token && body.contains("machine") && body["machine"].is_string() &&
        VornCryptMachine_Parse(body["machine"].get<std::string>().c_str(), machine)) {
        const VornCryptActivation facts{license.serial, 1, 0xffffffffu};
        char token[133];
        if (VornCryptActivation_Sign(&server.key.Private(), &one_time, name.bytes.c_str(), key,
                                     machine, &facts, token)) {
            body["token"] = token;
        }
    }
    body_text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpRequest ActivationRequestOf(unsigned route, unsigned how, const std::string& head,
                                const std::string& body) {
    HttpRequest request;
    route %= sizeof kActivationPaths / sizeof kActivationPaths[0];
    request.method = kActivationMethods[route];
    request.client = "127.0.0.1";
    request.path = kActivationPaths[route];
    request.body = body;
    if (route == 2) request.path += head + "/activations";
    if (route == 3) {
        const size_t slash = head.find('/');
        request.path += head.substr(0, slash) + "/activations/" +
                        (slash == std::string::npos ? "" : head.substr(slash + 1));
    }
    if (route <= 1 && (how & kSignature) != 0) CarryLicense(request.body, (how & kSignature) == 2);
    return request;
}

HttpRequest RequestOf(const uint8_t* data, size_t size) {
    const unsigned route = data[0] & kRoutes, how = data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t line = rest.find('\n');
    const std::string head = rest.substr(0, line);
    const std::string body = line == std::string::npos ? "" : rest.substr(line + 1);
    if ((data[0] & kActivations) != 0) {
        HttpRequest request = ActivationRequestOf(route, how, head, body);
        AddHeaders(request, how, head, false);
        return request;
    }
    HttpRequest request;
    request.method = MethodOf(route, data[0]);
    request.client = "127.0.0.1";
    request.body = body;
    request.path = kPaths[route];
    if (route == 2 || route == 3) {
        request.path += head + (route == 2 ? "/revoke" : "/unrevoke");
    } else if (route == 7) {
        request.path = head;
    } else {
        request.query = QueryOf(head);
    }
    AddHeaders(request, how, head, route == 0);
    return request;
}

// The order's signature (for an order), the admin token, the format and
// the condition that the second byte asks for.
void AddHeaders(HttpRequest& request, unsigned how, const std::string& head, bool order) {
    const unsigned signature = how & kSignature;
    if (order && signature != 0) {
        const int64_t now = Now();
        request.headers.emplace_back("VornCrypt-Signature",
                                     signature == kValid ? SignatureOf(now, request.body)
                                     : signature == 2    ? SignatureOf(now, request.body + " ")
                                                         : SignatureOf(now - 301, request.body));
    }
    const unsigned token = how >> kTokenShift & 3;
    if (token != 0) {
        const std::string line = token == 3 ? " not-a-token-of-ours" : kTokens[token - 1];
        request.headers.emplace_back("Authorization", "Bearer " + line.substr(line.find(' ') + 1));
    }
    if ((how & kText) != 0) request.headers.emplace_back("Accept", "text/plain");
    if ((how & kCondition) != 0) request.headers.emplace_back("If-None-Match", head);
}

const char* const kSecrets[] = {kSecret, kPrivateKey, "token-of-every-scope",
                                "token-that-reads-alone"};

// Whether the request carries a secret where the server keeps what it is
// given or gives it back (a name, an order id, a revocation's reason),
// not as a credential. Such a request is not sent: then any secret in any
// answer, now or later, is one the server let out.
bool CarriesASecret(const HttpRequest& request) {
    for (const char* secret : kSecrets) {
        bool carried = request.body.find(secret) != std::string::npos ||
                       request.path.find(secret) != std::string::npos;
        for (const auto& field : request.query) {
            carried |= (field.first + "=" + field.second).find(secret) != std::string::npos;
        }
        const std::string* condition = request.Header("If-None-Match");
        carried |= condition != nullptr && condition->find(secret) != std::string::npos;
        if (carried) return true;
    }
    return false;
}

void CheckAnswer(const HttpResponse& response) {
    static const int kStatuses[] = {200, 201, 304, 400, 401, 403, 404,
                                    405, 409, 413, 429, 500, 503};
    bool known = false;
    for (const int status : kStatuses) known |= response.status == status;
    if (!known) Fail("a status no route gives");
    if (response.status == 500) Fail("the handler failed");
    for (const char* secret : kSecrets) {
        if (response.body.find(secret) != std::string::npos) Fail("a secret in an answer");
        for (const auto& header : response.headers) {
            if (header.second.find(secret) != std::string::npos) Fail("a secret in a header");
        }
    }
    if (response.status < 400) return;
    const nlohmann::json error = nlohmann::json::parse(response.body, nullptr, false);
    if (!error.is_object() || !error.contains("error") || !error["error"].is_string() ||
        !error.contains("message") || !error["message"].is_string() ||
        error["error"].get<std::string>() != response.cause) {
        Fail("a refusal that is no JSON error naming its cause");
    }
}

// A token given must check for the name, key and machine it was asked for,
// at this minute, of a seat the license has.
void CheckToken(const HttpRequest& request, const HttpResponse& response) {
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    KeyName name;
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    if (!NameBytes(body, name) || !answer.is_object() || !answer["token"].is_string() ||
        !VornCryptMachine_Parse(body["machine"].get<std::string>().c_str(), machine)) {
        Fail("an activation answered without a token of its request");
    }
    VornCryptActivation facts{};
    if (VornCryptActivation_Check(&TheServer().key.Public(), name.bytes.c_str(),
                                  body["key"].get<std::string>().c_str(), machine,
                                  answer["token"].get<std::string>().c_str(), Now() / 60,
                                  &facts) != VORNCRYPT_TOKEN_VALID ||
        facts.seat < 1 || facts.seat > kSeats || answer["seat"] != facts.seat) {
        Fail("a token given that does not check, or of a seat the license lacks");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Server& server = TheServer();
    HttpRequest request = RequestOf(data, size);
    if (CarriesASecret(request)) return 0;
    const HttpResponse response = HandleRequest(*server.context, request);
    CheckAnswer(response);
    if (request.path == "/v1/activations" && request.method == "POST" && response.status == 200) {
        CheckToken(request, response);
    }
    // An order answered with keys is answered alike when a store sends it
    // again, signed anew (another time, so no replay).
    if (request.path == "/v1/orders" && response.status == 200) {
        for (auto& header : request.headers) {
            if (header.first == "VornCrypt-Signature")
                header.second = SignatureOf(Now() + 1, request.body);
        }
        const HttpResponse again = HandleRequest(*server.context, request);
        if (again.status != 200 || again.body != response.body) {
            Fail("an order sent again got other keys");
        }
    }
    return 0;
}
