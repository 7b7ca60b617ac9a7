/*
 * Sends real HTTP requests through BrindleNetworkManager to a server on the loopback address and
 * checks what its callbacks receive. The server answers on its own thread, while replies reach the
 * callback only as the test runs the main queue and engine frames, so waiting means pumping both.
 * The single test covers stopping parallel requests, handing over a 401 untouched, and a
 * connection that fails.
 */
#include "core/net/brindle_network_manager.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "core/net/http_manager.h"
#include "net_fixture.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"
#include "platform/engine/frame_loop.h"

namespace pelmora::core {
namespace {

using Reply = std::optional<net::Response>;

class BrindleNetworkManagerTest : public NetTest {
protected:
    // The handler goes first because it captures a local of the test that no longer exists.
    // Stopping the server makes listen_after_bind return, and the thread must be joined before its
    // destructor runs, or the program terminates. The check is needed because the test may have
    // joined it already.
    ~BrindleNetworkManagerTest() override {
        HttpManager::setUnauthorizedHandler(nullptr);
        engine::frame_loop::reset();
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    std::string start() {
        server.Post(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1].str());
            response.set_header("Set-Cookie", "session=new");
            response.set_content("body " + request.matches[1].str(), "text/plain");
        });
        // Binding happens before the thread starts, so the port number is known here and can be
        // put into the returned address.
        const int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        return "http://127.0.0.1:" + std::to_string(port);
    }

    // Frames, with the replies that arrived, until the condition holds; a bounded wait on loopback.
    static bool framesUntil(const std::function<bool()>& condition) {
        // The condition is tested before the deadline, so one that already holds returns at once
        // without running a frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            main_queue::runDue();
            engine::frame_loop::frame();
            std::this_thread::yield();
        }
        return true;
    }

    httplib::Server server;
    std::thread thread;
};

TEST_F(BrindleNetworkManagerTest, CallsBackWithTheReplyAsItCameAndStopsTheOthers) {
    const std::string root = start();
    Preferences::shared().setString(HttpManager::COOKIE, "a=1");
    int logouts = 0;
    HttpManager::setUnauthorizedHandler([&] { ++logouts; });
    auto manager = BrindleNetworkManager::Instance();
    ASSERT_TRUE(manager);

    // Two in flight: the first to finish is answered, the other is stopped.
    std::vector<Reply> replies;
    // Both callbacks write to the same list, so it does not matter which request finishes first.
    manager->resume(manager->POST(root + "/status/200", "{}"),
                    [&](const Reply& reply) { replies.push_back(reply); });
    manager->resume(manager->POST(root + "/status/201", "{}"),
                    [&](const Reply& reply) { replies.push_back(reply); });
    ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }));
    // Further rounds give the stopped request a chance to call back after all, which would raise
    // the count to 2.
    for (int more = 0; more < 20; ++more) {
        main_queue::runDue();
        engine::frame_loop::frame();
    }
    EXPECT_EQ(replies.size(), 1u);

    // No status handling: a 401 is handed over, with no logout and no cookie merge.
    Reply unauthorized;
    // A separate flag is needed because an empty reply is a valid result and cannot serve as the
    // sign that the callback ran.
    bool called = false;
    manager->resume(manager->POST(root + "/status/401", "{}"), [&](const Reply& reply) {
        unauthorized = reply;
        called = true;
    });
    ASSERT_TRUE(framesUntil([&] { return called; }));
    ASSERT_TRUE(unauthorized);
    EXPECT_EQ(unauthorized->status, 401);
    EXPECT_EQ(unauthorized->body, "body 401");
    EXPECT_EQ(logouts, 0);
    // The 401 reply carried session=new, so an unchanged jar shows that the header was ignored.
    EXPECT_EQ(Preferences::shared().getString(HttpManager::COOKIE), "a=1");

    // No reply at all: the callback hears of nothing.
    const int port = std::stoi(root.substr(root.rfind(':') + 1));
    // With the listener gone and its thread joined, the next request to the same port finds nobody
    // to answer.
    server.stop();
    thread.join();
    called = false;
    // Starts out filled, so that finding it empty at the end proves the callback was given an
    // empty reply.
    Reply none = net::Response{};
    manager->resume(manager->POST("http://127.0.0.1:" + std::to_string(port) + "/status/200", "{}"),
                    [&](const Reply& reply) {
                        none = reply;
                        called = true;
                    });
    ASSERT_TRUE(framesUntil([&] { return called; }));
    EXPECT_FALSE(none);
}

} // namespace
} // namespace pelmora::core
