// The local server that stands in for the maker's service: accounts with SMS-code and password
// logins, saved presets, the catalogue with its bundles and preview pictures, and the two web pages.
//
// Every API call is a POST of the signed, encrypted envelope, answered with an encrypted record.
// It listens on a loopback address only and serves on threads of its own; accounts and presets
// live in SQLite in the data folder and survive a restart.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "envelope.h"
#include "platform/base/clock.h"
#include "platform/base/crypto.h"

namespace pelmora::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::filesystem::path data;
    std::filesystem::path catalogue;
    Keys keys;
    std::size_t maximumBody = 1 << 20;
    crypto::ScryptCost passwordCost{.n = 1 << 14, .r = 8, .p = 1};
    std::function<Duration()> now = clock::sinceStart;
    // Where an SMS code goes in place of a text message; the console by default.
    std::function<void(const std::string& number, const std::string& code)> onSmsCode;
};

class Server {
public:
    // Opens the data folder and reads the catalogue; throws std::runtime_error saying what is wrong.
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and serves on a thread of its own; returns the port.
    int start();
    void stop();
    // "http://host:port"
    std::string root() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether the text is one of the two shared values: 32 letters and digits.
bool isKeyText(const std::string& text);

// The two values from PELMORA_PRIVATE_KEY and PELMORA_DEVICE_CODE, else from keys.env in the data
// folder, else made anew and written there, readable by its owner only.
Keys loadOrMakeKeys(const std::filesystem::path& dataFolder);

} // namespace pelmora::server
