/*
 * Turns a horizontal drag that begins in a strip at the page's edge into progress for a pop
 * gesture. A touch reaches the recognizer if the enabled callback agrees; the drag's start then
 * asks for a controller, which takes the moves and is ended by the lift, a cancel or the disposal
 * of this state. Distances and speeds are handed on as fractions of the page's width.
 */
#include "widgets/routes/back_gesture_detector.h"

#include <algorithm>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "widgets/routes/page_transitions.h"

namespace pelmora::widgets {

double CustomPageBackGestureDetector::State::direction() {
    return ui::MediaQuery::of(context()).textDirection == ui::TextDirection::RightToLeft ? -1 : 1;
}

void CustomPageBackGestureDetector::State::initState() {
    recognizer_ = std::make_unique<ui::DragGestureRecognizer>(ui::DragAxis::Horizontal);
    recognizer_->onStart = [this](const ui::DragStartDetails&) {
        controller_ = widget().onStartPopGesture();
    };
    // For a page 400 wide, a move of 40 to the right gives 0.1, or -0.1 where text runs right to
    // left. When the start callback gave no controller, the drag is ignored.
    recognizer_->onUpdate = [this](const ui::DragUpdateDetails& details) {
        const double width = context().size().width;
        if (controller_ && details.primaryDelta && width > 0)
            controller_->dragUpdate(*details.primaryDelta / width * direction());
    };
    // The controller is moved out before dragEnd, which may pop the page: the field is empty by
    // then, so a disposal in between can't end the gesture a second time.
    recognizer_->onEnd = [this](const ui::DragEndDetails& details) {
        const double width = context().size().width;
        auto controller = std::move(controller_);
        if (controller)
            controller->dragEnd(width > 0 ? details.velocity.x / width * direction() : 0);
    };
    recognizer_->onCancel = [this] {
        auto controller = std::move(controller_);
        if (controller)
            controller->dragEnd(0);
    };
}

// A state removed in mid-drag still has to end its gesture, or the navigator would not be told
// that it stopped.
void CustomPageBackGestureDetector::State::dispose() {
    recognizer_->dispose();
    if (auto controller = std::move(controller_))
        controller->dragEnd(0);
}

ui::Widget CustomPageBackGestureDetector::State::build(ui::BuildContext& context) {
    const auto& media = ui::MediaQuery::of(context);
    const double inset =
        media.textDirection == ui::TextDirection::LeftToRight ? media.padding.left : media.padding.right;
    const double width = std::max(CustomPageRouteUtils::kBackGestureWidth, inset);
    return ui::Stack{
        .fit = ui::StackFit::Passthrough,
        .clipBehavior = ui::Clip::HardEdge,
        .children = {widget().child,
                     ui::Positioned{.left = 0,
                                    .top = 0,
                                    .bottom = 0,
                                    .width = width,
                                    .child = ui::Listener{.onPointerDown =
                                                              [this](const ui::PointerEvent& event) {
                                                                  if (widget().enabledCallback &&
                                                                      widget().enabledCallback())
                                                                      recognizer_->addPointer(event);
                                                              },
                                                          .behavior = ui::HitTestBehavior::Translucent}}}};
}

} // namespace pelmora::widgets
