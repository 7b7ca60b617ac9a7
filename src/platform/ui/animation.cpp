/*
 * Turns elapsed frame time into a value and tells listeners as it changes. Methods that start a
 * run hand a target and a duration to run(), which records them in run_ and starts the ticker;
 * tick() then reads run_ on each frame, writes value_ and calls notify() and setStatus(). repeat()
 * fills run_ itself. A new run replaces the old one, as both share one run_ and one ticker. Curved
 * animations compute on read, while a proxy relays its parent's calls to listeners of its own.
 */
#include "platform/ui/animation.h"

#include <cmath>

namespace pelmora::ui {

Curve Curve::flipped() const {
    Curve inner = *this;
    return {[inner](double t) { return 1 - inner(1 - t); }};
}

Curve cubic(double a, double b, double c, double d) {
    return {[a, b, c, d](double t) {
        auto at = [](double p1, double p2, double m) {
            return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
        };
        // Find m with x(m) = t by halving, then read y(m).
        double lo = 0, hi = 1;
        // Forty halvings narrow m to 2^-40. This needs an x(m) that never falls, which holds with
        // a and c in [0, 1]. The ends come out near 0 and 1, not exactly on them.
        for (int i = 0; i < 40; ++i) {
            double mid = (lo + hi) / 2;
            if (at(a, c, mid) < t)
                lo = mid;
            else
                hi = mid;
        }
        return at(b, d, (lo + hi) / 2);
    }};
}

Curve interval(double begin, double end, const Curve& curve) {
    return {[begin, end, curve](double t) {
        // These tests also keep an empty interval, with begin equal to end, away from the
        // division. interval(0.5, 1.0) at 0.75 evaluates the curve at 0.25 / 0.5 = 0.5.
        if (t <= begin)
            return 0.0;
        if (t >= end)
            return 1.0;
        return curve((t - begin) / (end - begin));
    }};
}

namespace Curves {
const Curve linear{[](double t) { return t; }};
const Curve ease = cubic(0.25, 0.1, 0.25, 1.0);
const Curve easeIn = cubic(0.42, 0.0, 1.0, 1.0);
const Curve easeOut = cubic(0.0, 0.0, 0.58, 1.0);
const Curve easeInOut = cubic(0.42, 0.0, 0.58, 1.0);
const Curve fastOutSlowIn = cubic(0.4, 0.0, 0.2, 1.0);
const Curve linearToEaseOut = cubic(0.35, 0.91, 0.33, 0.97);
const Curve easeInToLinear = cubic(0.67, 0.03, 0.65, 0.09);
const Curve fastLinearToSlowEaseIn = cubic(0.18, 1.0, 0.04, 1.0);
const Curve decelerate{[](double t) { return 1 - (1 - t) * (1 - t); }};
} // namespace Curves

AnimationController::AnimationController(AnimationOptions options)
    : options_(options),
      value_(std::clamp(options.value, options.lowerBound, options.upperBound)),
      ticker_([this](Duration elapsed) { tick(elapsed); }) {
    // A start value between the bounds, such as 0.4, counts as Dismissed.
    status_ = value_ >= options_.upperBound ? AnimationStatus::Completed : AnimationStatus::Dismissed;
    if (value_ > options_.lowerBound && value_ < options_.upperBound)
        status_ = AnimationStatus::Dismissed;
}

AnimationController::~AnimationController() {
    dispose();
}

void AnimationController::dispose() {
    disposed_ = true;
    ticker_.stop();
    listeners_.clear();
    statusListeners_.clear();
}

void AnimationController::setValue(double value) {
    ticker_.stop();
    value_ = std::clamp(value, options_.lowerBound, options_.upperBound);
    notify();
    // Between the bounds the status takes the last direction: after a forward run, setValue(0.5)
    // reports Forward although the ticker stands still.
    if (value_ <= options_.lowerBound)
        setStatus(AnimationStatus::Dismissed);
    else if (value_ >= options_.upperBound)
        setStatus(AnimationStatus::Completed);
    else
        setStatus(forward_ ? AnimationStatus::Forward : AnimationStatus::Reverse);
}

void AnimationController::forward(std::optional<double> from) {
    if (from)
        value_ = std::clamp(*from, options_.lowerBound, options_.upperBound);
    double span = options_.upperBound - options_.lowerBound;
    // The share of the duration that the remaining distance needs: from 0.25 in 0 to 1 with 300 ms
    // it is 0.75, so 225 ms. Equal bounds give 0, and run() then finishes at once.
    double part = span > 0 ? (options_.upperBound - value_) / span : 0;
    run(options_.upperBound, std::chrono::duration_cast<Duration>(options_.duration * part), Curves::linear,
        true);
}

void AnimationController::reverse(std::optional<double> from) {
    if (from)
        value_ = std::clamp(*from, options_.lowerBound, options_.upperBound);
    double span = options_.upperBound - options_.lowerBound;
    double part = span > 0 ? (value_ - options_.lowerBound) / span : 0;
    Duration d = options_.reverseDuration.value_or(options_.duration);
    run(options_.lowerBound, std::chrono::duration_cast<Duration>(d * part), Curves::linear, false);
}

void AnimationController::animateTo(double target, std::optional<Duration> duration, Curve curve) {
    double span = options_.upperBound - options_.lowerBound;
    // The distance loses its sign, and the direction below is fixed: animateTo(0.2) from 0.8
    // reports Forward while the value falls.
    double part = span > 0 ? std::abs(target - value_) / span : 0;
    run(target, duration.value_or(std::chrono::duration_cast<Duration>(options_.duration * part)),
        std::move(curve), true);
}

void AnimationController::animateBack(double target, std::optional<Duration> duration, Curve curve) {
    double span = options_.upperBound - options_.lowerBound;
    double part = span > 0 ? std::abs(target - value_) / span : 0;
    Duration d = options_.reverseDuration.value_or(options_.duration);
    run(target, duration.value_or(std::chrono::duration_cast<Duration>(d * part)), std::move(curve), false);
}

void AnimationController::repeat(bool reverse) {
    if (disposed_)
        return;
    forward_ = true;
    // Each cycle takes the full duration from the lower bound, whatever value_ holds now. The
    // duration is copied, so setDuration() waits for the next run.
    run_ = {options_.lowerBound, options_.upperBound, options_.duration, Curves::linear, true, reverse};
    ticker_.stop();
    ticker_.start();
    setStatus(AnimationStatus::Forward);
}

void AnimationController::stop() {
    ticker_.stop();
}

void AnimationController::run(double target, Duration duration, Curve curve, bool forward) {
    if (disposed_)
        return;
    ticker_.stop();
    forward_ = forward;
    target = std::clamp(target, options_.lowerBound, options_.upperBound);
    // With nothing to animate the run ends inside this call. That also keeps zero durations out of
    // run_, where tick() would divide by them.
    if (duration <= Duration{} || target == value_) {
        value_ = target;
        notify();
        setStatus(forward ? AnimationStatus::Completed : AnimationStatus::Dismissed);
        if (value_ > options_.lowerBound && value_ < options_.upperBound)
            setStatus(forward ? AnimationStatus::Completed : AnimationStatus::Dismissed);
        return;
    }
    run_ = {value_, target, duration, std::move(curve), false, false};
    setStatus(forward ? AnimationStatus::Forward : AnimationStatus::Reverse);
    ticker_.start();
}

void AnimationController::tick(Duration elapsed) {
    if (run_.repeating) {
        double period = std::chrono::duration<double>(run_.duration).count();
        double t = period > 0 ? std::chrono::duration<double>(elapsed).count() / period : 0;
        // The whole part of t counts cycles, the fraction is the place within one. With a 300 ms
        // cycle and 390 ms elapsed t is 1.3; cycle 1 is odd, so a ping-pong run turns 0.3 into
        // 0.7.
        double phase = t - std::floor(t);
        if (run_.pingPong && (long long)std::floor(t) % 2 == 1) {
            phase = 1 - phase;
            if (forward_) {
                // forward_ remembers the current leg, so the status changes at the turn and not on
                // each frame. Status listeners called here still read the previous frame's value.
                forward_ = false;
                setStatus(AnimationStatus::Reverse);
            }
        } else if (run_.pingPong && !forward_) {
            forward_ = true;
            setStatus(AnimationStatus::Forward);
        }
        value_ = lerpValue(run_.from, run_.to, phase);
        notify();
        return;
    }
    double t =
        std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(run_.duration).count();
    // The end value is taken from run_.to and not from the curve, so the comparisons with the
    // bounds are exact. A run that ends between them reports by direction: animateTo(0.5) ends as
    // Completed.
    if (t >= 1) {
        ticker_.stop();
        value_ = run_.to;
        notify();
        if (value_ <= options_.lowerBound)
            setStatus(AnimationStatus::Dismissed);
        else if (value_ >= options_.upperBound)
            setStatus(AnimationStatus::Completed);
        else
            setStatus(forward_ ? AnimationStatus::Completed : AnimationStatus::Dismissed);
        return;
    }
    // The result is not clamped: a curve that leaves 0 to 1 carries the value past the ends of the
    // run.
    value_ = lerpValue(run_.from, run_.to, run_.curve(t));
    notify();
}

void AnimationController::setStatus(AnimationStatus status) {
    if (status == status_)
        return;
    status_ = status;
    // Listeners may add or remove entries while they are called, hence the copy. One removed
    // meanwhile fails the lookup and is skipped; one added waits for the next change.
    auto copy = statusListeners_;
    for (auto& [id, l] : copy)
        if (statusListeners_.contains(id))
            l(status);
}

void AnimationController::notify() {
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        if (listeners_.contains(id))
            l();
}

std::uint64_t AnimationController::addListener(std::function<void()> listener) {
    if (disposed_)
        return 0;
    // Both lists take ids from one counter that starts at 1, which leaves 0 to mean that nothing
    // was registered.
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void AnimationController::removeListener(std::uint64_t id) {
    listeners_.erase(id);
}

std::uint64_t AnimationController::addStatusListener(std::function<void(AnimationStatus)> listener) {
    if (disposed_)
        return 0;
    statusListeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void AnimationController::removeStatusListener(std::uint64_t id) {
    statusListeners_.erase(id);
}

void ProxyAnimation::setParent(std::shared_ptr<Animation<double>> parent) {
    if (parent == parent_)
        return;
    double before = value();
    AnimationStatus statusBefore = status();
    if (parent_) {
        parent_->removeListener(parentListener_);
        parent_->removeStatusListener(parentStatusListener_);
    }
    parent_ = std::move(parent);
    if (parent_) {
        // The weak reference expires together with the proxy's alive_, so a callback that outlives
        // the proxy returns before it touches `this`.
        std::weak_ptr<bool> alive = alive_;
        parentListener_ = parent_->addListener([this, alive] {
            if (alive.expired())
                return;
            auto copy = listeners_;
            for (auto& [id, l] : copy)
                if (listeners_.contains(id))
                    l();
        });
        parentStatusListener_ = parent_->addStatusListener([this, alive](AnimationStatus s) {
            if (alive.expired())
                return;
            auto copy = statusListeners_;
            for (auto& [id, l] : copy)
                if (statusListeners_.contains(id))
                    l(s);
        });
    }
    // The switch itself can be a change: going from a fallback of 0 to a parent that is Completed
    // at 1 calls both lists at once.
    if (value() != before) {
        auto copy = listeners_;
        for (auto& [id, l] : copy)
            if (listeners_.contains(id))
                l();
    }
    if (status() != statusBefore) {
        auto copy = statusListeners_;
        for (auto& [id, l] : copy)
            if (statusListeners_.contains(id))
                l(status());
    }
}

std::uint64_t ProxyAnimation::addListener(std::function<void()> listener) {
    // The proxy numbers its own listeners, apart from the ids its parent gives out, so these stay
    // valid when the parent changes.
    listeners_[next_] = std::move(listener);
    return next_++;
}

std::uint64_t ProxyAnimation::addStatusListener(std::function<void(AnimationStatus)> listener) {
    statusListeners_[next_] = std::move(listener);
    return next_++;
}

CurvedAnimation::CurvedAnimation(std::shared_ptr<Animation<double>> parent, Curve curve,
                                 std::optional<Curve> reverseCurve)
    : parent_(std::move(parent)), curve_(std::move(curve)), reverseCurve_(std::move(reverseCurve)) {}

double CurvedAnimation::value() const {
    AnimationStatus s = parent_->status();
    // The reverse curve holds from the start of a reverse run until the next forward one.
    if (s == AnimationStatus::Reverse)
        reversing_ = true;
    else if (s == AnimationStatus::Forward || s == AnimationStatus::Completed)
        reversing_ = false;
    double t = parent_->value();
    // Gives the ends exactly, where cubic() only comes near them. A parent with wider bounds
    // passes through uncurved out there: 1.5 stays 1.5.
    if (t <= 0 || t >= 1)
        return t;
    return reversing_ && reverseCurve_ ? (*reverseCurve_)(t) : curve_(t);
}

} // namespace pelmora::ui
