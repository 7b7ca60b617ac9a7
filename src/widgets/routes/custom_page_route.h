// The page route of every page push in the app. Its page slides in over 400 ms in one of three
// ways: by default from the right while the page below moves a third of its width to the left,
// with a soft shadow on the new page's left edge and a back swipe from the leading edge; as a push
// route, a plain slide from the right without shadow or swipe; as a full-screen dialog, up from the
// bottom. A caller may replace all three with a transitions builder of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/navigator.h"
#include "platform/ui/value_notifier.h"

namespace pelmora::widgets {

class CustomPageRouteBackGestureController;

class CustomPageRoute : public ui::PageRoute {
public:
    struct Options {
        ui::WidgetBuilder builder;
        ui::RouteSettings settings;
        std::string title;
        bool maintainState = true;
        bool fullscreenDialog = false;
        bool push = false;
        ui::RouteTransitionsBuilder overrideTransitionsBuilder;
    };
    explicit CustomPageRoute(Options options);
    static std::shared_ptr<CustomPageRoute> make(Options options) {
        return std::make_shared<CustomPageRoute>(std::move(options));
    }

    static constexpr Duration kTransitionDuration = std::chrono::milliseconds(400);

    const std::string& title() const { return title_; }
    bool isPush() const { return push_; }
    Duration transitionDuration() const override { return kTransitionDuration; }
    std::optional<ui::Color> barrierColor() const override { return std::nullopt; }
    std::optional<std::string> barrierLabel() const { return std::nullopt; }
    bool maintainState() const override { return maintainState_; }
    // The title of the route below, when that is one of these routes; none otherwise.
    const std::shared_ptr<ui::ValueNotifier<std::optional<std::string>>>& previousTitle();
    void didChangePrevious(ui::Route* previous) override;
    bool popGestureInProgress() const { return isPopGestureInProgress(*this); }
    bool popGestureEnabled() const { return isPopGestureEnabled(*this); }
    // "CustomPageRoute($" and the route's name, ")".
    std::string debugLabel() const;
    bool canTransitionTo(const ui::Route& next) const override;
    bool canTransitionFrom(const ui::Route& previous) const override;
    ui::Widget buildPage(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>> animation,
                         std::shared_ptr<ui::Animation<double>> secondaryAnimation) override;
    ui::Widget buildTransitions(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>> animation,
                                std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                const ui::Widget& child) override;

    static ui::Widget buildPageTransitions(CustomPageRoute& route,
                                           std::shared_ptr<ui::Animation<double>> animation,
                                           std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                           const ui::Widget& child);
    static bool isPopGestureInProgress(const ui::ModalRoute& route);
    static bool isPopGestureEnabled(const CustomPageRoute& route);
    static std::unique_ptr<CustomPageRouteBackGestureController> startPopGesture(CustomPageRoute& route);

private:
    ui::WidgetBuilder builder_;
    std::string title_;
    bool maintainState_;
    bool push_;
    ui::RouteTransitionsBuilder override_;
    std::shared_ptr<ui::ValueNotifier<std::optional<std::string>>> previousTitle_;
};

// Drives a route's animation while the finger drags its page back, and settles it when the finger
// lifts: the page stays or is popped.
class CustomPageRouteBackGestureController {
public:
    static constexpr double kMinFlingVelocity = 1.0;                     // page widths per second
    static constexpr int kMaxDroppedSwipePageForwardAnimationTime = 800; // ms
    static constexpr int kMaxPageBackAnimationTime = 300;                // ms

    CustomPageRouteBackGestureController(std::shared_ptr<ui::Route> route, ui::NavigatorState& navigator,
                                         std::shared_ptr<ui::AnimationController> controller);
    // A fraction of the page's width; to the right is positive.
    void dragUpdate(std::optional<double> delta);
    // Page widths per second.
    void dragEnd(double velocity);

private:
    void stopGesture();
    std::weak_ptr<ui::Route> route_;
    std::shared_ptr<ui::AnimationController> controller_;
};

} // namespace pelmora::widgets
