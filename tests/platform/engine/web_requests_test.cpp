/*
 * Fetches text, bytes and a texture from a small HTTP server on loopback, and checks that a 404
 * and a reply that is no picture both end in a rejected result. The server answers on its own
 * thread while the test waits for each result in turn.
 */
#include "platform/engine/web_requests.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "glb_builder.h"
#include "platform/net/web_request.h"

namespace pelmora::engine {
namespace {

TEST(WebRequests, TextBytesAndTexturesComeFromTheAddressAndOtherStatusesFail) {
    httplib::Server server;
    // One request per connection, so no idle connection is left open when the server stops.
    server.set_keep_alive_max_count(1);
    server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("你好", "text/plain");
    });
    server.Get("/tiny.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(testing::kTinyPng.begin(), testing::kTinyPng.end()), "image/png");
    });
    // Binding before the thread starts makes the port known here, and early requests wait in the
    // socket's queue until the thread accepts them.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const auto root = "http://127.0.0.1:" + std::to_string(port);

    auto text = web_requests::getText(root + "/hello");
    ASSERT_TRUE(net::waitFor(text));
    EXPECT_EQ(text.value(), "你好");

    auto bytes = web_requests::getBytes(root + "/hello");
    ASSERT_TRUE(net::waitFor(bytes));
    // Two characters of three UTF-8 bytes each, so 6 bytes.
    EXPECT_EQ(bytes.value().size(), std::string("你好").size());

    auto texture = web_requests::getTexture(root + "/tiny.png");
    ASSERT_TRUE(net::waitFor(texture));
    ASSERT_TRUE(texture.isResolved()) << errorMessage(texture.failure());
    EXPECT_EQ(texture.value()->width(), 2);
    EXPECT_EQ(texture.value()->height(), 2);

    auto missing = web_requests::getTexture(root + "/missing.png");
    ASSERT_TRUE(net::waitFor(missing));
    EXPECT_NE(errorMessage(missing.failure()).find("answered 404"), std::string::npos);
    // The status is a success here, so the rejection comes from the content.
    auto notAPicture = web_requests::getTexture(root + "/hello");
    ASSERT_TRUE(net::waitFor(notAPicture));
    EXPECT_TRUE(notAPicture.isRejected());

    // Stopping makes listen_after_bind return, without which the join would wait forever.
    server.stop();
    serving.join();
}

} // namespace
} // namespace pelmora::engine
