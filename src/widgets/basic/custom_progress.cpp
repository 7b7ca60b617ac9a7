/*
 * Paints a progress bar that either stands at a value or loops. The state keeps its controller
 * running only while the widget has no value. indicator passes the controller's position to a new
 * painter, whose bars method turns it into spans from x to x, and paint fills those over the
 * background.
 */
#include "widgets/basic/custom_progress.h"

#include <algorithm>

#include "platform/ui/box.h"
#include "platform/ui/transitions.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

// The curves map one cycle position to the head and tail of two bars; each stays at 0 before its
// interval and at 1 after it. At 900 ms, t = 0.5, the first head has arrived while its tail is
// still on the way, so that bar shrinks against the right edge. Between 1000 and 1083 ms both bars
// can show. At the end all four stand at 1 and no bar is left, so the jump back to 0 is not seen.
const ui::Curve CustomProgressPainter::line1Head = ui::interval(0, 750.0 / 1800, ui::cubic(0.2, 0, 0.8, 1));
const ui::Curve CustomProgressPainter::line1Tail =
    ui::interval(333.0 / 1800, 1083.0 / 1800, ui::cubic(0.4, 0, 1, 1));
const ui::Curve CustomProgressPainter::line2Head =
    ui::interval(1000.0 / 1800, 1567.0 / 1800, ui::cubic(0, 0, 0.65, 1));
const ui::Curve CustomProgressPainter::line2Tail = ui::interval(1267.0 / 1800, 1, ui::cubic(0.1, 0, 0.45, 1));

std::vector<std::pair<double, double>> CustomProgressPainter::bars(double width) const {
    std::vector<std::pair<double, double>> spans;
    auto add = [&](double from, double to) {
        // Head and tail coincide before a bar starts and after it has left, and such empty spans
        // are dropped.
        if (to - from > 0)
            spans.emplace_back(from, to);
    };
    if (value) {
        // Values outside 0 to 1 are cut: 1.4 on a width of 200 gives the span 0 to 200, and -0.1
        // gives none.
        add(0, std::clamp(*value, 0.0, 1.0) * width);
    } else {
        const double t = animationValue.value_or(0);
        add(width * line1Tail(t), width * line1Head(t));
        add(width * line2Tail(t), width * line2Head(t));
    }
    return spans;
}

void CustomProgressPainter::paint(ui::Canvas& canvas, ui::Size size) {
    canvas.drawRect(ui::Rect::fromLTWH(0, 0, size.width, size.height), {.color = backgroundColor});
    for (auto [from, to] : bars(size.width))
        canvas.drawRect(ui::Rect{from, 0, to, size.height}, {.color = valueColor});
}

bool CustomProgressPainter::shouldRepaint(const ui::CustomPainter& old) const {
    // A painter of another type has nothing to compare, so it counts as changed.
    auto* o = dynamic_cast<const CustomProgressPainter*>(&old);
    return !o || o->backgroundColor != backgroundColor || o->valueColor != valueColor || o->value != value ||
           o->animationValue != animationValue;
}

void CustomProgress::State::initState() {
    controller_ = std::make_shared<ui::AnimationController>(ui::AnimationOptions{
        .duration = std::chrono::milliseconds(CustomProgressPainter::kIndeterminateLinearDuration)});
    if (!widget().value)
        controller_->repeat();
}

void CustomProgress::State::didUpdateWidget(const CustomProgress&) {
    // The test asks the controller, not the old widget, so an update without a value leaves a
    // running cycle where it is instead of starting it again.
    if (!widget().value && !controller_->isAnimating())
        controller_->repeat();
    else if (widget().value && controller_->isAnimating())
        controller_->stop();
}

void CustomProgress::State::dispose() {
    controller_->dispose();
}

ui::Widget CustomProgress::State::indicator(double animationValue) const {
    const auto& w = widget();
    ui::Color valueColor = theme::CColors::PrimaryBlue;
    // The colour animation is read once per call; without one the bar is PrimaryBlue.
    if (w.valueColor)
        valueColor = w.valueColor->value();
    return ui::ConstrainedBox{.constraints = {ui::kInfinity, ui::kInfinity, 2, 2},
                              .child = ui::CustomPaint{.painter = std::make_shared<CustomProgressPainter>(
                                                           w.backgroundColor.value_or(theme::CColors::Grey),
                                                           valueColor, w.value, animationValue)}};
}

ui::Widget CustomProgress::State::build(ui::BuildContext&) {
    if (widget().value)
        return indicator(controller_->value());
    auto controller = controller_;
    // Only the looping bar listens to the controller, and each tick builds a painter with the new
    // position. A bar with a value needs no ticks.
    return ui::AnimatedBuilder{.animation = controller_,
                               .builder = [this, controller](ui::BuildContext&, const ui::Widget&) {
                                   return indicator(controller->value());
                               }};
}

} // namespace pelmora::widgets
