/*
 * Runs HttpManager against a loopback server and checks its cookie jar, its headers, how promises
 * settle, picture downloads and the building of requests. A request is built by GET or POST and
 * sent by resume or resumeAll, which read the jar for the Cookie header and write new cookies back
 * only after a success. The jar is a single string in the shared Preferences, so tests set and
 * read it there directly. Routes are registered before start() launches the server thread, and
 * settled() waits for a promise before its value is read.
 */
#include "core/net/http_manager.h"

#include <httplib.h>

#include <thread>

#include "core/net/brindle_network_manager.h"
#include "core/storage/png_encoding.h"
#include "net_fixture.h"
#include "platform/base/device_profile.h"
#include "platform/base/preferences.h"
#include "platform/engine/render/texture.h"

namespace pelmora::core {
namespace {

class HttpManagerTest : public NetTest {
protected:
    // Clears the handler before anything else, since it refers to a vector local to the test. A
    // test that shut the server down itself has already joined the thread, hence the check.
    ~HttpManagerTest() override {
        HttpManager::setUnauthorizedHandler(nullptr);
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    std::string start() {
        // A connection serves one request and is then closed, so no idle connection is left for
        // stop() to wait on.
        server.set_keep_alive_max_count(1);
        const int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        return "http://127.0.0.1:" + std::to_string(port);
    }

    static std::string jar() { return Preferences::shared().getString(HttpManager::COOKIE); }

    // Waits and hands the same promise back, so calls can be chained. A promise that does not
    // settle in time is recorded as a test failure here.
    template <class T>
    static Promise<T> settled(Promise<T> promise) {
        EXPECT_TRUE(net::waitFor(promise));
        return promise;
    }

    // Puts the outcome into one string, such as "201:refused 201", so that status and message are
    // compared together. A failure of another type gets the prefix "other:" and cannot pass for an
    // HTTP one.
    static std::string failureOf(const Promise<std::string>& promise) {
        try {
            promise.value();
        } catch (const HttpFailure& failure) {
            return std::to_string(failure.status()) + ":" + failure.what();
        } catch (const std::exception& failure) {
            return std::string("other:") + failure.what();
        }
        return "resolved";
    }

    httplib::Server server;
    std::thread thread;
};

TEST_F(HttpManagerTest, MergesCookiesByTheJarsRules) {
    struct Case {
        const char* jar;
        const char* setCookie;
        const char* after;
    };
    // A cookie of the same name is replaced, a new one is added, and attributes such as Path are
    // dropped. The comma after "Wed" belongs to the date and must not split the header, while the
    // one before "s=1" does. Cookies that stay are joined to the new ones by ";" and cookies from
    // one header by "; ", so "a=1;b=2" with "b=3, c=4" becomes "a=1;b=3; c=4".
    const Case cases[] = {
        {"", "a=1; Path=/", "a=1"},
        {"a=1", "a=2; HttpOnly", "a=2"},
        {"a=1;b=2", "b=3, c=4", "a=1;b=3; c=4"},
        {"", "id=7; Expires=Wed, 21 Oct 2026 07:28:00 GMT; Path=/", "id=7"},
        {"id=7", "id=8; Expires=Thu, 22 Oct 2026 07:28:00 GMT, s=1; Expires=Fri, 23 Oct 2026 07:28:00 GMT",
         "id=8; s=1"},
        {"a=1", "", "a=1"},
        {"", "flag", "flag"},
        // A cookie that would break out of its header line never enters the jar.
        {"a=1", "b=2\r\nX-Injected: 1", "a=1"},
    };
    for (const auto& each : cases) {
        Preferences::shared().setString(HttpManager::COOKIE, each.jar);
        HttpManager::updateCookie(each.setCookie);
        EXPECT_EQ(jar(), each.after) << each.jar << " + " << each.setCookie;
    }
    // Blanks around names and values do not count when reading, and a cookie without "=" has an
    // empty value.
    Preferences::shared().setString(HttpManager::COOKIE, "a=1; b = 2 ;c");
    EXPECT_EQ(HttpManager::getCookie("b"), "2");
    EXPECT_EQ(HttpManager::getCookie("c"), "");
    HttpManager::clearCookie();
    EXPECT_EQ(HttpManager::_cookieHeader(), "");
    // The string is put in the jar without passing through updateCookie, so the header builder
    // must check for line breaks itself. It gives up the whole header, "a=1" included.
    Preferences::shared().setString(HttpManager::COOKIE, "a=1\nX-Injected: 1");
    EXPECT_EQ(HttpManager::_cookieHeader(), "");
}

TEST_F(HttpManagerTest, SettlesByStatusAndMergesCookiesFromSuccessOnly) {
    std::vector<std::string> seenHeaders;
    server.Post(R"(/status/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        // Filled on the server's thread. The test reads it only after the replies have settled,
        // when the handler has finished its entries.
        seenHeaders.push_back(
            request.get_header_value("X-Requested-With") + "|" + request.get_header_value("AppVersion") +
            "|" + request.get_header_value("Cookie") + "|" + request.get_header_value("Content-Type"));
        response.status = std::stoi(request.matches[1].str());
        response.set_header("Set-Cookie", "session=" + request.matches[1].str());
        // A 204 has no body, and the 200 is given an empty one on purpose, to show that an empty
        // text still resolves.
        if (response.status != 204)
            response.set_content(response.status == 200 ? "" : "refused " + request.matches[1].str(),
                                 "text/plain");
    });
    const std::string root = start();
    Preferences::shared().setString(HttpManager::COOKIE, "a=1");

