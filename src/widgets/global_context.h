// What code outside the widgets reaches the interface through: the root build context that the
// router publishes at every build, and the key of the app navigator, through which every page and
// dialog of the app is pushed and popped. Main thread.
#pragma once

#include "platform/ui/key.h"
#include "platform/ui/navigator.h"

namespace pelmora::widgets {

class GlobalContext {
public:
    // The router's build context, or none while no router is mounted.
    static ui::BuildContext* context();
    static void publish(ui::BuildContext* context);
    // Forgets `context` if it is the one published (the router is leaving the tree).
    static void withdraw(ui::BuildContext* context);

    // The key of the app navigator, labelled "app-router".
    static const ui::GlobalKey<ui::NavigatorState>& appNavigatorKey();
    // The app navigator, or none before the router's first build.
    static ui::NavigatorState* appNavigator();
};

} // namespace pelmora::widgets
