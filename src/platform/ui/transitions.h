// Widgets that follow an animation: AnimatedBuilder rebuilds on every tick; the transitions move,
// fade or turn their child without rebuilding it. AnimatedPadding animates changes of its
// own padding.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct AnimatedBuilder {
    std::shared_ptr<AnimationBase> animation;
    std::function<Widget(BuildContext&, const Widget& child)> builder;
    Widget child;
    Key key;

    class State : public ui::State<AnimatedBuilder> {
    public:
        void initState() override { listen(); }
        void didUpdateWidget(const AnimatedBuilder& old) override;
        void dispose() override { unlisten(); }
        Widget build(BuildContext& context) override { return widget().builder(context, widget().child); }

    private:
        void listen();
        void unlisten();
        std::shared_ptr<AnimationBase> listening_;
        std::uint64_t id_ = 0;
    };
};

// Moves the child by the animation's offset, a fraction of the child's size.
struct SlideTransition {
    std::shared_ptr<Animation<Offset>> position;
    bool transformHitTests = true;
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

struct FadeTransition {
    std::shared_ptr<Animation<double>> opacity;
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

// Turns the child by the animation's value in whole turns (1 is a full circle).
struct RotationTransition {
    std::shared_ptr<Animation<double>> turns;
    Alignment alignment = Alignment::center();
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

struct AnimatedPadding {
    EdgeInsets padding;
    Duration duration = std::chrono::milliseconds(100);
    Curve curve = Curves::linear;
    Widget child;
    Key key;

    class State : public ui::State<AnimatedPadding> {
    public:
        void initState() override;
        void didUpdateWidget(const AnimatedPadding& old) override;
        Widget build(BuildContext& context) override;

    private:
        std::shared_ptr<AnimationController> controller_;
        EdgeInsets from_, to_;
    };
};

} // namespace pelmora::ui
