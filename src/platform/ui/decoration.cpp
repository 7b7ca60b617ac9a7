/*
 * Paints box decorations and builds the widgets that carry them. `BoxDecoration::paint` works from
 * back to front: shadows, then colour or gradient, then the image, then the border, all on the
 * same shape. `RenderDecorated` runs it before or after its child, and `Container` wraps a child
 * in simpler widgets, `DecoratedBox` among them.
 */
#include "platform/ui/decoration.h"

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/detail/render_util.h"
#include "platform/ui/effects.h"

namespace pelmora::ui {

// Takes the farthest reach of any one shadow, as a single margin for all four sides. A blur of 8,
// a spread of 2 and an offset of (0, 4) give 14.
double BoxDecoration::overflow() const {
    double reach = 0;
    for (auto& s : boxShadow)
        reach = std::max(
            reach, s.blurRadius + s.spreadRadius + std::max(std::abs(s.offset.x), std::abs(s.offset.y)));
    return reach;
}

// Returns where the whole source lands, which may be larger than the box. A 200 by 100 picture in
// a 100 by 100 box has sx = 0.5 and sy = 1: Contain gives 100 by 50, Cover gives 200 by 100 and
// hangs over the sides, so the caller has to clip. The early return for empty sizes avoids
// dividing by zero.
Rect fitPicture(BoxFit fit, Size source, const Rect& box, Alignment alignment) {
    if (source.isEmpty() || box.isEmpty())
        return box;
    double sx = box.width() / source.width, sy = box.height() / source.height, scale = 1;
    switch (fit) {
    case BoxFit::Fill:
        return box;
    case BoxFit::Contain:
        scale = std::min(sx, sy);
        break;
    case BoxFit::Cover:
        scale = std::max(sx, sy);
        break;
    case BoxFit::FitWidth:
        scale = sx;
        break;
    case BoxFit::FitHeight:
        scale = sy;
        break;
    case BoxFit::None:
        scale = 1;
        break;
    case BoxFit::ScaleDown:
        scale = std::min(1.0, std::min(sx, sy));
        break;
    }
    Size s{source.width * scale, source.height * scale};
    Offset at = alignment.inscribe(box.size(), s);
    return Rect::fromOriginSize(box.topLeft() + at, s);
}

void BoxDecoration::paint(Canvas& canvas, const Rect& rect) const {
    BorderRadius radius =
        shape == BoxShape::Circle ? BorderRadius::circular(rect.size().shortestSide() / 2) : borderRadius;
    Rect shapeRect = rect;
    // A circle is painted as a centred square whose radius is half its side. In a 100 by 60 box
    // that is a square of 60 starting 20 from the left, with radius 30.
    if (shape == BoxShape::Circle) {
        double side = rect.size().shortestSide();
        shapeRect = Rect::fromOriginSize(rect.center() - Offset{side / 2, side / 2}, Size::square(side));
    }
    for (auto& s : boxShadow) {
        Rect r = shapeRect.shift(s.offset).inflate(s.spreadRadius);
        canvas.drawShadow(r, radius, s.color, std::max(1.0, s.blurRadius / 2));
    }
    if (color || gradient) {
        Paint p{.color = color.value_or(0)};
        // When both are set the gradient replaces the colour; the colour isn't painted beneath it.
        if (gradient) {
            p.gradient = gradient;
            p.gradientRect = shapeRect;
        }
        canvas.drawRoundedRect(shapeRect, radius, p);
    }
    if (image) {
        Picture picture = image->picture;
        if (!picture && !image->asset.empty()) {
            // A picture that fails to load is logged and left out, so the border below is still
            // painted.
            try {
                picture = loadResourcePicture(image->asset);
            } catch (const std::exception& e) {
                log::warning(e.what());
            }
        }
        if (picture) {
            canvas.save();
            canvas.clipRoundedRect(shapeRect, radius);
            canvas.drawPicture(picture, fitPicture(image->fit, picture.size(), shapeRect, image->alignment));
            canvas.restore();
        }
    }
    if (border) {
        const Border& b = *border;
        bool uniform = b.top && b.top == b.right && b.top == b.bottom && b.top == b.left;
        // A rounded outline is stroked in one piece and so has one style: if the sides differ, the
        // first one set in the order top, left, bottom, right is used for all of it.
        if (uniform || !radius.isZero()) {
            BorderSide side = b.top      ? *b.top
                              : b.left   ? *b.left
                              : b.bottom ? *b.bottom
                                         : b.right.value_or(BorderSide{});
            double w = side.width;
            // A stroke is centred on its path, so the path moves inward by half the width to keep
            // the border inside the box. A width of 4 with radius 10 strokes a path 2 further in
            // with radius 8, which leaves the outer edge at 10.
            canvas.drawRoundedRect(
                shapeRect.inflate(-w / 2),
                BorderRadius{std::max(0.0, radius.topLeft - w / 2), std::max(0.0, radius.topRight - w / 2),
                             std::max(0.0, radius.bottomRight - w / 2),
                             std::max(0.0, radius.bottomLeft - w / 2)},
                Paint{.color = side.color, .stroke = true, .strokeWidth = w});
        } else {
            // Square corners with differing sides get one filled strip per side. Left and right
            // come last and cover the corners they share with top and bottom.
            auto fill = [&](const std::optional<BorderSide>& side, Rect r) {
                if (side && side->width > 0)
                    canvas.drawRect(r, Paint{.color = side->color});
            };
            const Rect& r = shapeRect;
            fill(b.top, {r.left, r.top, r.right, r.top + (b.top ? b.top->width : 0)});
            fill(b.bottom, {r.left, r.bottom - (b.bottom ? b.bottom->width : 0), r.right, r.bottom});
            fill(b.left, {r.left, r.top, r.left + (b.left ? b.left->width : 0), r.bottom});
            fill(b.right, {r.right - (b.right ? b.right->width : 0), r.top, r.right, r.bottom});
        }
    }
}

namespace {

class RenderDecorated : public RenderProxy {
public:
    BoxDecoration decoration;
    DecorationPosition position = DecorationPosition::Background;

