// The app's one store, made on first access from the reducer and the start state. The app gives
// the store its services once, before the first access (the root panel's first build).
#pragma once

#include "core/store/action_creators.h"
#include "core/store/app_store.h"
#include "core/store/services.h"

namespace pelmora::core {

class StoreProvider {
public:
    // Takes effect for a store made after it.
    static void configure(StoreServices services);

    // Made at the first call, with the start state (which reads the stored user and settings).
    static AppStore& store();
    // The action creators over the same services.
    static const Actions& actions();

    // Drops the store, so that the next access makes a new one; for tests.
    static void reset();
};

} // namespace pelmora::core
