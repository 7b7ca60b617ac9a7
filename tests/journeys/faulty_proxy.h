// A proxy in front of the local server that spoils a share of its answers, from a seed: it drops
// the connection without a word, stalls until the client gives up, or garbles the body. Every
// request still reaches the server, so the work is done there and only the answer goes astray,
// as on a bad mobile connection. One request to a connection; threads of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace pelmora::journeys {

enum class Fault { None, Drop, Stall, Corrupt };

const char* nameOf(Fault fault);

class FaultyProxy {
public:
    // Listens on a free loopback port; `share` of the answers (0 to 1) go wrong.
    FaultyProxy(int serverPort, double share, std::uint32_t seed);
    ~FaultyProxy();
    FaultyProxy(const FaultyProxy&) = delete;
    FaultyProxy& operator=(const FaultyProxy&) = delete;

    // "http://127.0.0.1:port"
    std::string root() const;
    void setShare(double share);

    struct Answer {
        std::string path;
        Fault fault = Fault::None;
    };
    // Every answer so far, in the order the requests came.
    std::vector<Answer> answers() const;

private:
    void accept();
    void serve(int client);
    Fault choose(const std::string& path);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::mt19937 random_;
    double share_;
    std::vector<Answer> answers_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace pelmora::journeys
