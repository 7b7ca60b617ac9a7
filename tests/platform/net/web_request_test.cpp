/*
 * Sends requests to an HTTP server running inside the test and checks how each promise settles. A
 * test registers its handlers, starts the server to learn the root URL, sends, and then waits
 * through settle for a reply or through failureOf for a failure. A 404 is a reply like any other,
 * while getting no usable reply becomes a NetworkError. Malformed requests throw from send itself,
 * before there is a promise.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <thread>

#include "platform/net/web_request.h"
#include "support/temporary_folder.h"

namespace pelmora::net {
namespace {

// A server on a free loopback port, on a thread of its own, for as long as the fixture lives.
class LocalServer {
public:
    // Takes a ready-made server so that a test can pass an SSLServer; by default it speaks plain
    // HTTP.
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {
        // One request to a connection, so that stopping need not wait for idle ones to time out.
        server_->set_keep_alive_max_count(1);
    }
    ~LocalServer() { stop(); }

    httplib::Server& operator*() { return *server_; }
    httplib::Server* operator->() { return server_.get(); }

    std::string start(const std::string& scheme = "http") {
        // Bound on the calling thread before the listener starts, so the port is known when the
        // URL is built. Handlers are registered before this, as the new thread reads them.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        return scheme + "://127.0.0.1:" + std::to_string(port_);
    }
    void stop() {
        server_->stop();
        // Makes a second stop harmless: a test may stop the server itself, and the destructor
        // stops it again. The join must come before the members go, since the thread uses this.
        if (thread_.joinable())
            thread_.join();
    }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

Response settle(const Promise<Response>& promise) {
    // Only EXPECT is possible here, since ASSERT needs a function that returns void. For a
    // rejected promise value() throws, which fails the test.
    EXPECT_TRUE(waitFor(promise));
    return promise.value();
}

std::string failureOf(const Promise<Response>& promise) {
    EXPECT_TRUE(waitFor(promise));
    EXPECT_TRUE(promise.isRejected());
    try {
        promise.value();
    } catch (const NetworkError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not a network error: ") + error.what();
    }
    // Reached only when value() did not throw; the empty string tells the caller that there was no
    // failure.
    return {};
}

TEST(WebRequest, SendsMethodHeadersAndBodyAndReadsAnyStatus) {
    LocalServer server;
    server->Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 201;
        response.set_header("Set-Cookie", "a=1; Path=/");
        // A second entry of the same name, added to the multimap directly, so the reply carries
        // two Set-Cookie lines; the client joins them with a comma.
        response.headers.emplace("Set-Cookie", "b=2");
        response.set_content(
            request.get_header_value("X-Requested-With") + "|" + request.get_header_value("Content-Type") +
                "|" + (request.has_header("Cookie") ? "cookie:" + request.get_header_value("Cookie") : "") +
                "|" + request.body,
            "text/plain");
    });
    server->Get("/missing",
                [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    const std::string root = server.start();

    const Response echoed = settle(send({
        .method = Method::Post,
        .url = root + "/echo",
        .headers = {{"X-Requested-With", "XmlHttpRequest"},
                    {"Content-Type", "application/json"},
                    {"Cookie", ""}},
        .body = R"({"头像":1})",
    }));
    EXPECT_EQ(echoed.status, 201);
    // Nothing stands between the second and third bars: the empty Cookie was not sent at all, or
    // the handler would have written "cookie:".
    EXPECT_EQ(echoed.body, R"(XmlHttpRequest|application/json||{"头像":1})");
    EXPECT_EQ(echoed.header("set-cookie"), "a=1; Path=/, b=2");
    EXPECT_FALSE(echoed.hasHeader("X-Other"));

    // A POST without a body and without a content type goes without one.
    EXPECT_EQ(settle(send({.method = Method::Post, .url = root + "/echo"})).body, "|||");
    EXPECT_EQ(settle(send({.url = root + "/missing"})).status, 404);
}

TEST(WebRequest, SeveralInFlightEachSettleWithTheirOwnReply) {
    LocalServer server;
    server->Get(R"(/item/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("item " + request.matches[1].str(), "text/plain");
    });
    const std::string root = server.start();
    std::vector<Promise<Response>> promises;
    promises.reserve(8);
    // All eight are sent before the first is waited for, so they can overlap.
    for (int index = 0; index < 8; ++index)
        promises.push_back(send({.url = root + "/item/" + std::to_string(index)}));
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(settle(promises[index]).body, "item " + std::to_string(index));
}

TEST(WebRequest, SettlesOnTheThreadThatRunsTheMainQueue) {
    LocalServer server;
    server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "text/plain");
    });
    const std::string root = server.start();
    // Starts as the id of no thread, so the check also fails if the callback never ran.
    std::thread::id settledOn;
    auto promise =
        send({.url = root + "/"}).then([&](const Response&) { settledOn = std::this_thread::get_id(); });
    ASSERT_TRUE(waitFor(promise));
    EXPECT_EQ(settledOn, std::this_thread::get_id());
}

TEST(WebRequest, FailuresToGetAReplyAreNetworkErrors) {
    LocalServer server;
    server->Get("/large", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5000, 'x'), "text/plain");
    });
    server->Get("/stall", [](const httplib::Request&, httplib::Response& response) {
        // Longer than the one-second stall limit asked for below, so the client gives up first.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        response.set_content("late", "text/plain");
    });
    server->Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    server->Get("/to-ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/large");
    });
    const std::string root = server.start();

    EXPECT_NE(failureOf(send({.url = root + "/large", .maximumReplyBytes = 4096})).find("larger than 4096"),
              std::string::npos);
    EXPECT_EQ(settle(send({.url = root + "/to-ok"})).body.size(), 5000u);
    EXPECT_FALSE(failureOf(send({.url = root + "/to-file"})).empty());
    EXPECT_NE(
        failureOf(send({.url = root + "/stall", .stallLimit = std::chrono::seconds(1)})).find("stalled"),
        std::string::npos);

    const int port = server.port();
    // With the server gone nothing listens on this port, so connecting fails.
    server.stop();
    EXPECT_FALSE(failureOf(send({.url = "http://127.0.0.1:" + std::to_string(port) + "/"})).empty());
}

TEST(WebRequest, RefusesAnUnverifiedCertificate) {
    testing::TemporaryFolder folder;
    const auto key = folder / "key.pem";
    const auto certificate = folder / "certificate.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key.string() +
        " -out " + certificate.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    LocalServer server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str()));
    server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("x", "text/plain");
    });
    const std::string root = server.start("https");
    // The certificate is self-signed, so no authority the client knows vouches for it.
    EXPECT_FALSE(failureOf(send({.url = root + "/"})).empty());
}

TEST(WebRequest, RefusesBadRequestsBeforeSending) {
    EXPECT_THROW(send({.url = "file:///etc/passwd"}), std::invalid_argument);
    EXPECT_THROW(send({.url = "ftp://127.0.0.1/"}), std::invalid_argument);
    // A line break in a value would end the header and start another one.
    EXPECT_THROW(send({.url = "http://127.0.0.1/", .headers = {{"Cookie", "a=1\r\nX-Injected: 1"}}}),
                 std::invalid_argument);
    EXPECT_THROW(send({.url = "http://127.0.0.1/", .headers = {{"Bad:Name", "1"}}}), std::invalid_argument);
}

TEST(WebRequest, EscapesQueryComponents) {
    // A space becomes %20, not a plus, and 头 is escaped as its three UTF-8 bytes E5 A4 B4.
    EXPECT_EQ(escape("a b&c=d/头"), "a%20b%26c%3Dd%2F%E5%A4%B4");
    EXPECT_EQ(escape("Az09-._~"), "Az09-._~");
}

} // namespace
} // namespace pelmora::net
