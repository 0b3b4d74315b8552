#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "request_handler.h"

// Debian's cpp-httplib is a library built with these; its header must be
// read with them too.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace {

using Clock = std::chrono::steady_clock;

// A refusal sent, without waiting, to a connection past the most at once.
const char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
    "Retry-After: 1\r\nConnection: close\r\nContent-Length: 73\r\n\r\n"
    "{\"error\":\"too_many_connections\",\"message\":\"too many connections at once\"}";

thread_local bool refuse_connection = false;

// A connection, plain or TLS: its socket, the bytes read ahead of what a
// request took (httplib reads a request's lines a byte at a time, and a
// system call a byte would cost more than all the rest of an order), and
// the answer gathered to go out in one write.
class Connection {
public:
    Connection(int socket, SSL* tls, int io_seconds)
        : socket_(socket), tls_(tls), io_seconds_(io_seconds) {}

    int Socket() const { return socket_; }
    size_t Buffered() const { return end_ - start_; }

    // Bytes read ahead first, else one read of the socket into the
    // buffer once it is readable within milliseconds; -1 at its end or on
    // a failure. What was gathered goes out first: a peer may wait for it
    // (100 Continue) before it sends more.
    ssize_t Read(char* bytes, size_t size, int milliseconds) {
        if (!answer_.empty() && !Flush()) return -1;
        if (Buffered() == 0) {
            if (!Pending() && !Wait(POLLIN, milliseconds)) return -1;
            const ssize_t got = tls_ != nullptr
                                    ? SSL_read(tls_, buffer_, static_cast<int>(sizeof buffer_))
                                    : recv(socket_, buffer_, sizeof buffer_, 0);
            if (got <= 0) return -1;
            start_ = 0;
            end_ = static_cast<size_t>(got);
        }
        if (size > Buffered()) size = Buffered();
        std::memcpy(bytes, buffer_ + start_, size);
        start_ += size;
        return static_cast<ssize_t>(size);
    }

    void Gather(const char* bytes, size_t size) { answer_.append(bytes, size); }

    // Sends what was gathered; false when the peer did not take it all
    // within the time of one write, so that a client that reads a byte a
    // second is cut off too.
    bool Flush() {
        const auto deadline = Clock::now() + std::chrono::seconds(io_seconds_);
        size_t sent = 0;
        while (sent < answer_.size() && Clock::now() < deadline) {
            const char* at = answer_.data() + sent;
            const size_t left = answer_.size() - sent;
            const ssize_t wrote = tls_ != nullptr ? SSL_write(tls_, at, static_cast<int>(left))
                                                  : send(socket_, at, left, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<size_t>(wrote);
        }
        const bool whole = sent == answer_.size();
        answer_.clear();
        return whole;
    }

    // Whether a read would find bytes at once, or the socket is readable
    // within milliseconds.
    bool Readable(int milliseconds) const {
        return Buffered() > 0 || Pending() || Wait(POLLIN, milliseconds);
    }

private:
    bool Wait(short events, int milliseconds) const {
        pollfd entry{socket_, events, 0};
        return poll(&entry, 1, milliseconds) == 1 && (entry.revents & (events | POLLHUP)) != 0;
    }

    bool Pending() const { return tls_ != nullptr && SSL_pending(tls_) > 0; }

    int socket_;
    SSL* tls_;
    int io_seconds_;
    char buffer_[16 * 1024];
    size_t start_ = 0;
    size_t end_ = 0;
    std::string answer_;
};

// One request's reads and writes on a connection, each read bounded by
// the socket's timeout, all of them by the request's deadline and its
// byte budget. Writes are gathered for the connection to send.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(Connection& connection, const HttpLimits& limits)
        : connection_(connection),
          deadline_(Clock::now() + std::chrono::seconds(limits.request_seconds)),
          budget_(limits.request),
          io_milliseconds_(limits.io_seconds * 1000) {}

    bool is_readable() const override { return connection_.Readable(ReadMilliseconds()); }
    bool is_writable() const override { return true; }

    ssize_t read(char* bytes, size_t size) override {
        if (budget_ == 0 || Clock::now() > deadline_) return -1;
        if (size > budget_) size = budget_;
        const ssize_t got = connection_.Read(bytes, size, ReadMilliseconds());
        if (got > 0) budget_ -= static_cast<size_t>(got);
        return got;
    }

