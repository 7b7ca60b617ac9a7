/*
 * Carries a dialog as a popup route whose page, barrier and transition come from the options, with
 * defaults filled in once by the constructor. closeRoute is the way to end such a route from
 * outside, for instance from a timer that cannot know what has been opened since.
 */
#include "widgets/dialogs/dialog_route.h"

#include "platform/ui/transitions.h"

namespace pelmora::widgets {

DialogRoute::DialogRoute(Options options)
    : ui::PopupRoute(std::move(options.settings)),
      pageBuilder_(std::move(options.pageBuilder)),
      barrierDismissible_(options.barrierDismissible),
      barrierColor_(options.barrierColor.value_or(0x80000000)),
      transitionDuration_(options.transitionDuration.value_or(std::chrono::milliseconds(200))),
      transitionBuilder_(std::move(options.transitionBuilder)) {}

ui::Widget DialogRoute::buildPage(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>> animation,
                                  std::shared_ptr<ui::Animation<double>> secondaryAnimation) {
    return pageBuilder_ ? pageBuilder_(context, std::move(animation), std::move(secondaryAnimation))
                        : ui::Widget{};
}

ui::Widget DialogRoute::buildTransitions(ui::BuildContext& context,
                                         std::shared_ptr<ui::Animation<double>> animation,
                                         std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                         const ui::Widget& child) {
    // A builder given in the options replaces the fade altogether.
    if (transitionBuilder_)
        return transitionBuilder_(context, std::move(animation), std::move(secondaryAnimation), child);
    // The linear curve passes the progress on unchanged: a quarter of the way through the opacity
    // is 0.25.
    return ui::FadeTransition{.opacity = std::make_shared<ui::CurvedAnimation>(animation, ui::Curves::linear),
                              .child = child};
}

void closeRoute(ui::Route& route) {
    ui::NavigatorState* navigator = route.navigator();
    // A route already taken off is left alone, so a late or repeated call is harmless.
    if (!navigator || !route.isActive())
        return;
    // pop takes the top route, so it fits only when this one is on top. Under another dialog it
    // would close that one instead, hence the removal by identity.
    if (route.isCurrent())
        navigator->pop();
    else
        navigator->removeRoute(route);
}

} // namespace pelmora::widgets