    // Grown by the shadows' reach, because they are painted outside the box's own size.
    Rect paintBounds() const override {
        return Rect::fromOriginSize({}, size()).inflate(decoration.overflow());
    }
    // A decorated box is hit anywhere in its bounds, painted or not, so that a padded button takes
    // taps beside its label.
    bool hitTestSelf(Offset) override { return true; }
    void paint(PaintContext& context) override {
        Rect r = Rect::fromOriginSize({}, size());
        if (position == DecorationPosition::Background)
            decoration.paint(context.canvas, r);
        RenderObject::paint(context);
        if (position == DecorationPosition::Foreground)
            decoration.paint(context.canvas, r);
    }
};

} // namespace

std::unique_ptr<RenderObject> DecoratedBox::createRenderObject() const {
    return std::make_unique<RenderDecorated>();
}

void DecoratedBox::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderDecorated&>(render);
    assign(render, r.decoration, decoration, false);
    assign(render, r.position, position, false);
}

// Wraps from the inside out, so the order decides what each setting covers. Padding lies inside
// the decoration and is painted over by it, while margin lies outside and stays bare. The size
// applies to the decorated box: with width 100 and padding 10 on each side the child has 80 left,
// and a margin comes on top of the 100. The transform is outermost and moves everything, margin
// included.
Widget Container::build(BuildContext&) const {
    Widget current = child;
    bool padded = padding != EdgeInsets{};
    // With no child and no size given, the container fills the space it is offered; `alignment`
    // has no effect then.
    if (!current && !constraints && !width && !height)
        current = ConstrainedBox{.constraints = BoxConstraints::expand()};
    else if (alignment)
        current = Align{.alignment = *alignment, .child = current};
    if (padded)
        current = Padding{.padding = padding, .child = current};
    if (decoration)
        current = DecoratedBox{.decoration = *decoration, .child = current};
    else if (color)
        current = DecoratedBox{.decoration = {.color = *color}, .child = current};
    if (foregroundDecoration)
        current = DecoratedBox{.decoration = *foregroundDecoration,
                               .position = DecorationPosition::Foreground,
                               .child = current};
    std::optional<BoxConstraints> c = constraints;
    // Width and height are merged into the constraints, so one ConstrainedBox carries them all.
    if (width || height) {
        BoxConstraints tight = (c ? *c : BoxConstraints{}).tighten(width, height);
        c = tight;
    }
    if (c)
        current = ConstrainedBox{.constraints = *c, .child = current};
    if (margin != EdgeInsets{})
        current = Padding{.padding = margin, .child = current};
    if (transform)
        current = Transform{.transform = *transform, .child = current};
    return current;
}

} // namespace pelmora::ui
