/*
 * Forwards request building to HttpManager and runs its own sending: resume() starts the transfer
 * and a routine that waits for it and then hands the reply to the callback. The generation number,
 * copied into each sending and compared when it wakes, decides whether that callback may still
 * run.
 */
#include "core/net/brindle_network_manager.h"

#include "core/net/http_manager.h"

namespace pelmora::core {

net::Request BrindleNetworkManager::initRequest(const std::string& url, net::Method method) const {
    return HttpManager::initRequest(url, method);
}

net::Request BrindleNetworkManager::POST(const std::string& uri, const std::string& jsonText) const {
    return HttpManager::POST(uri, jsonText);
}

net::Request BrindleNetworkManager::GET(const std::string& uri, const std::string& jsonObjectText) const {
    return HttpManager::GET(uri, jsonObjectText);
}

struct BrindleNetworkManager::Sending {
    Promise<net::Response> reply;
    Result actionResult;
    std::uint64_t generation = 0;
    std::function<bool()> finished;
};

void BrindleNetworkManager::resume(net::Request request, Result actionResult) {
    auto sending = std::make_shared<Sending>();
    sending->reply = net::send(std::move(request));
    sending->actionResult = std::move(actionResult);
    sending->generation = generation_;
    // Captures the reply and not the Sending itself: a closure that held its own owner would keep
    // the record alive for ever.
    sending->finished = [reply = sending->reply] { return !reply.isPending(); };
    startCoroutine(sendRequest(this, std::move(sending)));
}

Routine BrindleNetworkManager::sendRequest(BrindleNetworkManager* self, std::shared_ptr<Sending> sending) {
    co_await waitUntil(sending->finished);
    // A routine cannot end the others while it runs, so a finished request retires them instead.
    if (sending->generation != self->generation_)
        co_return;
    // Raised before the callback, so that a request sent from inside it takes the new number. With
    // two requests sent at 0, the first to finish makes it 1 and the second ends silently.
    ++self->generation_;
    std::optional<net::Response> response;
    if (!sending->reply.isRejected())
        response = sending->reply.value();
    if (sending->actionResult)
        sending->actionResult(response);
}

} // namespace pelmora::core
