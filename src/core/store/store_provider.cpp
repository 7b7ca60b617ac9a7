/*
 * Holds the services, the store and the action creators in one process-wide record, and builds the
 * last two separately, each at its first request from the services held at that moment. Resetting
 * drops both but keeps the services, so the next access builds from them again.
 */
#include "core/store/store_provider.h"

#include <memory>

#include "core/store/app_reducer.h"

namespace pelmora::core {
namespace {

struct Provided {
    StoreServices services;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<Actions> actions;
};

Provided& provided() {
    static Provided instance;
    return instance;
}

} // namespace

void StoreProvider::configure(StoreServices services) {
    provided().services = std::move(services);
}

AppStore& StoreProvider::store() {
    auto& each = provided();
    if (!each.store) {
        each.store = std::make_unique<AppStore>(AppState::InitialState(each.services.scene.get()),
                                                AppReducer(each.services));
    }
    return *each.store;
}

const Actions& StoreProvider::actions() {
    auto& each = provided();
    if (!each.actions)
        each.actions = std::make_unique<Actions>(each.services);
    return *each.actions;
}

void StoreProvider::reset() {
    auto& each = provided();
    // References handed out earlier by store() and actions() dangle once these are dropped.
    each.store.reset();
    each.actions.reset();
}

} // namespace pelmora::core
