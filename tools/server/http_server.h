// The HTTP/1.1 server around the request handler, on cpp-httplib: TLS when
// given a certificate, and the limits a server open to the world needs:
// the body's and headers' sizes, a deadline for reading a request (a
// client that sends a byte a second is cut off), timeouts for each read
// and write, and a most of connections at once.
#ifndef VORNCRYPT_SERVER_HTTP_SERVER_H
#define VORNCRYPT_SERVER_HTTP_SERVER_H

#include <memory>
#include <string>

#include "server_context.h"

struct HttpLimits {
    size_t body = 64 * 1024;
    size_t request = 80 * 1024;  // the request line, the headers and the body
    int request_seconds = 10;    // to read a whole request
    int io_seconds = 5;          // for each read and write
    int connections = 256;       // at once; more are refused
};

struct ListenSettings {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string tls_certificate;  // both empty for plain HTTP
    std::string tls_key;
    bool behind_proxy = false;  // the client's address from X-Forwarded-For
    HttpLimits limits;
};

class HttpServer {
public:
    HttpServer(ServerContext& context, const ListenSettings& settings);
    ~HttpServer();
    // Empty when bound, else the reason; the port bound is Port().
    std::string Bind();
    int Port() const;
    // Serves until Stop.
    void Serve();
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

#endif
