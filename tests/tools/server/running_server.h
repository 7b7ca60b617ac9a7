// A local server on a free loopback port with a small catalogue made here, for the tests of the
// server and of the client that talks to it. SMS codes are kept for the test to read, and the
// server's clock is stepped by hand.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server.h"
#include "support/temporary_folder.h"

namespace pelmora::testing {

// 25 characters ("role"), 2 heads ("bs-head"), 3 scenes and 2 materials, the second material only
// for character 1; with one bundle and one preview picture.
void writeTestCatalogue(const std::filesystem::path& folder);

class RunningServer {
public:
    RunningServer();
    ~RunningServer();

    // Stops it and starts it again on the same data folder and port.
    void restart();

    std::string root() const { return server_->root(); }
    const server::Keys& keys() const { return keys_; }
    std::string passphrase() const { return keys_.passphrase(); }
    std::filesystem::path dataFolder() const { return folder_ / "data"; }

    // The last code sent to "+<phone code> <mobile>", or empty.
    std::string smsCode(const std::string& number);
    void advanceClock(Duration step) { now_ += step.count(); }

private:
    void start(int port);

    TemporaryFolder folder_;
    server::Keys keys_;
    std::unique_ptr<server::Server> server_;
    std::atomic<Duration::rep> now_{0};
    std::mutex mutex_;
    std::map<std::string, std::string> codes_;
};

} // namespace pelmora::testing
