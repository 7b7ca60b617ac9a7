/*
 * Lets the store drive the interface's navigators through two adapters that look up the live
 * navigator on each call, so none is kept after it has gone.
 */
#include "screens/app/app_navigation.h"

#include "widgets/global_context.h"
#include "widgets/routes/custom_page_route.h"

namespace pelmora::screens {

// Both adapters keep a reference to pageFor_, so it must stay declared before them and live as
// long as they do.
AppNavigation::AppNavigation(PageFactory pageFor, NavigatorLookup loginNavigator)
    : pageFor_(std::move(pageFor)),
      app_([] { return widgets::GlobalContext::appNavigator(); }, pageFor_),
      login_(std::move(loginNavigator), pageFor_) {}

core::Navigator* AppNavigation::appNavigator() {
    // Null means that no navigator is there at the moment.
    return app_.state() ? &app_ : nullptr;
}

core::Navigator* AppNavigation::loginNavigator() {
    return login_.state() ? &login_ : nullptr;
}

bool AppNavigation::Adapter::canPop() {
    auto* navigator = state();
    return navigator && navigator->canPop();
}

void AppNavigation::Adapter::pop() {
    // When canPop() says no, the request is dropped.
    if (auto* navigator = state(); navigator && navigator->canPop())
        navigator->pop();
}

void AppNavigation::Adapter::pushNamed(const std::string& routeName) {
    if (auto* navigator = state())
        navigator->pushNamed(routeName);
}

void AppNavigation::Adapter::push(const core::PageRoute& route) {
    auto* navigator = state();
    if (!navigator || !pageFor_)
        return;
    const core::Page page = route.page;
    const PageFactory& pageFor = pageFor_;
    // The page is made once, at the push; rebuilding the route returns this same widget.
    ui::Widget widget = pageFor(page);
    navigator->push(widgets::CustomPageRoute::make(
        {.builder = [widget](ui::BuildContext&) { return widget; }, .title = "", .push = route.push}));
}

} // namespace pelmora::screens
