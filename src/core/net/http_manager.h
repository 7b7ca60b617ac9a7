// The transport of every server call: the app's request headers, the cookie jar, and the reply
// turned into a promise of its body text.
//
// The jar is one text in the preferences store under "Cookie": name=value entries joined by ";",
// read fresh before every request and merged from every successful reply. A reply with status 401
// first logs the user out through the app's store and then rejects. Main thread; the
// requests themselves run on the web client's worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/promise.h"
#include "platform/net/web_request.h"

namespace pelmora::engine {
class Texture2D;
}

namespace pelmora::core {

// A failed call: no reply ("NetworkError", status 0) or a reply whose status was not 200, with its
// body text as the message.
class HttpFailure : public std::runtime_error {
public:
    HttpFailure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

struct HttpResponseContent {
    std::string text;
    std::map<std::string, std::string> headers;
};

// One field of a multipart body: a file part for bytes, a field part for text, nothing when empty.
struct MultipartField {
    std::string name;
    std::variant<std::monostate, std::string, std::vector<std::uint8_t>> value;
};

struct HttpManager {
    static constexpr const char* COOKIE = "Cookie";

    static net::Request initRequest(const std::string& url, net::Method method);
    // A POST without a body; with the JSON text as its body; or with a multipart body.
    static net::Request POST(const std::string& uri);
    static net::Request POST(const std::string& uri, const std::string& jsonText);
    static net::Request POST(const std::string& uri, const std::vector<MultipartField>& fields,
                             const std::string& filename, const std::string& fileType);
    // A GET with the query from a JSON object's text (no query for any other text); its names and
    // values are escaped.
    static net::Request GET(const std::string& uri, const std::string& jsonObjectText);

    static Promise<std::string> resume(net::Request request);
    static Promise<HttpResponseContent> resumeAll(net::Request request);

    // A picture fetched with only the X-Requested-With header: no jar, no app version. Rejects
    // with the web client's NetworkError when no reply came, with HttpFailure for a status other
    // than 200, and with "no picture" when the body is no PNG or JPEG picture.
    static Promise<std::shared_ptr<engine::Texture2D>> DownloadImage(const std::string& url);

    // Merges the value of a reply's Set-Cookie header into the jar.
    static void updateCookie(const std::string& newCookie);
    static std::string _cookieHeader();
    static std::string getCookie();
    static std::string getCookie(const std::string& key);
    static void clearCookie();

    // Whether the device reports the internet as out of reach.
    static bool isNetWorkError();

    // What a 401 reply does before it rejects: dispatching LogoutAction to the app's store, unless
    // this replaces it; an empty handler puts the logout back.
    static void setUnauthorizedHandler(std::function<void()> handler);

    // How long a server call may go without a byte before it fails as a NetworkError; the web
    // client's own limit unless changed (tests of a stalling server shorten it).
    static void setStallLimit(std::chrono::seconds limit);
};

} // namespace pelmora::core
