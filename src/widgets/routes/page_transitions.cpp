/*
 * Turns route animations into slides, and paints the shadow that a default page casts to its left.
 * Each transition maps an animation running from 0 to 1 to an offset measured in page sizes. The
 * default one nests two slides, one for this page's own arrival and one for a page arriving over
 * it, and puts the shadow inside both so that it travels with the page.
 */
#include "widgets/routes/page_transitions.h"

#include "platform/ui/custom_paint.h"
#include "platform/ui/transitions.h"

namespace pelmora::widgets {

const ui::Tween<ui::Offset> CustomPageRouteUtils::kRightMiddleTween{{1, 0}, {0, 0}};
const ui::Tween<ui::Offset> CustomPageRouteUtils::kMiddleLeftTween{{0, 0}, {double(-1.0f / 3.0f), 0}};
const ui::Tween<ui::Offset> CustomPageRouteUtils::kBottomUpTween{{0, 1}, {0, 0}};
// Alpha goes 0, 4, 18, 56 of 255 at the stops, so the shadow stays faint at first and darkens near
// the page.
const ui::Gradient CustomPageRouteUtils::kEdgeGradient{
    .begin = {0.9, 0},
    .end = ui::Alignment::centerRight(),
    .colors = {ui::Color(0x00000000), ui::Color(0x04000000), ui::Color(0x12000000), ui::Color(0x38000000)},
    .stops = {0, 0.3, 0.6, 1},
};

CustomEdgeShadowDecoration CustomEdgeShadowDecoration::lerp(const CustomEdgeShadowDecoration& a,
                                                            const CustomEdgeShadowDecoration& b, double t) {
    if (!a.edgeGradient && !b.edgeGradient)
        return {};
    return {ui::Gradient::lerp(a.edgeGradient, b.edgeGradient, t)};
}

void CustomEdgeShadowDecoration::paint(ui::Canvas& canvas, ui::Offset offset, ui::Size size) const {
    if (!edgeGradient)
        return;
    // A page 400 wide at 0 gets its shadow box from -400 to 0, so the dark end of the gradient
    // meets the page's left edge.
    const ui::Rect rect = ui::Rect::fromOriginSize(offset, size).shift({-size.width, 0});
    canvas.drawRect(rect, {.gradient = edgeGradient, .gradientRect = rect});
}

namespace {

class EdgeShadowPainter : public ui::CustomPainter {
public:
    explicit EdgeShadowPainter(CustomEdgeShadowDecoration decoration) : decoration_(std::move(decoration)) {}
    void paint(ui::Canvas& canvas, ui::Size size) override { decoration_.paint(canvas, {}, size); }
    // The builder makes a new painter each time it runs; comparing decorations saves the paint
    // when the shadow hasn't changed.
    bool shouldRepaint(const ui::CustomPainter& old) const override {
        auto* o = dynamic_cast<const EdgeShadowPainter*>(&old);
        return !o || !(o->decoration_ == decoration_);
    }

private:
    CustomEdgeShadowDecoration decoration_;
};

// During a swipe the raw animation is used, as a curve would put the page somewhere other than
// under the finger.
std::shared_ptr<ui::Animation<double>> curved(std::shared_ptr<ui::Animation<double>> animation, bool linear) {
    if (linear)
        return animation;
    return std::make_shared<ui::CurvedAnimation>(animation, ui::Curves::linearToEaseOut,
                                                 ui::Curves::easeInToLinear);
}

} // namespace

ui::Widget CustomPageTransition::build(ui::BuildContext&) const {
    auto primary = curved(primaryRouteAnimation, linearTransition);
    auto secondary = curved(secondaryRouteAnimation, linearTransition);
    std::shared_ptr<ui::Animation<double>> shadow =
        linearTransition
            ? primaryRouteAnimation
            : std::make_shared<ui::CurvedAnimation>(primaryRouteAnimation, ui::Curves::linearToEaseOut);
    ui::Widget page = child;
    return ui::SlideTransition{
        .position = CustomPageRouteUtils::kMiddleLeftTween.animate(secondary),
        .transformHitTests = false,
        .child = ui::SlideTransition{
            .position = CustomPageRouteUtils::kRightMiddleTween.animate(primary),
            .child = ui::AnimatedBuilder{
                .animation = shadow,
                .builder = [shadow](ui::BuildContext&, const ui::Widget& inner) -> ui::Widget {
                    // The shadow fades in with the page: none at 0, the full gradient at 1.
                    auto decoration = CustomEdgeShadowDecoration::lerp(CustomEdgeShadowDecoration::none(),
                                                                       {CustomPageRouteUtils::kEdgeGradient},
                                                                       shadow->value());
                    return ui::CustomPaint{.painter = std::make_shared<EdgeShadowPainter>(decoration),
                                           .child = inner};
                },
                .child = page}}};
}

ui::Widget PushPageTransition::build(ui::BuildContext&) const {
    // Copied, since the shared tween is const and the curve is for this transition alone.
    ui::Tween<ui::Offset> leftPush = CustomPageRouteUtils::kRightMiddleTween;
    leftPush.curve = ui::Curves::fastOutSlowIn;
    return ui::SlideTransition{.position = leftPush.animate(routeAnimation), .child = child};
}

ui::Widget CustomFullscreenDialogTransition::build(ui::BuildContext&) const {
    // The flipped curve makes the way out fast at first and slow towards the bottom, just as the
    // way in is fast at first and slow near the top.
    auto curve = std::make_shared<ui::CurvedAnimation>(animation, ui::Curves::linearToEaseOut,
                                                       ui::Curves::linearToEaseOut.flipped());
    return ui::SlideTransition{.position = CustomPageRouteUtils::kBottomUpTween.animate(curve),
                               .child = child};
}

} // namespace pelmora::widgets
