/*
 * Draws a scrollbar over the child and fades it by the child's scroll notifications. One
 * controller drives a curved opacity, which the painter takes at construction, so initState has to
 * create both before didChangeDependencies makes the painter. onNotification feeds the painter the
 * scroll metrics, starts the fade-in, and leaves the fade-out to a timer.
 */
#include "widgets/basic/custom_scrollbar.h"

#include "platform/ui/custom_paint.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll.h"

namespace pelmora::widgets {

void CustomScrollbar::State::initState() {
    fadeoutController_ =
        std::make_shared<ui::AnimationController>(ui::AnimationOptions{.duration = kScrollbarFadeDuration});
    fadeoutOpacity_ = std::make_shared<ui::CurvedAnimation>(fadeoutController_, ui::Curves::fastOutSlowIn);
}

void CustomScrollbar::State::didChangeDependencies() {
    // The text direction is fixed when a painter is made, so a change in the media query calls for
    // a new painter.
    painter_ = std::make_shared<ui::ScrollbarPainter>(ui::ScrollbarPainter::Options{
        .color = kScrollbarColor,
        .textDirection = ui::MediaQuery::of(context()).textDirection,
        .thickness = kScrollbarThickness,
        .fadeoutOpacity = fadeoutOpacity_,
        .mainAxisMargin = kScrollbarMainAxisMargin,
        .crossAxisMargin = kScrollbarCrossAxisMargin,
        .radius = kScrollbarRadius,
        .minLength = kScrollbarMinLength,
        .minOverscrollLength = kScrollbarMinOverscrollLength,
    });
}

void CustomScrollbar::State::dispose() {
    fadeoutController_->dispose();
    // A fade-out still waiting would otherwise reverse a disposed controller.
    fadeoutTimer_.cancel();
}

bool CustomScrollbar::State::onNotification(const ui::ScrollNotification& notification) {
    using Kind = ui::ScrollNotification::Kind;
    if (notification.kind == Kind::Update || notification.kind == Kind::Overscroll) {
        // Updates come in quick succession, so a fade-in under way is left alone; a fade-out under
        // way is turned round.
        if (!(fadeoutController_->isAnimating() && fadeoutController_->goingForward()))
            fadeoutController_->forward();
        // A scroll that resumes 30 ms after the last one ended cancels the waiting fade-out, and
        // the bar stays visible.
        fadeoutTimer_.cancel();
        painter_->update(notification.metrics);
    } else if (notification.kind == Kind::End) {
        fadeoutTimer_ = ui::Timer(kScrollbarTimeToFade, guard([this] {
                                      fadeoutController_->reverse();
                                      fadeoutTimer_ = {};
                                  }));
    }
    // Returning false lets the notification travel on to listeners further up.
    return false;
}

ui::Widget CustomScrollbar::State::build(ui::BuildContext&) {
    return ui::NotificationListener{
        .onNotification = [this](const ui::ScrollNotification& n) { return onNotification(n); },
        .child = ui::CustomPaint{.foregroundPainter = painter_, .child = widget().child}};
}

} // namespace pelmora::widgets