    ssize_t write(const char* bytes, size_t size) override {
        connection_.Gather(bytes, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(getsockname, ip, port);
    }
    socket_t socket() const override { return connection_.Socket(); }

private:
    // The socket's timeout, or less when the deadline is nearer.
    int ReadMilliseconds() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left >= io_milliseconds_) return io_milliseconds_;
        return left < 0 ? 0 : static_cast<int>(left);
    }

    template <typename Name>
    void Address(Name name, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        char text[INET6_ADDRSTRLEN] = "";
        port = 0;
        if (name(connection_.Socket(), reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            if (address.ss_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
                inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                port = ntohs(in->sin_port);
            } else if (address.ss_family == AF_INET6) {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
                inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
                port = ntohs(in6->sin6_port);
            }
        }
        ip = text;
    }

    Connection& connection_;
    Clock::time_point deadline_;
    size_t budget_;
    int io_milliseconds_;
};

// A pool of one thread a connection up to the most at once; a connection
// past it is refused at once, in the accepting thread.
class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(int threads) : most_(static_cast<size_t>(threads)) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }

    void enqueue(std::function<void()> task) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (busy_ + tasks_.size() < most_) {
                tasks_.push_back(std::move(task));
                wake_.notify_one();
                return;
            }
        }
        refuse_connection = true;
        task();
        refuse_connection = false;
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            ++busy_;
            lock.unlock();
            task();
            lock.lock();
            --busy_;
        }
    }

    size_t most_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    size_t busy_ = 0;
    bool stopping_ = false;
};

// httplib's server with this server's own connections: the guarded
// stream, TLS through OpenSSL, and the refusal past the most at once.
class GuardedServer : public httplib::Server {
public:
    GuardedServer(const HttpLimits& limits, SSL_CTX* tls) : limits_(limits), tls_(tls) {}

private:
    bool process_and_close_socket(socket_t socket) override {
        if (refuse_connection) {
            send(socket, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            close(socket);
            return false;
        }
        const timeval timeout{limits_.io_seconds, 0};
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        SSL* tls = nullptr;
        bool served = true;
        if (tls_ != nullptr) {
            tls = SSL_new(tls_);
            served = tls != nullptr && SSL_set_fd(tls, socket) == 1 && Handshake(socket, tls);
        }
        Connection connection(socket, tls, limits_.io_seconds);
        for (size_t count = keep_alive_max_count_; served && count > 0 && svr_sock_ != INVALID_SOCKET;
             --count) {
            // The next request's first byte, as long as a connection may idle.
            if (!connection.Readable(static_cast<int>(keep_alive_timeout_sec_ * 1000))) break;
            GuardedStream stream(connection, limits_);
            bool closed = false;
            served = process_request(stream, count == 1, closed, nullptr);
            served = connection.Flush() && served && !closed;
        }
        if (tls != nullptr) {
            if (served) SSL_shutdown(tls);
            SSL_free(tls);
        }
        shutdown(socket, SHUT_RDWR);
        close(socket);
        return served;
    }

    // The TLS handshake, within the time a request has to be read: a
    // client that sends its hello a byte a second is cut off too.
    bool Handshake(int socket, SSL* tls) const {
        const auto deadline = Clock::now() + std::chrono::seconds(limits_.request_seconds);
        const int flags = fcntl(socket, F_GETFL);
        fcntl(socket, F_SETFL, flags | O_NONBLOCK);
        bool done = false;
        while (true) {
            const int accepted = SSL_accept(tls);
            if (accepted == 1) {
                done = true;
                break;
            }
            const int wanted = SSL_get_error(tls, accepted);
            if (wanted != SSL_ERROR_WANT_READ && wanted != SSL_ERROR_WANT_WRITE) break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd entry{socket, static_cast<short>(wanted == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT),
                         0};
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) != 1) break;
        }
        fcntl(socket, F_SETFL, flags);
        return done;
    }

    HttpLimits limits_;
    SSL_CTX* tls_;
};

// X-Forwarded-For's last address is the one the proxy saw.
std::string ForwardedClient(const std::string& header) {
    std::string last = header.substr(header.rfind(',') == std::string::npos ? 0 : header.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') last.erase(0, 1);
    while (!last.empty() && last.back() == ' ') last.pop_back();
    return last;
}

HttpRequest RequestOf(const httplib::Request& in, bool behind_proxy) {
    HttpRequest request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& parameter : in.params) request.query.emplace_back(parameter);
    for (const auto& header : in.headers) request.headers.emplace_back(header);
    request.body = in.body;
    request.client = in.remote_addr;
    if (behind_proxy) {
        const std::string* forwarded = request.Header("X-Forwarded-For");
        if (forwarded != nullptr && !ForwardedClient(*forwarded).empty()) {
            request.client = ForwardedClient(*forwarded);
        }
    }
    return request;
}

