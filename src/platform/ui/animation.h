// Animations: a controller runs a value from 0 to 1 (or between its bounds) over a duration, on the
// frames of the window, forward, in reverse or repeating; curves shape it, tweens map it to
// offsets, colours or anything that can be interpolated. Animations are shared (shared_ptr): a
// curved or tweened animation follows its parent and lends it its listeners.
//
// Main thread. A controller that is disposed, or destroyed, stops and calls nobody.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/base/clock.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

enum class AnimationStatus { Dismissed, Forward, Reverse, Completed };

// A curve maps progress 0 … 1 to eased progress (0 to 0, 1 to 1).
struct Curve {
    std::function<double(double)> transform;
    double operator()(double t) const { return transform ? transform(std::clamp(t, 0.0, 1.0)) : t; }
    // This curve played backwards: 1 - f(1 - t).
    Curve flipped() const;
};

// A cubic Bézier curve from (0, 0) to (1, 1) with control points (a, b) and (c, d).
Curve cubic(double a, double b, double c, double d);
// `curve` over [begin, end] of the progress; 0 before, 1 after.
Curve interval(double begin, double end, const Curve& curve = {});

namespace Curves {
extern const Curve linear;
extern const Curve ease;
extern const Curve easeIn;
extern const Curve easeOut;
extern const Curve easeInOut;
extern const Curve fastOutSlowIn;
extern const Curve linearToEaseOut;
extern const Curve easeInToLinear;
extern const Curve fastLinearToSlowEaseIn;
extern const Curve decelerate; // 1 - (1 - t)²
} // namespace Curves

class AnimationBase {
public:
    virtual ~AnimationBase() = default;
    virtual AnimationStatus status() const = 0;
    virtual std::uint64_t addListener(std::function<void()> listener) = 0;
    virtual void removeListener(std::uint64_t id) = 0;
    virtual std::uint64_t addStatusListener(std::function<void(AnimationStatus)> listener) = 0;
    virtual void removeStatusListener(std::uint64_t id) = 0;
    bool isCompleted() const { return status() == AnimationStatus::Completed; }
    bool isDismissed() const { return status() == AnimationStatus::Dismissed; }
};

template <class T>
class Animation : public AnimationBase {
public:
    virtual T value() const = 0;
};

struct AnimationOptions {
    Duration duration = std::chrono::milliseconds(300);
    std::optional<Duration> reverseDuration;
    double value = 0;
    double lowerBound = 0;
    double upperBound = 1;
};

class AnimationController : public Animation<double> {
public:
    explicit AnimationController(AnimationOptions options = {});
    ~AnimationController() override;
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    double value() const override { return value_; }
    AnimationStatus status() const override { return status_; }
    // Jumps there at once; stops what was running.
    void setValue(double value);
    Duration duration() const { return options_.duration; }
    void setDuration(Duration duration) { options_.duration = duration; }
    void setReverseDuration(std::optional<Duration> duration) { options_.reverseDuration = duration; }
    bool isAnimating() const { return ticker_.active(); }
    // The direction of the last run: forward unless reversing.
    bool goingForward() const { return forward_; }

    void forward(std::optional<double> from = std::nullopt);
    void reverse(std::optional<double> from = std::nullopt);
    // Runs to `target` over the part of the duration that the distance takes, or `duration`.
    void animateTo(double target, std::optional<Duration> duration = std::nullopt,
                   Curve curve = Curves::linear);
    void animateBack(double target, std::optional<Duration> duration = std::nullopt,
                     Curve curve = Curves::linear);
    // Lower to upper bound again and again (back and forth when `reverse`).
    void repeat(bool reverse = false);
    // Stops where it is; the status stays as it was.
    void stop();
    void reset() { setValue(options_.lowerBound); }
    void dispose();

    std::uint64_t addListener(std::function<void()> listener) override;
    void removeListener(std::uint64_t id) override;
    std::uint64_t addStatusListener(std::function<void(AnimationStatus)> listener) override;
    void removeStatusListener(std::uint64_t id) override;

private:
    void run(double target, Duration duration, Curve curve, bool forward);
    void tick(Duration elapsed);
    void setStatus(AnimationStatus status);
    void notify();

    AnimationOptions options_;
    double value_;
    AnimationStatus status_ = AnimationStatus::Dismissed;
    bool forward_ = true;
    bool disposed_ = false;
    Ticker ticker_;
    struct Run {
        double from = 0, to = 0;
        Duration duration{};
        Curve curve;
        bool repeating = false, pingPong = false;
    } run_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::map<std::uint64_t, std::function<void(AnimationStatus)>> statusListeners_;
    std::uint64_t nextListener_ = 1;
};

