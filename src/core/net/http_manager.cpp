/*
 * Builds requests with the shared headers and the stored cookies, sends them, and turns the
 * outcome into a value or an HttpFailure. Both resume() and resumeAll() pass through sent(), which
 * handles the status, the logout on 401 and the merge of new cookies; picture downloads go their
 * own way. The cookie jar is a single preference string of name=value entries joined by
 * semicolons. It is read when a request is built, so a request built earlier does not carry a
 * cookie that arrives later.
 */
#include "core/net/http_manager.h"

#include <algorithm>

#include "core/net/crypto_utils.h"
#include "core/store/store_provider.h"
#include "core/util/json_helper.h"
#include "platform/base/device_profile.h"
#include "platform/base/json.h"
#include "platform/base/ordered_map.h"
#include "platform/base/preferences.h"
#include "platform/base/text.h"
#include "platform/engine/render/texture.h"

namespace pelmora::core {
namespace {

// Starts at the default of net::Request. It is copied into a request by initRequest, so a change
// reaches only requests built afterwards, and not the picture download, which builds its own.
std::chrono::seconds stallLimit = net::Request{}.stallLimit;

// Another handler than the store's logout, when one is set.
std::function<void()>& unauthorizedHandler() {
    static std::function<void()> handler;
    return handler;
}

// A cookie may hold no control character, so that the jar cannot break out of its header line.
bool isSafeCookie(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as less than 0x20;
        // the cast keeps non-ASCII text from being refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Keeps empty parts: "a;;b" gives three, and an empty text gives one empty part. At the last part
// end is npos, and substr cuts the oversized count down to the rest.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// An entry without "=" is its own name, since substr then takes the whole text.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The name=value pairs of a Set-Cookie value. Cookies are separated by commas, but so are the day
// and date of an Expires attribute: a comma begins a cookie only when the text after it holds an
// "=" before its first ";".
std::vector<std::string> cookiePairs(const std::string& value) {
    std::vector<std::string> cookies;
    for (const auto& piece : split(value, ',')) {
        const std::string head = piece.substr(0, piece.find(';'));
        // The first piece is taken even without "=", as no cookie stands before it. From "a=1;
        // Path=/,b=2; Secure" come "a=1" and "b=2"; the attributes fall away with the cut at ";".
        if (cookies.empty() || head.find('=') != std::string::npos) {
            cookies.push_back(head);
        }
    }
    return cookies;
}

// A name or file name inside the quotes of a Content-Disposition line, escaped as browsers do.
std::string quotedName(const std::string& name) {
    // A bare quote would end the name early and a line break would end the header line. The name
    // a"b becomes "a%22b", quotes included.
    std::string escaped;
    for (const char c : name) {
        if (c == '"')
            escaped += "%22";
        else if (c == '\r')
            escaped += "%0D";
        else if (c == '\n')
            escaped += "%0A";
        else
            escaped += c;
    }
    return "\"" + escaped + "\"";
}

// Strings go without their JSON quotes; other values keep their JSON spelling, so 5 becomes 5 and
// true becomes true.
std::string textOfValue(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

net::Request HttpManager::initRequest(const std::string& url, net::Method method) {
    return {
        .method = method,
        .url = url,
        .headers = {{"X-Requested-With", "XmlHttpRequest"},
                    {"Cookie", _cookieHeader()},
                    {"AppVersion", "1.0.0"}},
        .stallLimit = stallLimit,
    };
}

void HttpManager::setStallLimit(std::chrono::seconds limit) {
    stallLimit = limit;
}

net::Request HttpManager::POST(const std::string& uri) {
    return initRequest(uri, net::Method::Post);
}

net::Request HttpManager::POST(const std::string& uri, const std::string& jsonText) {
    net::Request request = initRequest(uri, net::Method::Post);
    request.body = jsonText;
    request.headers.emplace_back("Content-Type", "application/json");
    return request;
}

net::Request HttpManager::POST(const std::string& uri, const std::vector<MultipartField>& fields,
                               const std::string& filename, const std::string& fileType) {
    // The type is written into the part's header unquoted and unescaped, so a line break in it
    // would start another header line. The names are escaped instead of refused.
    if (fileType.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a multipart file type holds a line break");
    net::Request request = initRequest(uri, net::Method::Post);
    // The same text must stand in the Content-Type header and, after two further hyphens, before
    // each part.
    const std::string boundary = "----WebKitFormBoundary" + CryptoUtils::CreateNonce();
    std::string body;
    for (const auto& field : fields) {
        // Bytes become a file part and text a plain one. All file parts of a request share the one
        // filename and fileType.
        if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&field.value)) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=" + quotedName(field.name) +
                    "; filename=" + quotedName(filename) + "\r\n";
            body += "Content-Type: " + fileType + "\r\n\r\n";
            body.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            body += "\r\n";
        } else if (const auto* text = std::get_if<std::string>(&field.value)) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=" + quotedName(field.name) + "\r\n\r\n";
            body += *text + "\r\n";
        }
    }
    // The two trailing hyphens mark the end of the body. Without fields, this line is the whole
    // body.
    body += "--" + boundary + "--";
    request.body = std::move(body);
    request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
    return request;
}

net::Request HttpManager::GET(const std::string& uri, const std::string& jsonObjectText) {
    std::string query;
    Json parameters;
    // A text that cannot be read leaves the parameters null, and the request then goes out without
    // a query instead of failing.
    try {
        parameters = JsonHelper::ToDictionary(Json(jsonObjectText));
    } catch (const JsonError&) {
    }
    if (parameters.is_object()) {
        for (const auto& [name, value] : parameters.items()) {
            if (!query.empty())
                query += "&";
            query += net::escape(name) + "=" + net::escape(textOfValue(value));
        }
    }
    // The question mark is added here, so the uri should come without a query of its own.
    return initRequest(query.empty() ? uri : uri + "?" + query, net::Method::Get);
}

namespace {

// The outcome of a finished request by its status, the same for both kinds of sending.
Promise<net::Response> sent(net::Request request) {
    // The catch_ stands before the then, so it sees only failures of the transfer. Placed after
    // it, it would also turn the status failures below into status 0.
    return net::send(std::move(request))
        .catch_([](const std::exception_ptr&) -> net::Response { throw HttpFailure(0, "NetworkError"); })
        .then([](const net::Response& response) {
            if (response.status == 401) {
                // The logout runs before anyone hears of the failure.
                if (auto& handler = unauthorizedHandler())
                    handler();
                else
                    StoreProvider::store().dispatch(LogoutAction{});
                throw HttpFailure(401, response.body);
            }
            // Nothing but 200 counts as success; a 204 is a failure too.
            if (response.status != 200)
                throw HttpFailure(response.status, response.body);
            // Runs before the caller's own continuation, so a request built there already carries
            // the new cookie.
            if (const std::string cookie = response.header("Set-Cookie"); !cookie.empty())
                HttpManager::updateCookie(cookie);
            return response;
        });
}

} // namespace

// Failures of the status and of the transfer reach the caller through the promise, as HttpFailure.
Promise<std::string> HttpManager::resume(net::Request request) {
    return sent(std::move(request)).then([](const net::Response& response) { return response.body; });
}

Promise<HttpResponseContent> HttpManager::resumeAll(net::Request request) {
    return sent(std::move(request)).then([](const net::Response& response) {
        HttpResponseContent content{.text = response.body};
        for (const auto& [name, value] : response.headers)
            content.headers[name] = response.header(name);
        return content;
    });
}

// Sends neither cookies nor the app version and does not pass through sent(): a 401 here logs
// nobody out, and cookies in the reply are not stored.
Promise<std::shared_ptr<engine::Texture2D>> HttpManager::DownloadImage(const std::string& url) {
    net::Request request{
        .method = net::Method::Get, .url = url, .headers = {{"X-Requested-With", "XmlHttpRequest"}}};
    Promise<net::Response> reply;
    // An exception thrown while sending becomes a rejected promise, so the caller has one path for
    // failures.
    try {
        reply = net::send(std::move(request));
    } catch (...) {
        return Promise<std::shared_ptr<engine::Texture2D>>::rejected(std::current_exception());
    }
    return reply.then([](const net::Response& response) {
        if (response.status != 200)
            throw HttpFailure(response.status, response.body);
        try {
            return engine::Texture2D::decode(
                std::as_bytes(std::span(response.body.data(), response.body.size())));
        } catch (const std::invalid_argument&) {
            throw std::runtime_error("no picture");
        }
    });
}

void HttpManager::updateCookie(const std::string& newCookie) {
    // Keyed by name, so a new cookie replaces the old one of the same name: the jar "a=1;b=2" and
    // the value "b=3; Path=/" give "a=1;b=3".
    OrderedMap<std::string, std::string> entries;
    if (const std::string jar = Preferences::shared().getString(COOKIE); !jar.empty()) {
        for (const auto& entry : split(jar, ';'))
            entries.set(nameOf(entry), entry);
    }
    if (newCookie.empty())
        return;
    for (const auto& pair : cookiePairs(newCookie)) {
        // A pair with a control character is dropped alone; the others are still merged.
        if (isSafeCookie(pair))
            entries.set(nameOf(pair), pair);
    }
    std::string joined;
    for (const auto& [name, entry] : entries) {
        if (!joined.empty())
            joined += ";";
        joined += entry;
    }
    // With nothing to keep, the stored jar is left as it is.
    if (joined.empty())
        return;
    Preferences::shared().setString(COOKIE, joined);
    Preferences::shared().save();
}

std::string HttpManager::_cookieHeader() {
    const std::string jar = Preferences::shared().getString(COOKIE);
    // The jar is checked again on reading, and one control character anywhere in it gives up the
    // whole header value.
    return isSafeCookie(jar) ? jar : std::string();
}

std::string HttpManager::getCookie() {
    return _cookieHeader();
}

// The first entry whose trimmed name matches wins. Empty text means either no such cookie or one
// with an empty value.
std::string HttpManager::getCookie(const std::string& key) {
    const std::string jar = _cookieHeader();
    if (jar.empty())
        return {};
    for (const auto& entry : split(jar, ';')) {
        const auto parts = split(entry, '=');
        if (parts.size() == 2 && text::trim(parts[0]) == key)
            return text::trim(parts[1]);
    }
    return {};
}

void HttpManager::clearCookie() {
    // An emptied jar reads as no cookies: updateCookie and both getters treat empty text that way.
    Preferences::shared().setString(COOKIE, "");
    Preferences::shared().save();
}

bool HttpManager::isNetWorkError() {
    return !DeviceProfile::current().internetReachable;
}

// An empty function brings back the store's logout, since sent() tests the handler before it calls
// it.
void HttpManager::setUnauthorizedHandler(std::function<void()> handler) {
    unauthorizedHandler() = std::move(handler);
}

} // namespace pelmora::core
