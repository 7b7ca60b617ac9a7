// The app navigator's route table, which page each route name builds, and the back-button policy
// that the router puts around the app navigator. Main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/store/services.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window.h"
#include "screens/app/app_router.h"

namespace pelmora::screens {

struct MainNavigatorRoutes {
    static constexpr const char* Root = "/";
    static constexpr const char* Login = "/login";
    static constexpr const char* Reg = "/reg";
    static constexpr const char* Preview = "/preview";
    static constexpr const char* Album = "/album";
    static constexpr const char* Setting = "/setting";
    static constexpr const char* About = "/About";
    static constexpr const char* PhoneCode = "/phoneCode";
    // Names without a page of their own.
    static constexpr const char* Main = "/main";
    static constexpr const char* Splash = "/splash";
    static constexpr const char* WebView = "/web-view";
    static constexpr const char* ForceUpdate = "/force-update";
};

// A new table at every read; the page builders in it are made once and are the same each time.
std::map<std::string, ui::WidgetBuilder> mainRoutes();
// A new table at every read, holding the routes that slide up as full-screen dialogs.
std::set<std::string> fullScreenRoutes();

// What the system back button does. answer() is the will-pop handler: false keeps the app as it
// is, true lets the press through to quit. At the root, in portrait, on Android, a first press
// shows "再按一次退出" and a second one within 2 seconds quits.
class BackButtonPolicy {
public:
    using NavigatorLookup = std::function<ui::NavigatorState*()>;
    // The login flow's own navigator, when it is shown.
    explicit BackButtonPolicy(NavigatorLookup loginNavigator = {});
    bool answer();

private:
    NavigatorLookup loginNavigator_;
    bool exitApp_ = false;
    std::optional<ui::Timer> timer_;
};

// The router's routes: the table above, the full-screen routes and the back-button policy.
std::shared_ptr<const AppRoutes> appRoutes();

// The page of each route that the store pushes itself.
ui::Widget pageFor(const core::Page& page);

} // namespace pelmora::screens
