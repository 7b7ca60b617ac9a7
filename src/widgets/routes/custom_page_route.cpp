/*
 * Chooses how a page enters and runs the swipe that drags it back. The default transition carries
 * a gesture detector whose callbacks come back here to ask whether a swipe may start and to make
 * its controller. That controller moves the route's own animation value, 1 for a page fully in
 * place and 0 for one gone, then lets it settle. The navigator is told when a swipe starts and
 * stops, and the route is refreshed at both points, as its transition is linear in between.
 */
#include "widgets/routes/custom_page_route.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "widgets/routes/back_gesture_detector.h"
#include "widgets/routes/page_transitions.h"

namespace pelmora::widgets {

CustomPageRoute::CustomPageRoute(Options options)
    : ui::PageRoute(std::move(options.settings), options.fullscreenDialog),
      builder_(std::move(options.builder)),
      title_(std::move(options.title)),
      maintainState_(options.maintainState),
      push_(options.push),
      override_(std::move(options.overrideTransitionsBuilder)) {}

// Made on first use and kept, so a listener that asks before the route below is known holds the
// same notifier that didChangePrevious sets later.
const std::shared_ptr<ui::ValueNotifier<std::optional<std::string>>>& CustomPageRoute::previousTitle() {
    if (!previousTitle_)
        previousTitle_ = std::make_shared<ui::ValueNotifier<std::optional<std::string>>>();
    return previousTitle_;
}

void CustomPageRoute::didChangePrevious(ui::Route* previous) {
    auto* page = dynamic_cast<CustomPageRoute*>(previous);
    previousTitle()->setValue(page ? std::optional(page->title()) : std::nullopt);
    ui::PageRoute::didChangePrevious(previous);
}

std::string CustomPageRoute::debugLabel() const {
    return "CustomPageRoute($" + settings.name + ")";
}

bool CustomPageRoute::canTransitionTo(const ui::Route& next) const {
    auto* page = dynamic_cast<const CustomPageRoute*>(&next);
    return page && !page->fullscreenDialog;
}

bool CustomPageRoute::canTransitionFrom(const ui::Route& previous) const {
    return dynamic_cast<const CustomPageRoute*>(&previous) != nullptr;
}

ui::Widget CustomPageRoute::buildPage(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>>,
                                      std::shared_ptr<ui::Animation<double>>) {
    return builder_ ? builder_(context) : ui::Widget{};
}

ui::Widget CustomPageRoute::buildTransitions(ui::BuildContext& context,
                                             std::shared_ptr<ui::Animation<double>> animation,
                                             std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                             const ui::Widget& child) {
    if (override_)
        return override_(context, std::move(animation), std::move(secondaryAnimation), child);
    return buildPageTransitions(*this, std::move(animation), std::move(secondaryAnimation), child);
}

// The dialog flag is tested first, so a route with both flags set comes up from the bottom. These
// two forms return without the gesture detector, hence without a swipe.
ui::Widget CustomPageRoute::buildPageTransitions(CustomPageRoute& route,
                                                 std::shared_ptr<ui::Animation<double>> animation,
                                                 std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                                 const ui::Widget& child) {
    if (route.fullscreenDialog)
        return CustomFullscreenDialogTransition{.animation = std::move(animation), .child = child};
    if (route.push_)
        return PushPageTransition{.routeAnimation = std::move(animation), .child = child};
    // The callbacks hold the route weakly, so that widgets don't keep it alive. The route must be
    // owned by a shared_ptr, as make() sees to; once it is gone, no swipe can start.
    std::weak_ptr<ui::Route> weak = route.weak_from_this();
    auto lock = [weak] { return std::dynamic_pointer_cast<CustomPageRoute>(weak.lock()); };
    return CustomPageTransition{
        .primaryRouteAnimation = std::move(animation),
        .secondaryRouteAnimation = std::move(secondaryAnimation),
        .child = CustomPageBackGestureDetector{
            .child = child,
            .enabledCallback =
                [lock] {
                    auto r = lock();
                    return r && isPopGestureEnabled(*r);
                },
            .onStartPopGesture = [lock]() -> std::unique_ptr<CustomPageRouteBackGestureController> {
                auto r = lock();
                return r ? startPopGesture(*r) : nullptr;
            }},
        .linearTransition = isPopGestureInProgress(route),
    };
}

bool CustomPageRoute::isPopGestureInProgress(const ui::ModalRoute& route) {
    return route.navigator() && route.navigator()->userGestureInProgress();
}

// Refused for the first page, which has nothing below it, where a callback has a say in leaving,
// while this page is still sliding in or out, while another page lies or moves over it, and while
// a swipe already runs under this navigator.
bool CustomPageRoute::isPopGestureEnabled(const CustomPageRoute& route) {
    if (!route.navigator() || route.isFirst() || !route.isActive())
        return false;
    if (route.hasScopedWillPopCallback() || route.fullscreenDialog)
        return false;
    if (!route.animation() || route.animation()->status() != ui::AnimationStatus::Completed)
        return false;
    if (route.secondaryAnimation()->status() != ui::AnimationStatus::Dismissed)
        return false;
    return !isPopGestureInProgress(route);
}

std::unique_ptr<CustomPageRouteBackGestureController> CustomPageRoute::startPopGesture(
    CustomPageRoute& route) {
    if (!route.navigator() || !route.controller())
        return nullptr;
    return std::make_unique<CustomPageRouteBackGestureController>(route.shared_from_this(),
                                                                  *route.navigator(), route.controller());
}

CustomPageRouteBackGestureController::CustomPageRouteBackGestureController(
    std::shared_ptr<ui::Route> route, ui::NavigatorState& navigator,
    std::shared_ptr<ui::AnimationController> controller)
    : route_(route), controller_(std::move(controller)) {
    navigator.didStartUserGesture();
    // The transitions are built again to follow the finger linearly.
    if (auto* modal = dynamic_cast<ui::ModalRoute*>(route.get()))
        modal->changedInternalState();
}

// Dragging right lowers the value: a delta of 0.1 at 0.8 gives 0.7. The clamp holds it at 1 when
// the finger goes back past its start.
void CustomPageRouteBackGestureController::dragUpdate(std::optional<double> delta) {
    if (delta)
        controller_->setValue(std::clamp(controller_->value() - *delta, 0.0, 1.0));
}

void CustomPageRouteBackGestureController::stopGesture() {
    auto route = route_.lock();
    if (!route || !route->navigator())
        return;
    route->navigator()->didStopUserGesture();
    if (auto* modal = dynamic_cast<ui::ModalRoute*>(route.get()))
        modal->changedInternalState();
}

void CustomPageRouteBackGestureController::dragEnd(double velocity) {
    const double v = controller_->value();
    const auto curve = ui::Curves::fastLinearToSlowEaseIn;
    bool animateForward;
    // A fling decides by direction alone: 1.5 pops the page even at 0.9, -1.5 keeps it even at
    // 0.2. Below that speed the page must be more than half in place to stay, so exactly 0.5 pops.
    if (std::abs(velocity) >= kMinFlingVelocity)
        animateForward = velocity <= 0;
    else
        animateForward = v > 0.5;
    // A page pushed over the swiped one while the finger was down: the swipe is called off, since a
    // pop would take that new page instead and leave the swiped one in place, unseen.
    if (auto route = route_.lock(); !route || !route->isCurrent())
        animateForward = true;

    if (animateForward) {
        // The time follows the distance left, up to a cap: from 0.75 it is 800 * 0.25 = 200 ms,
        // while 0.5 would give 400 and gets 300.
        const int ms = std::min(int(std::floor(kMaxDroppedSwipePageForwardAnimationTime * (1 - v))),
                                kMaxPageBackAnimationTime);
        controller_->animateTo(1, std::chrono::milliseconds(ms), curve);
    } else {
        if (auto route = route_.lock(); route && route->isActive())
            route->navigator()->pop();
        // When the pop has left the controller running, that run is replaced by one timed from
        // where the finger let go: 0.25 takes 200 ms.
        if (controller_->isAnimating()) {
            const int ms = int(std::floor(kMaxDroppedSwipePageForwardAnimationTime * v));
            controller_->animateBack(0, std::chrono::milliseconds(ms), curve);
        }
    }

    // With nothing left to animate, no status change would come to end the gesture, so it is ended
    // at once.
    if (!controller_->isAnimating()) {
        stopGesture();
        return;
    }
    // Runs once: on the settling animation's first status change, or when the controller goes
    // with its route before it could tell (a popped page's route is disposed as it is dismissed).
    struct Once {
        std::function<void()> stop;
        void fire() {
            // Emptied before the call, so the destructor or a nested call finds nothing to run.
            if (auto f = std::exchange(stop, nullptr))
                f();
        }
        ~Once() { fire(); }
    };
    auto once = std::make_shared<Once>();
    std::weak_ptr<ui::Route> route = route_;
    ui::NavigatorState* navigator = route_.lock() ? route_.lock()->navigator() : nullptr;
    if (!navigator)
        return;
    once->stop = navigator->guard([navigator, route] {
        navigator->didStopUserGesture();
        if (auto r = std::dynamic_pointer_cast<ui::ModalRoute>(route.lock()))
            r->changedInternalState();
    });
    // The listener needs its own id to remove itself, but the id is known only after it is added,
    // hence the shared box filled by the assignment.
    auto id = std::make_shared<std::uint64_t>(0);
    // A strong pointer here would have the controller own itself through its listener, and Once
    // would not be destroyed with it.
    std::weak_ptr<ui::AnimationController> weakController = controller_;
    *id = controller_->addStatusListener([once, id, weakController](ui::AnimationStatus) {
        once->fire();
        if (auto c = weakController.lock())
            c->removeStatusListener(*id);
    });
}

} // namespace pelmora::widgets
