/*
 * Shows a loading box and, when a duration is set, closes the dialog again by timer. The first
 * didChangeDependencies with a duration arms the timer, and build only lays out the box. When the
 * timer fires, the route that held the dialog goes to closeRoute, which takes off that route even
 * if another lies on top.
 */
#include "widgets/dialogs/custom_loading_dialog.h"

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/dialogs/dialog_route.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {

void CustomLoadingDialog::State::didChangeDependencies() {
    // Can be called again whenever a dependency changes; the flag keeps a later call from starting
    // the wait afresh.
    if (scheduled_ || !widget().duration)
        return;
    scheduled_ = true;
    ui::ModalRoute* route = ui::ModalRoute::of(context());
    // Held weakly, so a waiting timer does not keep a closed route alive. With no modal route
    // around the dialog the pointer stays empty and the timer does nothing.
    std::weak_ptr<ui::Route> own = route ? route->weak_from_this() : std::weak_ptr<ui::Route>{};
    close_ = ui::Timer(*widget().duration, [own] {
        if (auto r = own.lock())
            closeRoute(*r);
    });
}

ui::Widget CustomLoadingDialog::State::build(ui::BuildContext&) {
    const auto& w = widget();
    ui::Widget picture = w.widget ? w.widget
                                  : ui::Widget(CustomActivityIndicator{.animating = AnimatingType::repeat,
                                                                       .loadingColor = LoadingColor::white,
                                                                       .size = LoadingSize::normal});
    // An empty message still yields a child, a box without size, so the column below can list both
    // unconditionally.
    ui::Widget message =
        w.message.empty()
            ? ui::Widget(ui::SizedBox{})
            : ui::Widget(ui::Container{.margin = ui::EdgeInsets::only(8, 8, 8, 0),
                                       .child = ui::Text{.data = w.message,
                                                         .style = theme::CTextStyle::PRegularWhite,
                                                         .textAlign = ui::TextAlign::Center}});
    // The empty handler matters: with the expanded box it claims taps across the page, so they do
    // not reach what lies behind.
    return ui::GestureDetector{
        .onTap = [] {},
        .child = ui::SizedBox::expand(
            ui::Center{.child = ui::Container{
                           .decoration = ui::BoxDecoration{.color = ui::Color(0xE5000000),
                                                           .borderRadius = ui::BorderRadius::circular(4)},
                           .width = 132,
                           .height = 110,
                           .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                                               .mainAxisSize = ui::MainAxisSize::Min,
                                               .children = {picture, message}}}})};
}

} // namespace pelmora::widgets
