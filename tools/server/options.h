// vorncrypt-server's command line.
#ifndef VORNCRYPT_SERVER_OPTIONS_H
#define VORNCRYPT_SERVER_OPTIONS_H

#include <string>
#include <vector>

#include "http_server.h"
#include "server_context.h"

struct ServerOptions {
    // "serve", "migrate", "activate-offline", "secret", "token", "help", "version"
    std::string command;
    std::string key_path;
    std::string passphrase_file;
    std::string db = "sqlite:keys.db";
    std::string order_secrets;
    std::string admin_tokens;
    int db_connections = 16;
    ActivationSettings activations;
    bool churn_period_given = false;
    ListenSettings listen;
    std::vector<std::string> positional;
};

// Empty when the words are a command line the server takes, else why not.
std::string ParseOptions(const std::vector<std::string>& words, ServerOptions& options);

extern const char kServerUsage[];

#endif
