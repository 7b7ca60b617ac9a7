/*
 * Hosts the app navigator and turns route names into pages by looking them up in the shared
 * AppRoutes table. While mounted, the router publishes its build context through GlobalContext,
 * which is also where navigator() finds the navigator for outside callers.
 */
#include "screens/app/app_router.h"

#include "widgets/global_context.h"
#include "widgets/routes/custom_page_route.h"

namespace pelmora::screens {

ui::NavigatorState* AppRouter::navigator() {
    return widgets::GlobalContext::appNavigator();
}

const std::shared_ptr<ui::RouteObserver>& AppRouter::routeObserve() {
    // One instance for the whole process, so pages that subscribe and the navigator that reports
    // to it meet at the same observer.
    static const auto observer = std::make_shared<ui::RouteObserver>();
    return observer;
}

const std::shared_ptr<ui::HeroController>& AppRouter::heroController() {
    static const auto controller = std::make_shared<ui::HeroController>();
    return controller;
}

std::shared_ptr<ui::Route> AppRouter::generateRoute(const std::shared_ptr<const AppRoutes>& routes,
                                                    const ui::RouteSettings& settings) {
    // A missing table or an unknown name gives no route at all.
    if (!routes || !routes->routes.contains(settings.name))
        return nullptr;
    const std::string name = settings.name;
    return widgets::CustomPageRoute::make({
        // The table is read afresh each time the page builds.
        .builder = [routes, name](ui::BuildContext& context) -> ui::Widget {
            // The name was present when the route was made, but the lookup is checked again; an
            // entry with an empty function shows an empty widget.
            auto it = routes->routes.find(name);
            return it != routes->routes.end() && it->second ? it->second(context) : ui::Widget{};
        },
        .settings = settings,
        .title = "",
        .maintainState = true,
        .fullscreenDialog = routes->fullScreenRoutes.contains(name),
        .push = false,
    });
}

void AppRouter::State::dispose() {
    // Withdraws the context that build() published, so that it is not left behind after the router
    // is gone.
    widgets::GlobalContext::withdraw(&context());
}

ui::Widget AppRouter::State::build(ui::BuildContext& context) {
    widgets::GlobalContext::publish(&context);
    auto routes = widget().routes;
    ui::Widget navigator = ui::Navigator{
        .onGenerateRoute =
            [routes](const ui::RouteSettings& settings) { return generateRoute(routes, settings); },
        .observers = {routeObserve(), heroController()},
        .key = widgets::GlobalContext::appNavigatorKey(),
    };
    // Without a table the pop policy is an empty function.
    auto policy = routes ? routes->onWillPop : std::function<bool()>{};
    return ui::WillPopScope{.onWillPop = policy, .child = navigator};
}

} // namespace pelmora::screens
