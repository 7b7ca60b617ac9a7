// Web requests: GET and POST over http and https, answered by a promise that settles on the main
// thread.
//
// One worker thread owns every transfer and hands each finished one to the main queue, so nothing
// here blocks a frame. Certificates are verified, redirects go to http and https only, a reply is
// bounded in size, and a transfer that moves no byte for the stall limit ends as a NetworkError.
// A reply of any status resolves the promise; only a failure to get one rejects it.
//
// Start requests and read their promises on the main thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/promise.h"

namespace pelmora::net {

// No reply came: the host could not be reached, the transfer stalled or broke, the reply was too
// large, or a redirect went to another scheme.
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Method { Get, Post };

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    Method method = Method::Get;
    std::string url;
    Headers headers;
    std::string body;
    std::size_t maximumReplyBytes = 64 << 20;
    std::chrono::seconds stallLimit{30};
};

struct Response {
    int status = 0;
    // As the last reply of the redirect chain sent them, names as written.
    Headers headers;
    std::string body;

    // The values of every header of that name, any letter case, joined with ", "; empty when none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// Throws std::invalid_argument, before anything is sent, for an address that is not http or https
// or a header that holds a line break.
Promise<Response> send(Request request);

// A query component with every character but the unreserved ones percent-escaped.
std::string escape(std::string_view text);

// Runs the main queue until the promise settles or the time (real time, not the app's clock) is
// up; returns whether it settled. For tests and tools that have no frame loop.
template <class T>
bool waitFor(const Promise<T>& promise, std::chrono::milliseconds timeout = std::chrono::seconds(60));

namespace detail {
bool pumpUntil(const std::function<bool()>& settled, std::chrono::milliseconds timeout);
}

template <class T>
bool waitFor(const Promise<T>& promise, std::chrono::milliseconds timeout) {
    return detail::pumpUntil([&] { return !promise.isPending(); }, timeout);
}

} // namespace pelmora::net
