// A small app for the kit's tests: an outer navigator (whose overlay shows toasts) around the app
// navigator, whose routes are kit page routes: "/" white, "/second" grey, "/push" a push route and
// "/full" a full-screen dialog. Its build publishes the root context as the router's does.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/navigator.h"
#include "platform/ui/picture.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "widgets/global_context.h"
#include "widgets/routes/custom_page_route.h"

namespace pelmora::widgets::testing {

inline ui::Widget page(const std::string& label, ui::Color color) {
    return ui::Container{.color = color,
                         .child = ui::Center{.child = ui::Text{.data = label, .style = {.fontSize = 20}}}};
}

struct KitRouter {
    class State : public ui::State<KitRouter> {
    public:
        void dispose() override { GlobalContext::withdraw(&context()); }
        ui::Widget build(ui::BuildContext& context) override {
            GlobalContext::publish(&context);
            return ui::Navigator{
                .onGenerateRoute = [](const ui::RouteSettings& settings) -> std::shared_ptr<ui::Route> {
                    const std::string name = settings.name;
                    ui::Color color = name == "/" ? ui::Color(0xFFFFFFFF) : ui::Color(0xFFB0BEC5);
                    return CustomPageRoute::make(
                        {.builder = [name, color](ui::BuildContext&) { return page(name, color); },
                         .settings = settings,
                         .fullscreenDialog = name == "/full",
                         .push = name == "/push"});
                },
                .key = GlobalContext::appNavigatorKey()};
        }
    };
};

inline ui::Widget kitApp() {
    return ui::Navigator{
        .onGenerateRoute = [](const ui::RouteSettings& settings) -> std::shared_ptr<ui::Route> {
            return ui::PageRouteBuilder::make(
                {.settings = settings,
                 .pageBuilder = [](ui::BuildContext&, auto, auto) -> ui::Widget { return KitRouter{}; }});
        }};
}

inline void useResources() {
    ui::setResourceFolder(PELMORA_RESOURCES);
}

// Screenshots go to the folder named by PELMORA_SCREENSHOTS, when it is set.
inline void screenshot(ui::WidgetTester& tester, const std::string& name) {
    if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
        tester.screenshot(std::string(folder) + "/" + name + ".png");
}

} // namespace pelmora::widgets::testing
