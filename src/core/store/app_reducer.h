// The one reducer of the store. Each action changes the state in place; many have effects beyond
// it: pushes and pops on the navigators, preset edits and avatar reloads through the scene,
// the floating preview, preferences writes, the album's database and the user-name label.
//
// The reducer catches nothing: a failure leaves the changes made before it and reaches whoever
// dispatched. The scene's loads dispatch actions of their own, nested inside the call that
// started them.
#pragma once

#include "core/store/actions.h"
#include "core/store/app_state.h"
#include "core/store/services.h"

namespace pelmora::core {

class AppReducer {
public:
    explicit AppReducer(StoreServices services) : services_(std::move(services)) {}

    void operator()(AppState& state, const Action& action) const { Reduce(state, action); }
    void Reduce(AppState& state, const Action& action) const;

    // The completion of a login or registration: the user's id, the character list marked for
    // refresh, the label from the stored user record, and the videos of nobody given to the user.
    void LoginSuccess(AppState& state, int currentUserId) const;

private:
    struct Cases;
    StoreServices services_;
};

} // namespace pelmora::core