std::string TlsFailure(const std::string& what) {
    char reason[256] = "";
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    return what + ": " + reason;
}

}  // namespace

class HttpServer::Impl {
public:
    Impl(ServerContext& context, const ListenSettings& settings)
        : context_(context), settings_(settings) {}
    ~Impl() {
        server_.reset();
        SSL_CTX_free(tls_);
    }

    std::string Bind() {
        if (!settings_.tls_certificate.empty()) {
            const std::string problem = OpenTls();
            if (!problem.empty()) return problem;
        }
        server_ = std::make_unique<GuardedServer>(settings_.limits, tls_);
        const int connections = settings_.limits.connections;
        server_->new_task_queue = [connections] { return new ConnectionPool(connections); };
        server_->set_payload_max_length(settings_.limits.body);
        server_->set_read_timeout(settings_.limits.io_seconds);
        server_->set_write_timeout(settings_.limits.io_seconds);
        server_->set_keep_alive_max_count(100);
        server_->set_keep_alive_timeout(5);
        server_->set_tcp_nodelay(true);
        const auto handle = [this](const httplib::Request& in, httplib::Response& out) {
            Answer(in, out);
        };
        server_->Get(".*", handle);
        server_->Post(".*", handle);
        server_->Put(".*", handle);
        server_->Patch(".*", handle);
        server_->Delete(".*", handle);
        server_->Options(".*", handle);
        // What httplib refuses by itself (a body past the limit, a request
        // it cannot read) gets an error of the same form as the routes'.
        server_->set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& out) {
            if (!out.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const bool large = out.status == 413;
            const HttpResponse error = ErrorResponse(
                out.status, large ? "body_too_large" : "bad_request",
                large ? "the body is longer than 64 KiB" : "the request cannot be read");
            out.set_content(error.body, error.content_type.c_str());
            return httplib::Server::HandlerResponse::Handled;
        }));
        if (settings_.port == 0) {
            port_ = server_->bind_to_any_port(settings_.host);
            if (port_ < 0) return "cannot listen on " + settings_.host;
        } else if (server_->bind_to_port(settings_.host, settings_.port)) {
            port_ = settings_.port;
        } else {
            return "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port);
        }
        return {};
    }

    int Port() const { return port_; }
    void Serve() { server_->listen_after_bind(); }
    void Stop() { server_->stop(); }

private:
    void Answer(const httplib::Request& in, httplib::Response& out) {
        const HttpRequest request = RequestOf(in, settings_.behind_proxy);
        const auto start = Clock::now();
        const HttpResponse response = HandleRequest(context_, request);
        out.status = response.status;
        for (const auto& header : response.headers) out.set_header(header.first, header.second);
        if (!response.content_type.empty()) {
            out.set_content(response.body, response.content_type.c_str());
        }
        // Names and keys never reach the log: the route, the status, the
        // time and the cause of a refusal.
        const double milliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::fprintf(stderr, "%s %s %d %.1fms%s%s\n", request.method.c_str(),
                     RouteOf(request).c_str(), response.status, milliseconds,
                     response.cause.empty() ? "" : " ", response.cause.c_str());
    }

    std::string OpenTls() {
        const std::string& key = settings_.tls_key;
        struct stat status;
        if (stat(key.c_str(), &status) == 0 && (status.st_mode & 077) != 0) {
            return "TLS key '" + key + "' is accessible by others: chmod 600 " + key;
        }
        tls_ = SSL_CTX_new(TLS_server_method());
        if (tls_ == nullptr) return TlsFailure("cannot make a TLS context");
        SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(tls_, settings_.tls_certificate.c_str()) != 1) {
            return TlsFailure("cannot read the certificate '" + settings_.tls_certificate + "'");
        }
        if (SSL_CTX_use_PrivateKey_file(tls_, settings_.tls_key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(tls_) != 1) {
            return TlsFailure("cannot use the TLS key '" + settings_.tls_key + "'");
        }
        return {};
    }

    ServerContext& context_;
    ListenSettings settings_;
    SSL_CTX* tls_ = nullptr;
    std::unique_ptr<GuardedServer> server_;
    int port_ = 0;
};

HttpServer::HttpServer(ServerContext& context, const ListenSettings& settings)
    : impl_(std::make_unique<Impl>(context, settings)) {}
HttpServer::~HttpServer() = default;
std::string HttpServer::Bind() { return impl_->Bind(); }
int HttpServer::Port() const { return impl_->Port(); }
void HttpServer::Serve() { impl_->Serve(); }
void HttpServer::Stop() { impl_->Stop(); }