    EXPECT_EQ(settled(HttpManager::resume(HttpManager::POST(root + "/status/200", "{}"))).value(), "");
    EXPECT_EQ(jar(), "a=1;session=200");
    // resumeAll resolves to an object that carries the reply's headers, where resume gives only
    // the body.
    const auto content =
        settled(HttpManager::resumeAll(HttpManager::POST(root + "/status/200", "{}"))).value();
    EXPECT_EQ(content.headers.at("Set-Cookie"), "session=200");
    // Success means exactly 200. Other codes of the 2xx range, 201 and 204 here, reject with their
    // status and body.
    EXPECT_EQ(failureOf(settled(HttpManager::resume(HttpManager::POST(root + "/status/201", "{}")))),
              "201:refused 201");
    EXPECT_EQ(failureOf(settled(HttpManager::resume(HttpManager::POST(root + "/status/204")))), "204:");
    EXPECT_EQ(failureOf(settled(HttpManager::resume(HttpManager::POST(root + "/status/500", "{}")))),
              "500:refused 500");
    // The three refused replies offered session=201, session=204 and session=500, and none of them
    // got into the jar.
    EXPECT_EQ(jar(), "a=1;session=200");
    ASSERT_EQ(seenHeaders.size(), 5u);
    // The first request left before any reply, so it shows the jar with a=1 alone; the second
    // already carries the merged cookie. Entry 3 is the 204 request, posted without a body and
    // therefore without a Content-Type.
    EXPECT_EQ(seenHeaders[0], "XmlHttpRequest|1.0.0|a=1|application/json");
    EXPECT_EQ(seenHeaders[1], "XmlHttpRequest|1.0.0|a=1;session=200|application/json");
    EXPECT_EQ(seenHeaders[3], "XmlHttpRequest|1.0.0|a=1;session=200|");

    // A 401 logs out first, whoever is logged in, and then rejects.
    std::vector<std::string> order;
    HttpManager::setUnauthorizedHandler([&] { order.push_back("logout"); });
    // Both callbacks append to one list, which turns their order into something that can be
    // compared.
    auto unauthorized = HttpManager::resume(HttpManager::POST(root + "/status/401", "{}"))
                            .catch_([&](const std::exception_ptr&) { order.push_back("rejected"); });
    ASSERT_TRUE(net::waitFor(unauthorized));
    EXPECT_EQ(order, (std::vector<std::string>{"logout", "rejected"}));

    // Two at once both settle, each with its own reply.
    auto first = HttpManager::resume(HttpManager::POST(root + "/status/200", "{}"));
    // Started before the first is waited for, so the two overlap. Unlike BrindleNetworkManager, a
    // finished request does not stop the other.
    auto second = HttpManager::resume(HttpManager::POST(root + "/status/403", "{}"));
    EXPECT_EQ(settled(first).value(), "");
    EXPECT_EQ(failureOf(settled(second)), "403:refused 403");

