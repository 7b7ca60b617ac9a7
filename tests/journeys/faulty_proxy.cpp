/*
 * Accepts connections on one thread and serves each on a thread of its own: read the request,
 * choose a fault, fetch the server's whole answer, then pass it on, spoil it or withhold it. The
 * connection threads share the random generator, the share and the list of answers, all guarded by
 * mutex_. The generator is drawn from in whatever order the threads take that lock, so a seed
 * repeats the same faults only for the same order of requests. Stopping goes through stopping_,
 * which the accepting thread and stalled connections watch.
 */
#include "faulty_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace pelmora::journeys {
namespace {

// 65536 bytes. The size is tested before a chunk is added, so the buffer can reach 65536 + 16384 =
// 81920 bytes before a head without an end is given up.
constexpr std::size_t kLargestHead = 64 << 10;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One send may take only part of the bytes, so the view shrinks until nothing is left.
// MSG_NOSIGNAL turns a peer that has gone into a false result; otherwise SIGPIPE could end the
// whole test program.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& each : result)
        each = static_cast<char>(std::tolower(static_cast<unsigned char>(each)));
    return result;
}

// Reads one request, head and body; none when the client went away first.
std::optional<std::string> readRequest(int client, std::string& path) {
    std::string bytes;
    std::size_t headEnd = std::string::npos;
    char chunk[16384];
    while (headEnd == std::string::npos) {
        const auto count = ::recv(client, chunk, sizeof chunk, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || bytes.size() > kLargestHead)
            return std::nullopt;
        bytes.append(chunk, static_cast<std::size_t>(count));
        // The blank line may arrive split between two chunks, so the search covers all the bytes
        // gathered and not just the newest.
        headEnd = bytes.find("\r\n\r\n");
    }
    std::size_t length = 0;
    std::string head;
    std::size_t lineStart = 0;
    bool first = true;
    // The last header line ends at headEnd itself, which moves lineStart past it and ends the
    // loop.
    while (lineStart < headEnd) {
        const std::size_t lineEnd = bytes.find("\r\n", lineStart);
        const std::string_view line(bytes.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            const auto space = line.find(' ');
            const auto secondSpace = line.find(' ', space + 1);
            // For "POST /api/assets HTTP/1.1" the spaces are at 4 and 16, so 11 characters from
            // position 5 give "/api/assets". A query string would stay part of the path.
            path = std::string(line.substr(space + 1, secondSpace - space - 1));
            head += std::string(line) + "\r\n";
            continue;
        }
        const std::string name = lowered(line.substr(0, line.find(':')));
        // The client's own wish is left out because the head gets "Connection: close" at its end.
        // askServer depends on that: it takes the closing of the connection as the end of the
        // answer.
        if (name == "connection")
            continue;
        if (name == "content-length")
            length = std::stoul(std::string(line.substr(line.find(':') + 1)));
        head += std::string(line) + "\r\n";
    }
    // One request to a connection, so that every answer can go its own way.
    head += "Connection: close\r\n\r\n";
    // The last chunk of the head may already hold the start of the body, or all of it. Only what
    // is missing up to the stated length is read; without a length nothing more is awaited.
    std::string body = bytes.substr(headEnd + 4);
    while (body.size() < length) {
        const auto count = ::recv(client, chunk, sizeof chunk, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        body.append(chunk, static_cast<std::size_t>(count));
    }
    return head + body;
}

// The server's whole answer, read until it closes; none when it cannot be reached.
std::optional<std::string> askServer(int port, const std::string& request) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return std::nullopt;
    const sockaddr_in address = loopback(port);
    std::optional<std::string> answer;
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        sendAll(server, request)) {
        // From here on the result is a string, perhaps an empty one, even if the server closes
        // without answering. None is kept for a failed connection or a request that could not be
        // sent.
        answer.emplace();
        char chunk[16384];
        while (true) {
            const auto count = ::recv(server, chunk, sizeof chunk, 0);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            answer->append(chunk, static_cast<std::size_t>(count));
        }
    }
    ::close(server);
    return answer;
}

} // namespace

const char* nameOf(Fault fault) {
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Drop:
        return "drop";
    case Fault::Stall:
        return "stall";
    case Fault::Corrupt:
        return "corrupt";
    }
    return "?";
}

