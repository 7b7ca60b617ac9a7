// The bases of the store's actions and of the models that store connectors build for widgets.
#pragma once

#include <functional>

namespace pelmora::core {

// Every store action is a plain record that names what happened.
struct BaseAction {};

// The fields that most view models share.
struct BaseViewModel {
    bool isLoggedIn = false;
    int currentUserId = -1; // -1 when logged out
};

// The callbacks that most action models share; a connector fills those its widget uses.
struct BaseActionModel {
    std::function<void()> mainRouterPop;
    std::function<void()> pushToLogin;
    std::function<void()> logout;
};

} // namespace pelmora::core