// A parent's value passed through a curve (`reverseCurve` while it runs in reverse).
class CurvedAnimation : public Animation<double> {
public:
    CurvedAnimation(std::shared_ptr<Animation<double>> parent, Curve curve,
                    std::optional<Curve> reverseCurve = {});
    double value() const override;
    AnimationStatus status() const override { return parent_->status(); }
    std::uint64_t addListener(std::function<void()> l) override { return parent_->addListener(std::move(l)); }
    void removeListener(std::uint64_t id) override { parent_->removeListener(id); }
    std::uint64_t addStatusListener(std::function<void(AnimationStatus)> l) override {
        return parent_->addStatusListener(std::move(l));
    }
    void removeStatusListener(std::uint64_t id) override { parent_->removeStatusListener(id); }

private:
    std::shared_ptr<Animation<double>> parent_;
    Curve curve_;
    std::optional<Curve> reverseCurve_;
    mutable bool reversing_ = false;
};

// Follows whichever animation it is given, and keeps its listeners across the change; with none
// it stands at `fallback`.
class ProxyAnimation : public Animation<double> {
public:
    explicit ProxyAnimation(double fallback = 0) : fallback_(fallback) {}
    ~ProxyAnimation() override { setParent(nullptr); }
    void setParent(std::shared_ptr<Animation<double>> parent);
    const std::shared_ptr<Animation<double>>& parent() const { return parent_; }
    double value() const override { return parent_ ? parent_->value() : fallback_; }
    AnimationStatus status() const override {
        return parent_          ? parent_->status()
               : fallback_ >= 1 ? AnimationStatus::Completed
                                : AnimationStatus::Dismissed;
    }
    std::uint64_t addListener(std::function<void()> listener) override;
    void removeListener(std::uint64_t id) override { listeners_.erase(id); }
    std::uint64_t addStatusListener(std::function<void(AnimationStatus)> listener) override;
    void removeStatusListener(std::uint64_t id) override { statusListeners_.erase(id); }

private:
    std::shared_ptr<Animation<double>> parent_;
    double fallback_;
    std::uint64_t parentListener_ = 0, parentStatusListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::map<std::uint64_t, std::function<void(AnimationStatus)>> statusListeners_;
    std::uint64_t next_ = 1;
};

inline double lerpValue(double a, double b, double t) {
    return a + (b - a) * t;
}
inline Offset lerpValue(Offset a, Offset b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline Color lerpValue(Color a, Color b, double t) {
    return Color::lerp(a, b, t);
}
inline Size lerpValue(Size a, Size b, double t) {
    return {a.width + (b.width - a.width) * t, a.height + (b.height - a.height) * t};
}
inline EdgeInsets lerpValue(EdgeInsets a, EdgeInsets b, double t) {
    return {lerpValue(a.left, b.left, t), lerpValue(a.top, b.top, t), lerpValue(a.right, b.right, t),
            lerpValue(a.bottom, b.bottom, t)};
}

template <class T>
struct Tween {
    T begin{};
    T end{};
    std::optional<Curve> curve; // applied to the progress first (a chained curve tween)
    T transform(double t) const { return lerpValue(begin, end, curve ? (*curve)(t) : t); }
    std::shared_ptr<Animation<T>> animate(std::shared_ptr<Animation<double>> parent) const;
};

template <class T>
class TweenAnimation : public Animation<T> {
public:
    TweenAnimation(std::shared_ptr<Animation<double>> parent, Tween<T> tween)
        : parent_(std::move(parent)), tween_(std::move(tween)) {}
    T value() const override { return tween_.transform(parent_->value()); }
    AnimationStatus status() const override { return parent_->status(); }
    std::uint64_t addListener(std::function<void()> l) override { return parent_->addListener(std::move(l)); }
    void removeListener(std::uint64_t id) override { parent_->removeListener(id); }
    std::uint64_t addStatusListener(std::function<void(AnimationStatus)> l) override {
        return parent_->addStatusListener(std::move(l));
    }
    void removeStatusListener(std::uint64_t id) override { parent_->removeStatusListener(id); }

private:
    std::shared_ptr<Animation<double>> parent_;
    Tween<T> tween_;
};

template <class T>
std::shared_ptr<Animation<T>> Tween<T>::animate(std::shared_ptr<Animation<double>> parent) const {
    return std::make_shared<TweenAnimation<T>>(std::move(parent), *this);
}

} // namespace pelmora::ui
