// Draws a scroll view's thumb from its scroll metrics: a rounded bar along the edge whose length is
// the visible share of the content (never below the minimum length, shorter while overscrolled)
// and whose opacity follows a fade animation. Give it new metrics on every scroll notification.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/animation.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/scroll.h"

namespace pelmora::ui {

class ScrollbarPainter : public CustomPainter {
public:
    struct Options {
        Color color = 0x99777777;
        TextDirection textDirection = TextDirection::LeftToRight;
        double thickness = 2.5;
        std::shared_ptr<Animation<double>> fadeoutOpacity; // none: fully shown
        double mainAxisMargin = 3;
        double crossAxisMargin = 3;
        double radius = 1.25;
        double minLength = 36;
        double minOverscrollLength = 8;
    };
    explicit ScrollbarPainter(Options options);
    ~ScrollbarPainter() override;

    void update(const ScrollMetrics& metrics);
    const std::optional<ScrollMetrics>& metrics() const { return metrics_; }
    // Where the thumb lies in a box of `size`; empty when there is nothing to scroll.
    std::optional<Rect> thumbRect(Size size) const;

    void paint(Canvas& canvas, Size size) override;
    bool shouldRepaint(const CustomPainter& old) const override { return &old != this; }

private:
    Options options_;
    std::optional<ScrollMetrics> metrics_;
    std::uint64_t fadeListener_ = 0;
};

} // namespace pelmora::ui
