#include "platform/ui/scroll.h"

#include <cmath>

#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/ui/gestures.h"

namespace pelmora::ui {

namespace {
// How quickly a fling slows down (per second) and how stiff the spring back from an overscroll is.
constexpr double kFlingDecay = 3.0;
constexpr double kFlingStopSpeed = 20;
constexpr double kSpringRate = 12.0;
// How much an overscrolled bouncing view resists the finger.
constexpr double kOverscrollResistance = 0.5;
} // namespace

void dispatchScrollNotification(BuildContext& context, ScrollNotification notification) {
    for (Element* e = context.element().parent(); e; e = e->parent()) {
        if (auto* l = e->widget().as<NotificationListener>(); l && l->onNotification) {
            try {
                if (l->onNotification(notification))
                    return;
            } catch (const std::exception& error) {
                log::error(std::string("a scroll listener failed: ") + error.what());
            }
        }
    }
}

ScrollPhysics::Kind ScrollPhysics::resolved() const {
    if (kind != Kind::Platform)
        return kind;
    return DeviceProfile::current().platform == Platform::IPhone ? Kind::Bouncing : Kind::Clamping;
}

// ScrollController

ScrollController::~ScrollController() {
    if (position_)
        position_ = nullptr;
}

double ScrollController::offset() const {
    return position_ ? position_->pixels() : initialOffset_;
}

ScrollMetrics ScrollController::metrics() const {
    return position_ ? position_->metrics() : ScrollMetrics{.pixels = initialOffset_};
}

void ScrollController::jumpTo(double offset) {
    if (position_)
        position_->jumpTo(offset);
    else
        initialOffset_ = offset;
}

void ScrollController::animateTo(double offset, Duration duration, Curve curve) {
    if (position_)
        position_->animateTo(offset, duration, std::move(curve));
}

std::uint64_t ScrollController::addListener(std::function<void()> listener) {
    listeners_[next_] = std::move(listener);
    return next_++;
}

void ScrollController::removeListener(std::uint64_t id) {
    listeners_.erase(id);
}

void ScrollController::attach(ScrollPosition* position) {
    position_ = position;
}

void ScrollController::detach(ScrollPosition* position) {
    if (position_ == position) {
        initialOffset_ = position->pixels();
        position_ = nullptr;
    }
}

void ScrollController::notifyListeners() {
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        if (listeners_.contains(id))
            l();
}

double PageController::page() const {
    if (!position_ || position_->pageExtent() <= 0)
        return initialPage_;
    return position_->pixels() / position_->pageExtent();
}

void PageController::jumpToPage(int page) {
    if (position_)
        position_->jumpTo(page * position_->pageExtent());
    else
        initialPage_ = page;
}

void PageController::animateToPage(int page, Duration duration, Curve curve) {
    if (position_)
        position_->animateTo(page * position_->pageExtent(), duration, std::move(curve));
}

// ScrollPosition

ScrollPosition::ScrollPosition(Axis axis, ScrollPhysics physics, double pixels)
    : physics_(physics), ticker_([this](Duration elapsed) { tick(elapsed); }) {
    metrics_.axis = axis;
    metrics_.pixels = pixels;
}

ScrollPosition::~ScrollPosition() {
    ticker_.stop();
}

double ScrollPosition::pageExtent() const {
    return metrics_.viewportDimension * pageExtentFraction;
}

void ScrollPosition::applyDimensions(double viewport, double minExtent, double maxExtent) {
    metrics_.viewportDimension = viewport;
    metrics_.minScrollExtent = minExtent;
    metrics_.maxScrollExtent = std::max(minExtent, maxExtent);
    if (!haveDimensions_ && initialPage && pageExtent() > 0)
        metrics_.pixels = *initialPage * pageExtent();
    haveDimensions_ = true;
    // Content that shrank under a resting view pulls it back within range.
    if (!dragging_ && motion_ == Motion::None && metrics_.outOfRange())
        metrics_.pixels = std::clamp(metrics_.pixels, metrics_.minScrollExtent, metrics_.maxScrollExtent);
}

void ScrollPosition::notify(ScrollNotification::Kind kind, double delta, double overscroll) {
    if (onNotify)
        onNotify(ScrollNotification{kind, metrics_, delta, overscroll});
}

void ScrollPosition::setPixels(double pixels, bool fromUser) {
    double wanted = pixels;
    ScrollPhysics::Kind kind = physics_.resolved();
    if (kind != ScrollPhysics::Kind::Bouncing || !fromUser)
        pixels = std::clamp(pixels, metrics_.minScrollExtent, metrics_.maxScrollExtent);
    if (kind == ScrollPhysics::Kind::Bouncing && motion_ == Motion::Spring)
        pixels = wanted;
    double delta = pixels - metrics_.pixels;
    if (delta != 0) {
        metrics_.pixels = pixels;
        if (onRelayout)
            onRelayout();
        notify(ScrollNotification::Kind::Update, delta);
        if (onChanged)
            onChanged();
    }
    if (wanted != pixels)
        notify(ScrollNotification::Kind::Overscroll, 0, wanted - pixels);
}

void ScrollPosition::jumpTo(double pixels) {
    ticker_.stop();
    motion_ = Motion::None;
    notify(ScrollNotification::Kind::Start);
    setPixels(pixels, false);
    notify(ScrollNotification::Kind::End);
}

void ScrollPosition::animateTo(double pixels, Duration duration, Curve curve) {
    if (duration <= Duration{}) {
        jumpTo(pixels);
        return;
    }
    if (!active_) {
        active_ = true;
        notify(ScrollNotification::Kind::Start);
    }
    motion_ = Motion::Animate;
    start_ = metrics_.pixels;
    target_ = std::clamp(pixels, metrics_.minScrollExtent, metrics_.maxScrollExtent);
    duration_ = duration;
    curve_ = std::move(curve);
    ticker_.stop();
    ticker_.start();
}

void ScrollPosition::dragStart() {
    ticker_.stop();
    motion_ = Motion::None;
    dragging_ = true;
    if (!active_) {
        active_ = true;
        notify(ScrollNotification::Kind::Start);
    }
}

void ScrollPosition::dragUpdate(double delta) {
    if (physics_.resolved() == ScrollPhysics::Kind::Bouncing && metrics_.outOfRange())
        delta *= kOverscrollResistance;
    setPixels(metrics_.pixels + delta, true);
}

void ScrollPosition::dragEnd(double velocity) {
    dragging_ = false;
    startBallistic(velocity);
}

void ScrollPosition::pointerScroll(double delta) {
    if (physics_.resolved() == ScrollPhysics::Kind::Never || delta == 0)
        return;
    notify(ScrollNotification::Kind::Start);
    setPixels(metrics_.pixels + delta, false);
    notify(ScrollNotification::Kind::End);
}

void ScrollPosition::startBallistic(double velocity) {
    ScrollPhysics::Kind kind = physics_.resolved();
    if (physics_.pageSnapping && pageExtent() > 0) {
        double page = metrics_.pixels / pageExtent();
        double target = velocity > kMinFlingVelocity * 6    ? std::ceil(page)
                        : velocity < -kMinFlingVelocity * 6 ? std::floor(page)
                                                            : std::round(page);
        motion_ = Motion::Animate;
        start_ = metrics_.pixels;
        target_ = std::clamp(target * pageExtent(), metrics_.minScrollExtent, metrics_.maxScrollExtent);
        duration_ = std::chrono::milliseconds(300);
        curve_ = Curves::easeOut;
    } else if (kind == ScrollPhysics::Kind::Bouncing && metrics_.outOfRange()) {
        motion_ = Motion::Spring;
        start_ = metrics_.pixels;
        velocity_ = velocity;
        target_ = std::clamp(metrics_.pixels, metrics_.minScrollExtent, metrics_.maxScrollExtent);
    } else if (std::abs(velocity) >= kMinFlingVelocity) {
        motion_ = Motion::Fling;
        start_ = metrics_.pixels;
        velocity_ = velocity;
    } else {
        settle();
        return;
    }
    lastTick_ = {};
    ticker_.stop();
    ticker_.start();
}

void ScrollPosition::settle() {
    ticker_.stop();
    motion_ = Motion::None;
    if (active_) {
        active_ = false;
        notify(ScrollNotification::Kind::End);
    }
}

void ScrollPosition::tick(Duration elapsed) {
    double t = std::chrono::duration<double>(elapsed).count();
    switch (motion_) {
    case Motion::Animate: {
        double total = std::chrono::duration<double>(duration_).count();
        double f = total > 0 ? std::min(1.0, t / total) : 1;
        setPixels(lerpValue(start_, target_, curve_(f)), false);
        if (f >= 1)
            settle();
        break;
    }
    case Motion::Fling: {
        double decay = std::exp(-kFlingDecay * t);
        double pixels = start_ + velocity_ / kFlingDecay * (1 - decay);
        double speed = velocity_ * decay;
        bool bouncing = physics_.resolved() == ScrollPhysics::Kind::Bouncing;
        if (bouncing && (pixels < metrics_.minScrollExtent || pixels > metrics_.maxScrollExtent)) {
            motion_ = Motion::Spring;
            start_ = pixels;
            velocity_ = speed;
            target_ = std::clamp(pixels, metrics_.minScrollExtent, metrics_.maxScrollExtent);
            setPixels(pixels, true);
            ticker_.stop();
            ticker_.start();
            break;
        }
        setPixels(pixels, false);
        if (std::abs(speed) < kFlingStopSpeed || metrics_.pixels <= metrics_.minScrollExtent ||
            metrics_.pixels >= metrics_.maxScrollExtent)
            settle();
        break;
    }
    case Motion::Spring: {
        // Critically damped: x(t) = (x0 + (v0 + w x0) t) e^(-w t) about the edge.
        double x0 = start_ - target_;
        double x = (x0 + (velocity_ + kSpringRate * x0) * t) * std::exp(-kSpringRate * t);
        if (std::abs(x) < 0.5 && t > 0.05) {
            setPixels(target_, false);
            settle();
        } else {
            setPixels(target_ + x, true);
        }
        break;
    }
    case Motion::None:
        ticker_.stop();
        break;
    }
}

} // namespace pelmora::ui
