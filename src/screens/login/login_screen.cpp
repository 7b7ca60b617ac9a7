/*
 * Hosts the login flow in a nested navigator with a route table built from loginRoutes. A static
 * key gives code outside the widget tree a way to that navigator.
 */
#include "screens/login/login_screen.h"

#include "screens/login/login_screen_main_connector.h"
#include "widgets/routes/custom_page_route.h"

namespace pelmora::screens {

// One key for the whole process, so two login flows must not be in the widget tree at once.
const ui::GlobalKey<ui::NavigatorState>& LoginScreen::globalKey() {
    static const ui::GlobalKey<ui::NavigatorState> key("login-router");
    return key;
}

ui::NavigatorState* LoginScreen::navigator() {
    return globalKey().currentState();
}

std::map<std::string, ui::WidgetBuilder> LoginScreen::loginRoutes() const {
    // Copied so that the route builder does not depend on this LoginScreen, which may be gone when
    // it runs.
    const bool transparent = bgTransparent;
    return {{LoginNavigatorRoutes::Root, [transparent](ui::BuildContext&) -> ui::Widget {
                 return LoginScreenMainConnector{.bgTransparent = transparent};
             }}};
}

ui::Widget LoginScreen::build(ui::BuildContext&) const {
    return ui::Navigator{
        .onGenerateRoute =
            [routes = loginRoutes()](const ui::RouteSettings& settings) -> std::shared_ptr<ui::Route> {
            const auto found = routes.find(settings.name);
            // A name outside the table yields no route.
            if (found == routes.end())
                return nullptr;
            return widgets::CustomPageRoute::make({
                .builder = found->second,
                .settings = settings,
                .title = "",
                .maintainState = true,
                .fullscreenDialog = false,
                .push = false,
            });
        },
        .key = globalKey(),
    };
}

} // namespace pelmora::screens