    const int port = std::stoi(root.substr(root.rfind(':') + 1));
    server.stop();
    thread.join();
    // No reply means no status, so the failure carries 0 and a fixed message.
    EXPECT_EQ(failureOf(settled(HttpManager::resume(
                  HttpManager::POST("http://127.0.0.1:" + std::to_string(port) + "/status/200", "{}")))),
              "0:NetworkError");
}

TEST_F(HttpManagerTest, DownloadsAPictureWithoutTheJar) {
    engine::Texture2D red(2, 1);
    // The picture is two pixels wide and one high, so a correct width and the second pixel's
    // colour show that the PNG was really decoded.
    red.setPixels(std::vector<engine::Color32>{{255, 0, 0, 255}, {255, 0, 0, 255}});
    const auto png = encodePng(red);
    std::vector<std::string> seen;
    server.Get(R"(/(\w+))", [&](const httplib::Request& request, httplib::Response& response) {
        seen.push_back(request.get_header_value("X-Requested-With") + "|" +
                       request.get_header_value("Cookie") + "|" + request.get_header_value("AppVersion"));
        const std::string name = request.matches[1].str();
        if (name == "picture")
            response.set_content(std::string(reinterpret_cast<const char*>(png.data()), png.size()),
                                 "image/png");
        else if (name == "text")
            response.set_content("not a picture", "text/plain");
        else
            response.status = 404;
    });
    const std::string root = start();
    Preferences::shared().setString(HttpManager::COOKIE, "a=1");

    const auto picture = settled(HttpManager::DownloadImage(root + "/picture"));
    // Must come before value(), which would throw the stored failure and hide this check.
    ASSERT_FALSE(picture.isRejected());
    EXPECT_EQ(picture.value()->width(), 2);
    EXPECT_EQ(picture.value()->getPixel(1, 0), (engine::Color32{255, 0, 0, 255}));
    // Two empty parts: the download sends neither the cookie, although the jar holds a=1, nor the
    // app version.
    EXPECT_EQ(seen.at(0), "XmlHttpRequest||");

    // Generic because the promise here holds a texture, while failureOf accepts only promises of
    // strings.
    const auto messageOf = [](const auto& promise) {
        try {
            promise.value();
        } catch (const std::exception& failure) {
            return std::string(failure.what());
        }
        return std::string("resolved");
    };
    // The server answered 200, so the refusal comes from decoding the body. A 404 fails earlier,
    // by its status, and an ftp address is refused as an invalid argument.
    EXPECT_EQ(messageOf(settled(HttpManager::DownloadImage(root + "/text"))), "no picture");
    EXPECT_THROW(settled(HttpManager::DownloadImage(root + "/missing")).value(), HttpFailure);
    EXPECT_THROW(settled(HttpManager::DownloadImage("ftp://127.0.0.1/picture")).value(),
                 std::invalid_argument);
}

TEST_F(HttpManagerTest, ReportsTheDevicesWayToTheInternet) {
    EXPECT_FALSE(HttpManager::isNetWorkError());
    // Replaces the device profile until the end of the test. Both managers read their answer from
    // it, and no request is sent.
    ScopedDeviceProfile offline({.internetReachable = false});
    EXPECT_TRUE(HttpManager::isNetWorkError());
    EXPECT_TRUE(BrindleNetworkManager::isNetWorkError());
}

TEST_F(HttpManagerTest, BuildsQueriesAndMultipartBodiesThatCannotBreakOut) {
    // Members of the JSON object become query pairs in their order, and names and values are both
    // percent-encoded. The "&" and "=" inside the value turn into %26 and %3D, so they cannot
    // start a new pair; a number is written as plain text, and other characters are encoded byte
    // by byte from UTF-8.
    const auto get = HttpManager::GET("http://127.0.0.1/list", R"({"a b":"x&y=z","n":5,"头":"像"})");
    EXPECT_EQ(get.url, "http://127.0.0.1/list?a%20b=x%26y%3Dz&n=5&%E5%A4%B4=%E5%83%8F");
    // A text that is no JSON adds nothing to the address, not even a "?", and raises no error.
    EXPECT_EQ(HttpManager::GET("http://127.0.0.1/list", "not json").url, "http://127.0.0.1/list");

    // The three kinds of part behave differently: text is written as it is, an empty value is
    // skipped entirely, and bytes become a file part that uses the file name and type given at the
    // end.
    const auto post = HttpManager::POST("http://127.0.0.1/upload",
                                        {{"name\"\r\nX-Injected: 1", std::string("text")},
                                         {"skipped", std::monostate{}},
                                         {"file", std::vector<std::uint8_t>{'b', 'i', 'n'}}},
                                        "a\".png", "image/png");
    const auto contentType = std::find_if(post.headers.begin(), post.headers.end(),
                                          [](const auto& header) { return header.first == "Content-Type"; });
    ASSERT_NE(contentType, post.headers.end());
    // The boundary is taken from the header because its ending is not known beforehand. The 9 is
    // the length of "boundary=".
    const std::string boundary = contentType->second.substr(contentType->second.find("boundary=") + 9);
    EXPECT_TRUE(boundary.starts_with("----WebKitFormBoundary"));
    // Quotes and line breaks in names become %22, %0D and %0A, which keeps the text after them
    // inside the quoted name instead of on a header line of its own. The last boundary ends in
    // "--" with no line break after it.
    EXPECT_EQ(
        post.body,
        "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"name%22%0D%0AX-Injected: 1\"\r\n\r\ntext\r\n--" +
            boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%22.png\"\r\n"
            "Content-Type: image/png\r\n\r\nbin\r\n--" +
            boundary + "--");
    // The type is not quoted in its header, so a line break there is refused outright and not
    // encoded.
    EXPECT_THROW(HttpManager::POST("http://127.0.0.1/upload", {}, "a", "image/png\r\nX: 1"),
                 std::invalid_argument);
}

} // namespace
} // namespace pelmora::core
