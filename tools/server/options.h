// vorncrypt-server's command line.
#ifndef VORNCRYPT_SERVER_OPTIONS_H
#define VORNCRYPT_SERVER_OPTIONS_H

#include <string>
#include <vector>

#include "http_server.h"

struct ServerOptions {
    std::string command;  // "serve", "migrate", "secret", "token", "help", "version"
    std::string key_path;
    std::string passphrase_file;
    std::string db = "sqlite:keys.db";
    std::string order_secrets;
    std::string admin_tokens;
    int db_connections = 16;
    ListenSettings listen;
    std::vector<std::string> positional;
};

// Empty when the words are a command line the server takes, else why not.
std::string ParseOptions(const std::vector<std::string>& words, ServerOptions& options);

extern const char kServerUsage[];

#endif