FaultyProxy::FaultyProxy(int serverPort, double share, std::uint32_t seed)
    : serverPort_(serverPort), random_(seed), share_(share) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port; getsockname then writes the chosen one into the
    // same address.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Copied before the close below, which may change errno.
        const std::string reason = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("the faulty proxy cannot listen: " + reason);
    }
    port_ = ntohs(address.sin_port);
    // Started last, since the new thread uses listener_ at once.
    acceptor_ = std::thread([this] { accept(); });
}

FaultyProxy::~FaultyProxy() {
    // The order matters. The flag is set before the shutdown wakes the blocked accept, so the loop
    // ends. Once the acceptor is joined nobody adds to connections_, and the list can be walked
    // without the lock; holding it while joining would block a connection waiting in choose.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    for (auto& connection : connections_)
        connection.join();
}

std::string FaultyProxy::root() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Counts for requests that reach choose from now on; faults already chosen stand.
void FaultyProxy::setShare(double share) {
    const std::lock_guard lock(mutex_);
    share_ = share;
}

// Returns a copy made under the lock, because connection threads may add to the list at any time.
std::vector<FaultyProxy::Answer> FaultyProxy::answers() const {
    const std::lock_guard lock(mutex_);
    return answers_;
}

void FaultyProxy::accept() {
    while (!stopping_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const std::lock_guard lock(mutex_);
        // serve returns from several places, so the client socket is closed here, once for all of
        // them. Finished threads stay in the list until the destructor joins them.
        connections_.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

Fault FaultyProxy::choose(const std::string& path) {
    const std::lock_guard lock(mutex_);
    Fault fault = Fault::None;
    // The draw is at least 0 and below 1, so a share of 0 spoils nothing and a share of 1 spoils
    // everything. The numbers 1 to 3 stand for Drop, Stall and Corrupt by their order in the enum;
    // a new fault needs a wider range here.
    if (std::uniform_real_distribution<double>(0, 1)(random_) < share_)
        fault = static_cast<Fault>(std::uniform_int_distribution<int>(1, 3)(random_));
    // Noted before the server is asked, so a request appears in the list even while its answer is
    // still on the way.
    answers_.push_back({path, fault});
    return fault;
}

void FaultyProxy::serve(int client) {
    std::string path;
    const auto request = readRequest(client, path);
    if (!request)
        return;
    const Fault fault = choose(path);
    auto answer = askServer(serverPort_, *request);
    // Returning without a byte makes the caller close the connection, so an unreachable server
    // looks to the client just like a drop.
    if (!answer || fault == Fault::Drop)
        return;
    if (fault == Fault::Stall) {
        // Holds the connection, silent, until the client gives up or the proxy stops.
        while (!stopping_) {
            // Wakes every 100 ms to look at stopping_, which bounds how long the destructor waits
            // for a stalled client. Any event on the socket, a hang-up or further bytes, ends the
            // stall.
            pollfd watched{.fd = client, .events = POLLIN | POLLRDHUP, .revents = 0};
            if (::poll(&watched, 1, 100) != 0)
                return;
        }
        return;
    }
    if (fault == Fault::Corrupt) {
        const std::size_t bodyStart = answer->find("\r\n\r\n");
        // An answer without a body is passed on unchanged; the range for the random position would
        // be empty.
        if (bodyStart != std::string::npos && bodyStart + 4 < answer->size()) {
            const std::lock_guard lock(mutex_);
            const std::size_t from = bodyStart + 4;
            const std::size_t to = answer->size();
            // A run of bytes anywhere in the body, overwritten with noise.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(from, to - 1)(random_);
            // At most 24 bytes, cut at the end of the body: in a body of 100 bytes, offset 50
            // spoils 24 and offset 90 only 10. Bytes are replaced, not added or removed, so a
            // length given in the head still fits.
            const std::size_t count = std::min<std::size_t>(to - at, 24);
            for (std::size_t i = 0; i < count; ++i)
                (*answer)[at + i] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random_));
        }
    }
    // The lock was released with the block above, so a slow client does not hold up the other
    // connections. Closing the sending side afterwards marks the end of the answer.
    sendAll(client, *answer);
    ::shutdown(client, SHUT_WR);
}

} // namespace pelmora::journeys
