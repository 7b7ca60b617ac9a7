#include "core/util/event_bus.h"

#include <map>
#include <memory>

#include "platform/base/guid.h"
#include "platform/base/ordered_map.h"

namespace pelmora::core {
namespace {

// Callbacks are shared so that one that unsubscribes itself while it runs stays alive until it
// returns.
using Subscriptions = OrderedMap<std::string, std::shared_ptr<EventBus::Callback>>;

std::map<std::string, Subscriptions>& subscriptions() {
    static std::map<std::string, Subscriptions> byName;
    return byName;
}

} // namespace

std::string EventBus::subscribe(const std::string& name, Callback callback) {
    auto id = Guid::make().text();
    subscriptions()[name].set(id, std::make_shared<Callback>(std::move(callback)));
    return id;
}

bool EventBus::unSubscribe(const std::string& name, const std::string& id) {
    if (id.empty())
        return false;
    auto found = subscriptions().find(name);
    return found != subscriptions().end() && found->second.erase(id);
}

bool EventBus::publish(const std::string& name, const Arguments& arguments) {
    auto found = subscriptions().find(name);
    if (found == subscriptions().end())
        return false;
    std::vector<std::string> ids;
    for (const auto& [id, callback] : found->second)
        ids.push_back(id);
    for (const auto& id : ids) {
        // Looked up again each time: an earlier callback may have changed the subscriptions.
        auto& current = subscriptions()[name];
        const auto* callback = current.get(id);
        if (!callback)
            continue;
        const auto keep = *callback;
        (*keep)(arguments);
    }
    return true;
}

} // namespace pelmora::core
