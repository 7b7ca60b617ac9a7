#include "screens/app/app_panel.h"

#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/base/log.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/navigator.h"
#include "platform/ui/picture.h"
#include "platform/ui/store_connector.h"
#include "platform/ui/text.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

// Until the main screen stands on the router, its first page says only the app's name.
std::shared_ptr<const AppRoutes> startRoutes() {
    auto routes = std::make_shared<AppRoutes>();
    routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget {
        ui::TextStyle style = theme::CTextStyle::H4White;
        return ui::Center{.child = ui::Text{.data = "Zuvio", .style = style}};
    };
    return routes;
}

// The application widget: a navigator whose one route shows the router, with no transition.
ui::Widget applicationWidget(std::shared_ptr<const AppRoutes> routes) {
    return ui::Navigator{
        .onGenerateRoute = [routes](const ui::RouteSettings& settings) -> std::shared_ptr<ui::Route> {
            return ui::PageRouteBuilder::make({
                .settings = settings,
                .pageBuilder = [routes](ui::BuildContext&, auto, auto) -> ui::Widget {
                    return AppRouter{.routes = routes};
                },
            });
        }};
}

} // namespace

ui::Widget makeAppRoot(AppRootOptions options) {
    auto routes = options.routes ? options.routes : startRoutes();
    ui::Widget root = ui::StoreProvider<core::AppState, core::Action>{.store = &core::StoreProvider::store(),
                                                                      .child = applicationWidget(routes)};
    // The main screen turns with the device; the pages that must stay upright lock it themselves.
    engine::Screen::setFullScreen(true);
    engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
    // The debug log is on except in a production build.
    log::setDebugEnabled(true);
    if (core::Config::EnvType == core::Config::EnvName(core::Env::Prd))
        log::setDebugEnabled(false);
    return root;
}

const std::vector<std::string>& appFontFamilies() {
    static const std::vector<std::string> families{
        "Material Icons", "Outline Material Icons", "Roboto-Regular", "Roboto-Medium", "Roboto-Bold", "Menlo",
        "iconfont"};
    return families;
}

void useResourceFolder(const std::string& resources) {
    ui::setResourceFolder(resources);
}

} // namespace pelmora::screens
