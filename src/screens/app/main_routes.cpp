/*
 * Supplies the app navigator with its table of pages and decides what a press of the system back
 * button does. appRoutes gathers both for the router: mainRoutes copies the plain or the editor
 * table, fullScreenRoutes names the pages that slide up, and one shared BackButtonPolicy stands
 * behind the will-pop handler. pageFor is a second way to a page, starting from a value of the
 * store instead of a name, so its pages carry the arguments that the named routes fix.
 */
#include "screens/app/main_routes.h"

#include "platform/base/device_profile.h"
#include "platform/engine/screen.h"
#include "scene/version_manager.h"
#include "screens/album/album_screen_connector.h"
#include "screens/login/login_screen.h"
#include "screens/login/phone_code_screen_connector.h"
#include "screens/login/reg_screen_connector.h"
#include "screens/main/main_screen_connector.h"
#include "screens/setting/counter_page.h"
#include "screens/setting/setting_screen_connector.h"
#include "screens/web/web_view_screen.h"
#include "widgets/dialogs/custom_toast.h"
#include "widgets/global_context.h"

namespace pelmora::screens {
namespace {

// Serves the pages that need no arguments: each call of the builder makes a new Page with its
// default members.
template <class Page>
ui::WidgetBuilder builderOf() {
    return [](ui::BuildContext&) -> ui::Widget { return Page{}; };
}

const std::map<std::string, ui::WidgetBuilder>& builders() {
    static const std::map<std::string, ui::WidgetBuilder> table{
        {MainNavigatorRoutes::Login,
         [](ui::BuildContext&) -> ui::Widget { return LoginScreen{.bgTransparent = true}; }},
        {MainNavigatorRoutes::Reg,
         [](ui::BuildContext&) -> ui::Widget {
             // A new parameter object for each build, so nothing typed on an earlier visit carries
             // over.
             return RegScreenConnector{.loginParameter = std::make_shared<core::LoginParameter>()};
         }},
        {MainNavigatorRoutes::Preview,
         [](ui::BuildContext&) -> ui::Widget { return PreviewScreenConnector{.videoId = -2}; }},
        {MainNavigatorRoutes::Album, builderOf<AlbumScreenConnector>()},
        {MainNavigatorRoutes::Setting, builderOf<SettingScreenConnector>()},
        {MainNavigatorRoutes::About, builderOf<AboutScreenConnector>()},
        {MainNavigatorRoutes::PhoneCode, builderOf<PhoneCodeScreenConnector>()},
        {MainNavigatorRoutes::Root, builderOf<MainScreenConnector>()},
    };
    return table;
}

// In the desktop editor a downloaded splash picture would stand at "/" and the main screen at
// "/main"; the splash manager never has one, so the editor starts on the main screen too.
const std::map<std::string, ui::WidgetBuilder>& editorBuilders() {
    static const std::map<std::string, ui::WidgetBuilder> table = [] {
        // This is a copy, so the plain table stays as it is. Indexing replaces the entry at "/"
        // and adds one at "/main": the 8 plain routes become 9.
        auto each = builders();
        each[MainNavigatorRoutes::Root] = builderOf<SplashScreen>();
        each[MainNavigatorRoutes::Main] = builderOf<MainScreenConnector>();
        return each;
    }();
    return table;
}

} // namespace

std::map<std::string, ui::WidgetBuilder> mainRoutes() {
    // The answer is read again where it matters, by the back button.
    (void)scene::VersionManager::needForceUpdate();
    if (DeviceProfile::current().isEditor() && scene::SplashManager::isExistSplash())
        return editorBuilders();
    return builders();
}

std::set<std::string> fullScreenRoutes() {
    return {MainNavigatorRoutes::Login};
}

BackButtonPolicy::BackButtonPolicy(NavigatorLookup loginNavigator)
    : loginNavigator_(std::move(loginNavigator)) {}

// Tries the cases in a fixed order and stops at the first that applies, so one press does one
// thing. A forced update swallows the press before anything can be popped.
bool BackButtonPolicy::answer() {
    if (scene::VersionManager::needForceUpdate())
        return false;
    // The login flow comes before the app navigator, so that back undoes one step inside the flow
    // and does not close the page that holds it. An empty lookup or a null navigator means no flow
    // is shown.
    if (ui::NavigatorState* login = loginNavigator_ ? loginNavigator_() : nullptr; login && login->canPop()) {
        login->pop();
        return false;
    }
    // Outside portrait the press is swallowed, and the app's pages below stay where they are.
    if (engine::Screen::orientation() != engine::ScreenOrientation::Portrait)
        return false;
    if (ui::NavigatorState* app = widgets::GlobalContext::appNavigator(); app && app->canPop()) {
        app->pop();
        return false;
    }
    if (DeviceProfile::current().platform != Platform::Android)
        return true;
    // Second press while the flag still stands: the hint is taken down, the timer dropped, and the
    // press let through.
    if (exitApp_) {
        widgets::CustomToast::hidden();
        timer_.reset();
        return true;
    }
    exitApp_ = true;
    widgets::CustomToast::show({.context = widgets::GlobalContext::context(),
                                .message = "再按一次退出",
                                .duration = std::chrono::milliseconds(2000),
                                .gravity = widgets::ToastGravity::bottom});
    // The flag lasts as long as the toast. After a first press at 0 ms, one at 1500 ms quits,
    // while one at 2500 ms finds the flag cleared and shows the hint again.
    timer_.emplace(std::chrono::milliseconds(2000), [this] { exitApp_ = false; });
    return false;
}

std::shared_ptr<const AppRoutes> appRoutes() {
    auto routes = std::make_shared<AppRoutes>();
    routes->routes = mainRoutes();
    routes->fullScreenRoutes = fullScreenRoutes();
    // The handler shares ownership of the policy, so exitApp_ survives from one press to the next,
    // also when the handler is copied.
    auto policy = std::make_shared<BackButtonPolicy>(LoginScreen::navigator);
    routes->onWillPop = [policy] { return policy->answer(); };
    return routes;
}

ui::Widget pageFor(const core::Page& page) {
    return std::visit(
        [](const auto& each) -> ui::Widget {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, core::LoginPage>) {
                return LoginScreen{.bgTransparent = each.bgTransparent};
            } else if constexpr (std::is_same_v<T, core::PreviewPage>) {
                return PreviewScreenConnector{.videoId = each.videoId};
            } else if constexpr (std::is_same_v<T, core::RegisterPage>) {
                return RegScreenConnector{.loginParameter = each.loginParameter};
            } else {
                // This last branch takes every remaining alternative of core::Page, so a new one
                // without these four members fails to compile here.
                return WebViewScreen{.url = each.url,
                                     .landscape = each.landscape,
                                     .fullScreen = each.fullScreen,
                                     .showOpenInBrowser = each.showOpenInBrowser};
            }
        },
        page);
}

} // namespace pelmora::screens
