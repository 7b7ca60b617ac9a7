// A thin linear progress bar, 2 high and as wide as it may be: a bar of `value` on the background,
// or, without a value, two bars sweeping left to right over an 1800 ms cycle.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/animation.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomProgress {
    std::optional<double> value;
    std::optional<ui::Color> backgroundColor; // CColors::Grey when none
    std::shared_ptr<ui::Animation<ui::Color>> valueColor;
    ui::Key key;

    class State : public ui::State<CustomProgress> {
    public:
        void initState() override;
        void didUpdateWidget(const CustomProgress& old) override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;
        bool animating() const { return controller_->isAnimating(); }

    private:
        ui::Widget indicator(double animationValue) const;
        std::shared_ptr<ui::AnimationController> controller_;
    };
};

class CustomProgressPainter : public ui::CustomPainter {
public:
    static constexpr int kIndeterminateLinearDuration = 1800; // ms
    static const ui::Curve line1Head, line1Tail, line2Head, line2Tail;

    CustomProgressPainter(ui::Color backgroundColor, ui::Color valueColor, std::optional<double> value,
                          std::optional<double> animationValue)
        : backgroundColor(backgroundColor),
          valueColor(valueColor),
          value(value),
          animationValue(animationValue) {}
    ui::Color backgroundColor;
    ui::Color valueColor;
    std::optional<double> value;
    std::optional<double> animationValue;

    // The spans of the bars, from x to x, for an area `width` wide.
    std::vector<std::pair<double, double>> bars(double width) const;
    void paint(ui::Canvas& canvas, ui::Size size) override;
    bool shouldRepaint(const ui::CustomPainter& old) const override;
};

} // namespace pelmora::widgets
