// An HTTP server on a free loopback port, on a thread of its own, for as long as it lives. Header
// only: a test that includes it links cpp-httplib.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace pelmora::testing {

class LocalHttpServer {
public:
    LocalHttpServer() {
        // One request to a connection, so that stopping need not wait for idle ones to time out.
        server_.set_keep_alive_max_count(1);
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& operator*() { return server_; }
    httplib::Server* operator->() { return &server_; }

    // Returns the root address, such as "http://127.0.0.1:40123".
    std::string start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the thread listens would be lost.
        while (!server_.is_running())
            std::this_thread::yield();
        return "http://127.0.0.1:" + std::to_string(port_);
    }
    void stop() {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace pelmora::testing
