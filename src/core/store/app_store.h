// The app's store over its state tree and actions.
#pragma once

#include "core/store/actions.h"
#include "core/store/app_state.h"
#include "platform/base/promise.h"
#include "platform/ui/store.h"

namespace pelmora::core {

using AppStore = ui::Store<AppState, Action>;
using AppDispatcher = ui::Dispatcher<AppState, Action>;
// What the action creators make: dispatching it returns the promise of the request's handling.
using AppThunk = ui::Thunk<AppState, Action, Promise<void>>;

} // namespace pelmora::core
