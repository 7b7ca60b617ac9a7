// The login flow: the page of the app navigator that the store pushes for a login. It holds a
// navigator of its own, whose one route is the login page; the back button and the edge swipe
// close the whole page from the app navigator. Main thread.
#pragma once

#include <map>
#include <string>

#include "platform/ui/navigator.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct LoginNavigatorRoutes {
    static constexpr const char* Root = "/";
};

struct LoginScreen {
    // Whether the 3D view shows dimmed through the page; opaque black when false.
    bool bgTransparent = false;
    ui::Key key;

    // The key of the flow's navigator, labelled "login-router".
    static const ui::GlobalKey<ui::NavigatorState>& globalKey();
    // The flow's navigator, or none while no login flow is shown.
    static ui::NavigatorState* navigator();

    // The page of each route name of the flow's navigator.
    std::map<std::string, ui::WidgetBuilder> loginRoutes() const;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
