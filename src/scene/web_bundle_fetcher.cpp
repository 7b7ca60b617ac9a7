/*
 * Turns a bundle's address into a web request and the answer into a promise of raw bytes. fetch()
 * derives two strings from the address, a shortened one for messages and an escaped one for the
 * wire, and sends the second. A request refused at once, a status other than 200 and a broken
 * transfer all reach the caller the same way, as a promise rejected with engine::BundleError. The
 * path is escaped character by character, while a query's key or value is judged as a whole.
 */
#include "scene/web_bundle_fetcher.h"

#include <fmt/core.h>

#include <cctype>
#include <stdexcept>

#include "platform/net/web_request.h"

namespace pelmora::scene {
namespace {

bool isHex(char c) {
    // std::isxdigit is undefined for negative values other than EOF, which a char above 0x7F can
    // become without the cast.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Escapes what may not stand in a path, keeping escapes already made.
std::string escapePath(std::string_view path) {
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // A percent sign counts as an escape only with two hex digits after it: "a b%20" becomes
        // "a%20b%20", while "50%" becomes "50%25".
        const bool escaped = c == '%' && i + 2 < path.size() && isHex(path[i + 1]) && isHex(path[i + 2]);
        if (std::isalnum(static_cast<unsigned char>(c)) || kAllowed.find(c) != std::string_view::npos ||
            escaped)
            out += c;
        else
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return out;
}

// Escapes each key and value of a query fully; a value that is already escaped stays as it is.
std::string escapeQuery(std::string_view query) {
    std::string out;
    while (true) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const auto equals = pair.find('=');
        const auto part = [](std::string_view text) {
            // Text passes unchanged only if it holds a percent sign, each percent sign starts a
            // full escape and the rest is unreserved. "a%20b" passes; "a+b%20" fails on the plus,
            // so the whole text goes through net::escape.
            bool alreadyEscaped = text.find('%') != std::string_view::npos;
            for (std::size_t i = 0; alreadyEscaped && i < text.size(); ++i)
                if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
                    alreadyEscaped = false;
            for (const char c : text)
                if (alreadyEscaped && !(std::isalnum(static_cast<unsigned char>(c)) ||
                                        std::string_view("-._~%").find(c) != std::string_view::npos))
                    alreadyEscaped = false;
            return alreadyEscaped ? std::string(text) : net::escape(text);
        };
        out += part(pair.substr(0, equals));
        // Only the first equals sign splits the pair; a later one belongs to the value and is
        // escaped with it.
        if (equals != std::string_view::npos)
            out += "=" + part(pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        out += '&';
        query.remove_prefix(end + 1);
    }
    return out;
}

} // namespace

std::string escapeAddress(const std::string& address) {
    const auto scheme = address.find("://");
    const auto pathStart = scheme == std::string::npos ? 0 : address.find('/', scheme + 3);
    if (pathStart == std::string::npos)
        return address;
    const auto queryStart = address.find('?', pathStart);
    std::string out = address.substr(0, pathStart);
    // With no query the length is npos minus the start, which substr cuts to what is left.
    out += escapePath(std::string_view(address).substr(pathStart, queryStart - pathStart));
    if (queryStart != std::string::npos)
        out += "?" + escapeQuery(std::string_view(address).substr(queryStart + 1));
    return out;
}

std::string addressForLog(const std::string& address) {
    const auto query = address.find('?');
    return query == std::string::npos ? address : address.substr(0, query) + "?…";
}

Promise<std::vector<std::byte>> WebBundleFetcher::fetch(const std::string& url) {
    const std::string shown = addressForLog(url);
    net::Request request{.url = escapeAddress(url), .stallLimit = stallLimit_};
    Promise<net::Response> reply;
    // send() can throw before it returns a promise; the rejection spares callers a second way of
    // handling failure.
    try {
        reply = net::send(std::move(request));
    } catch (const std::exception&) {
        return Promise<std::vector<std::byte>>::rejected(
            std::make_exception_ptr(engine::BundleError("not a web address: " + shown)));
    }
    Promise<std::vector<std::byte>> result;
    reply
        .then([result, shown](const net::Response& response) mutable {
            if (response.status != 200) {
                result.reject(std::make_exception_ptr(
                    engine::BundleError(fmt::format("{} answered {}", shown, response.status))));
                return;
            }
            const auto* begin = reinterpret_cast<const std::byte*>(response.body.data());
            result.resolve(std::vector<std::byte>(begin, begin + response.body.size()));
        })
        .catch_([result, shown](const std::exception_ptr& failure) mutable {
            // The transfer's own message may quote the address with its token; only its kind is kept.
            std::string reason = "the download failed";
            // An exception_ptr shows its type only when rethrown, so the kind of failure is sorted
            // out by the catch clauses.
            try {
                std::rethrow_exception(failure);
            } catch (const net::NetworkError&) {
                reason = "no answer";
            } catch (...) {
            }
            result.reject(std::make_exception_ptr(engine::BundleError(fmt::format("{}: {}", shown, reason))));
        });
    return result;
}

} // namespace pelmora::scene
