// The home of the app: it owns the app navigator, through which every page and dialog is pushed
// and popped, publishes its build context for code outside the widgets, builds each named route as
// a page route of the kit, and hands the back button to the back-button policy.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/ui/hero.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct AppRoutes {
    // The page of each route name; "/" is the first page.
    std::map<std::string, ui::WidgetBuilder> routes;
    // Names whose pages slide up from the bottom as full-screen dialogs.
    std::set<std::string> fullScreenRoutes;
    // The back-button policy: false keeps the app navigator as it is.
    std::function<bool()> onWillPop;
};

struct AppRouter {
    std::shared_ptr<const AppRoutes> routes;
    ui::Key key;

    // The app navigator, or none before the router's first build.
    static ui::NavigatorState* navigator();
    static const std::shared_ptr<ui::RouteObserver>& routeObserve();
    // Flies the heroes between the app's pages; one for the whole run, like the observer.
    static const std::shared_ptr<ui::HeroController>& heroController();
    // The route the navigator makes for a name (also for "/"); none for a name without a page.
    static std::shared_ptr<ui::Route> generateRoute(const std::shared_ptr<const AppRoutes>& routes,
                                                    const ui::RouteSettings& settings);

    class State : public ui::State<AppRouter> {
    public:
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;
    };
};

} // namespace pelmora::screens
