/*
 * Holds one process-wide pointer to a build context, which it does not own, and one navigator key.
 */
#include "widgets/global_context.h"

namespace pelmora::widgets {
namespace {
ui::BuildContext* published = nullptr;
} // namespace

ui::BuildContext* GlobalContext::context() {
    return published;
}

void GlobalContext::publish(ui::BuildContext* context) {
    published = context;
}

void GlobalContext::withdraw(ui::BuildContext* context) {
    // If a newer router has published its context before the old one withdraws, the newer one
    // stays.
    if (published == context)
        published = nullptr;
}

const ui::GlobalKey<ui::NavigatorState>& GlobalContext::appNavigatorKey() {
    static const ui::GlobalKey<ui::NavigatorState> key("app-router");
    return key;
}

ui::NavigatorState* GlobalContext::appNavigator() {
    return appNavigatorKey().currentState();
}

} // namespace pelmora::widgets
