/*
 * Turns a loading picture with an animation controller that either comes from the widget or is
 * made here. The state chooses the controller when it is mounted, swaps it when an update brings
 * or withdraws one, and disposes only the one it made. build hands the controller to the rotation
 * as its turns, so the widget's values set the picture and size while the controller sets the
 * angle.
 */
#include "widgets/basic/custom_activity_indicator.h"

#include "platform/ui/box.h"
#include "platform/ui/image.h"
#include "platform/ui/transitions.h"

namespace pelmora::widgets {

double CustomActivityIndicator::sideOf(LoadingSize size) {
    switch (size) {
    case LoadingSize::small:
        return 20;
    case LoadingSize::xSmall:
        return 16;
    case LoadingSize::normal:
        break;
    }
    return 24;
}

std::shared_ptr<ui::AnimationController> CustomActivityIndicator::State::makeOwned() {
    return std::make_shared<ui::AnimationController>(
        ui::AnimationOptions{.duration = std::chrono::seconds(2)});
}

// Only an own controller is started here; one that the widget brings is left as its owner set it.
void CustomActivityIndicator::State::initState() {
    controller_ = widget().controller ? widget().controller : makeOwned();
    if (!widget().controller && widget().animating == AnimatingType::repeat)
        controller_->repeat();
}

void CustomActivityIndicator::State::didUpdateWidget(const CustomActivityIndicator& old) {
    const auto& w = widget();
    if (w.controller) {
        // With no controller in the old widget, controller_ is the state's own and would leak if
        // it were merely replaced. A controller from the old widget belongs to the caller and is
        // just let go.
        if (!old.controller)
            controller_->dispose();
        controller_ = w.controller;
        return;
    }
    if (old.controller)
        controller_ = makeOwned();
    // An unrelated rebuild must not restart or reset a turn in progress.
    if (w.animating == old.animating)
        return;
    switch (w.animating) {
    case AnimatingType::repeat:
        controller_->repeat();
        break;
    case AnimatingType::stop:
        controller_->stop();
        break;
    case AnimatingType::reset:
        controller_->reset();
        break;
    case AnimatingType::forward:
        break;
    }
}

void CustomActivityIndicator::State::dispose() {
    if (!widget().controller)
        controller_->dispose();
}

ui::Widget CustomActivityIndicator::State::build(ui::BuildContext&) {
    const double side = sideOf(widget().size);
    return ui::Center{
        .child = ui::RotationTransition{
            .turns = controller_,
            .child = ui::Image{.asset = widget().loadingColor == LoadingColor::white ? "Images/white-loading"
                                                                                     : "Images/black-loading",
                               .width = side,
                               .height = side}}};
}

} // namespace pelmora::widgets
