/*
 * Fetches a URL and delivers the answer through a promise as text, bytes or a decoded texture. The
 * public functions share getBody(), which turns a bad status into an exception, and add their own
 * conversion of the body where one is needed.
 */
#include "platform/engine/web_requests.h"

#include <fmt/core.h>

#include <stdexcept>

#include "platform/net/web_request.h"

namespace pelmora::engine::web_requests {
namespace {

Promise<std::string> getBody(const std::string& url) {
    // The callback copies url, as the caller's string may be gone by the time it runs.
    return net::send({.url = url}).then([url](const net::Response& response) {
        // Other success codes, such as 204, fail too.
        if (response.status != 200)
            throw std::runtime_error(fmt::format("{} answered {}", url, response.status));
        return response.body;
    });
}

} // namespace

Promise<std::string> getText(const std::string& url) {
    return getBody(url);
}

Promise<std::vector<std::byte>> getBytes(const std::string& url) {
    return getBody(url).then([](const std::string& body) {
        const auto* begin = reinterpret_cast<const std::byte*>(body.data());
        return std::vector<std::byte>(begin, begin + body.size());
    });
}

Promise<std::shared_ptr<Texture2D>> getTexture(const std::string& url) {
    return getBody(url).then([](const std::string& body) {
        return Texture2D::decode(std::as_bytes(std::span(body.data(), body.size())));
    });
}

} // namespace pelmora::engine::web_requests
