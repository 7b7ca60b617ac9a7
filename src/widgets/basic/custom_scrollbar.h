// A thin scrollbar over a scroll view: invisible at rest, fading in over 250 ms while the child
// scrolls and out again 50 ms after the scroll ends.
#pragma once

#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/scrollbar_painter.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::widgets {

// The child has to send scroll notifications, as a scroll view does; without them the bar stays
// invisible.
struct CustomScrollbar {
    ui::Widget child;
    ui::Key key;

    // The top byte is the alpha: 0x99 is 153 of 255, so the grey is 60 % opaque even when fully
    // faded in.
    static constexpr ui::Color kScrollbarColor{0x99777777};
    static constexpr double kScrollbarMinLength = 36;
    // Lower than the normal minimum of 36, so the bar can shrink further while the view is pulled
    // past its end.
    static constexpr double kScrollbarMinOverscrollLength = 8;
    // Half the thickness of 2.5, which makes the ends of the bar half circles.
    static constexpr double kScrollbarRadius = 1.25;
    static constexpr Duration kScrollbarTimeToFade = std::chrono::milliseconds(50);
    static constexpr Duration kScrollbarFadeDuration = std::chrono::milliseconds(250);
    static constexpr double kScrollbarThickness = 2.5;
    static constexpr double kScrollbarMainAxisMargin = 3;
    static constexpr double kScrollbarCrossAxisMargin = 3;

    class State : public ui::State<CustomScrollbar> {
    public:
        void initState() override;
        void didChangeDependencies() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;
        double opacity() const { return fadeoutOpacity_->value(); }

    private:
        bool onNotification(const ui::ScrollNotification& notification);
        std::shared_ptr<ui::AnimationController> fadeoutController_;
        // Derived from fadeoutController_ and shared with painter_, so moving the controller is
        // enough to fade the bar.
        std::shared_ptr<ui::Animation<double>> fadeoutOpacity_;
        std::shared_ptr<ui::ScrollbarPainter> painter_;
        // Pending only between the end of a scroll and the start of the fade-out.
        ui::Timer fadeoutTimer_;
    };
};

} // namespace pelmora::widgets
