/*
 * Shows dialogs as routes on the app navigator and returns a handle to each. Every dialog opened
 * here goes through showCustomDialog, showToast included. The handle holds its route weakly, so
 * keeping a handle never keeps a closed dialog alive. hiddenCustomDialog needs no handle and pops
 * whatever is on top.
 */
#include "widgets/dialogs/custom_dialog_utils.h"

#include <stdexcept>

#include "platform/ui/transitions.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/dialogs/custom_loading_dialog.h"
#include "widgets/dialogs/dialog_route.h"
#include "widgets/global_context.h"

namespace pelmora::widgets {

void DialogHandle::close() const {
    if (auto route = route_.lock())
        closeRoute(*route);
}

bool DialogHandle::isOpen() const {
    auto route = route_.lock();
    // A route can still be held elsewhere after it has left the navigator, so its existence alone
    // does not mean open.
    return route && route->isActive();
}

ui::Widget CustomDialogUtils::transitionBuilder(ui::BuildContext&,
                                                const std::shared_ptr<ui::Animation<double>>& animation,
                                                const std::shared_ptr<ui::Animation<double>>&,
                                                const ui::Widget& child) {
    // The second animation is ignored, so a dialog does not move when another route covers it.
    return ui::FadeTransition{
        .opacity = std::make_shared<ui::CurvedAnimation>(animation, ui::Curves::easeOut), .child = child};
}

DialogHandle CustomDialogUtils::showCustomDialog(ShowDialogOptions options) {
    ui::NavigatorState* navigator = GlobalContext::appNavigator();
    // AppDialogs catches std::logic_error and logs it, so another exception type here would get
    // past it.
    if (!navigator)
        throw std::logic_error("a dialog was asked for before the app navigator was built");
    // The page builder keeps its own copy, since it can run after options is gone.
    ui::Widget child = options.child;
    auto route = std::make_shared<DialogRoute>(DialogRoute::Options{
        .pageBuilder = [child](ui::BuildContext&, auto, auto) -> ui::Widget {
            return CustomSafeArea{.top = true, .bottom = true, .child = child};
        },
        .barrierDismissible = options.barrierDismissible,
        .barrierColor = options.barrierColor.value_or(kDefaultBarrierColor),
        .transitionDuration = std::chrono::milliseconds(150),
        .transitionBuilder = &CustomDialogUtils::transitionBuilder,
    });
    auto popped = navigator->push(route);
    // Attached to the result of the push, whose value is dropped. An empty onPop is not attached,
    // because calling it would throw.
    if (options.onPop)
        popped.then([onPop = std::move(options.onPop)](const std::any&) { onPop(); });
    return DialogHandle(route);
}

void CustomDialogUtils::hiddenCustomDialog() {
    // canPop keeps the navigator's first page from being popped when no dialog is open.
    if (ui::NavigatorState* navigator = GlobalContext::appNavigator(); navigator && navigator->canPop())
        navigator->pop();
}

DialogHandle CustomDialogUtils::showToast(const std::string& message, const ui::IconData& iconData) {
    // No timer is set here: the 1 s goes to CustomLoadingDialog, and the barrier keeps its default
    // of not being dismissible.
    return showCustomDialog(
        {.child = CustomLoadingDialog{
             .widget = ui::Icon{.icon = iconData, .size = 27, .color = ui::Color(0xFFC7CBCF)},
             .message = message,
             .duration = std::chrono::seconds(1)}});
}

} // namespace pelmora::widgets
