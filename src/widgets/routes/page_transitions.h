// The three page transitions of the app's page routes, and the soft shadow left of a sliding page.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomPageRouteUtils {
    static constexpr double kBackGestureWidth = 40.0;
    static const ui::Tween<ui::Offset> kRightMiddleTween;
    static const ui::Tween<ui::Offset> kMiddleLeftTween;
    static const ui::Tween<ui::Offset> kBottomUpTween;
    // From no shadow to the edge gradient: clear at 0.9 of the shadow box, 0x38000000 at its edge.
    static const ui::Gradient kEdgeGradient;
};

// The shadow that lies just left of the page: a box as wide as the page, filled with the gradient.
struct CustomEdgeShadowDecoration {
    std::optional<ui::Gradient> edgeGradient;
    static CustomEdgeShadowDecoration none() { return {}; }
    static CustomEdgeShadowDecoration lerp(const CustomEdgeShadowDecoration& a,
                                           const CustomEdgeShadowDecoration& b, double t);
    bool operator==(const CustomEdgeShadowDecoration&) const = default;
    // Paints into the box of `size` at `offset`, moved left by its own width.
    void paint(ui::Canvas& canvas, ui::Offset offset, ui::Size size) const;
};

// The default: the page from the right, the page below a third to the left, the shadow on the
// page's edge. With `linearTransition` (a swipe is running) the page follows the finger exactly.
struct CustomPageTransition {
    std::shared_ptr<ui::Animation<double>> primaryRouteAnimation;
    std::shared_ptr<ui::Animation<double>> secondaryRouteAnimation;
    ui::Widget child;
    bool linearTransition = false;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// A plain slide from the right, eased with fast-out-slow-in both ways.
struct PushPageTransition {
    std::shared_ptr<ui::Animation<double>> routeAnimation;
    ui::Widget child;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// Up from the bottom.
struct CustomFullscreenDialogTransition {
    std::shared_ptr<ui::Animation<double>> animation;
    ui::Widget child;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
