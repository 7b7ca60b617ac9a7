/*
 * Rebuilds widgets as an animation moves, and animates a padding from one value to the next.
 * AnimatedBuilder's state subscribes to its animation and calls setState on each notification; the
 * slide, fade and rotation transitions wrap it with a builder that reads the current value and
 * passes the same child handle through. AnimatedPadding owns its controller and blends two stored
 * paddings by the curved controller value.
 */
#include "platform/ui/transitions.h"

#include <numbers>

#include "platform/ui/box.h"
#include "platform/ui/effects.h"

namespace pelmora::ui {

void AnimatedBuilder::State::listen() {
    listening_ = widget().animation;
    if (listening_)
        id_ = listening_->addListener(guard([this] { setState(); }));
}

void AnimatedBuilder::State::unlisten() {
    // Removal goes through the stored pointer, since the widget may already name another
    // animation; an id of 0 means nothing is registered.
    if (listening_ && id_)
        listening_->removeListener(id_);
    listening_.reset();
    id_ = 0;
}

void AnimatedBuilder::State::didUpdateWidget(const AnimatedBuilder&) {
    if (widget().animation != listening_) {
        unlisten();
        listen();
    }
}

Widget SlideTransition::build(BuildContext&) const {
    auto p = position;
    bool hits = transformHitTests;
    return AnimatedBuilder{.animation = p,
                           .builder = [p, hits](BuildContext&, const Widget& child) -> Widget {
                               return FractionalTranslation{.translation = p ? p->value() : Offset{},
                                                            .transformHitTests = hits,
                                                            .child = child};
                           },
                           .child = child};
}

Widget FadeTransition::build(BuildContext&) const {
    auto o = opacity;
    return AnimatedBuilder{.animation = o,
                           .builder = [o](BuildContext&, const Widget& child) -> Widget {
                               return Opacity{.opacity = o ? o->value() : 1.0, .child = child};
                           },
                           .child = child};
}

Widget RotationTransition::build(BuildContext&) const {
    auto t = turns;
    Alignment a = alignment;
    return AnimatedBuilder{.animation = t,
                           .builder = [t, a](BuildContext&, const Widget& child) -> Widget {
                               // The value counts whole turns, so 0.25 gives pi/2, a quarter
                               // circle; a null animation leaves the child unturned.
                               double angle = (t ? t->value() : 0.0) * 2 * std::numbers::pi;
                               return Transform{
                                   .transform = Matrix::rotation(angle), .alignment = a, .child = child};
                           },
                           .child = child};
}

void AnimatedPadding::State::initState() {
    // Both ends are equal, so the first build shows the given padding whatever the curve returns.
    from_ = to_ = widget().padding;
    controller_ =
        std::make_shared<AnimationController>(AnimationOptions{.duration = widget().duration, .value = 1});
    controller_->addListener(guard([this] { setState(); }));
}

void AnimatedPadding::State::didUpdateWidget(const AnimatedPadding& old) {
    if (widget().padding == old.padding)
        return;
    double t = widget().curve(controller_->value());
    // Starts from the padding now shown, so it must run before to_ and the controller change:
    // halfway from 0 to 20 on a linear curve, a new target of 40 runs from 10 to 40 without a
    // jump.
    from_ = lerpValue(from_, to_, t);
    to_ = widget().padding;
    controller_->setDuration(widget().duration);
    controller_->forward(0.0);
}

Widget AnimatedPadding::State::build(BuildContext&) {
    double t = widget().curve(controller_->value());
    return Padding{.padding = lerpValue(from_, to_, t), .child = widget().child};
}

} // namespace pelmora::ui
