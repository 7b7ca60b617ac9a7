// Boxes that size and place one child: SizedBox, ConstrainedBox, Padding, Align, Center,
// AspectRatio, IntrinsicWidth, and Builder, which gives its child a context of its own.
#pragma once

#include <optional>

#include "platform/ui/widget.h"

namespace pelmora::ui {

struct SizedBox {
    std::optional<double> width;
    std::optional<double> height;
    Widget child;
    Key key;
    static SizedBox expand(Widget child = {}) { return {kInfinity, kInfinity, std::move(child)}; }
    static SizedBox square(double side, Widget child = {}) { return {side, side, std::move(child)}; }
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct ConstrainedBox {
    BoxConstraints constraints;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Padding {
    EdgeInsets padding;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Puts its child at `alignment`; as large as it may be, or the child's size times a factor.
struct Align {
    Alignment alignment = Alignment::center();
    std::optional<double> widthFactor;
    std::optional<double> heightFactor;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Center {
    Widget child;
    std::optional<double> widthFactor;
    std::optional<double> heightFactor;
    Key key;
    Widget build(BuildContext&) const {
        return Align{.widthFactor = widthFactor, .heightFactor = heightFactor, .child = child};
    }
};

// Width over height.
struct AspectRatio {
    double aspectRatio = 1;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// As wide as its child would like to be, so that a column of buttons takes the widest one's width.
struct IntrinsicWidth {
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject&) const {}
};

struct Builder {
    WidgetBuilder builder;
    Key key;
    Widget build(BuildContext& context) const { return builder(context); }
};

} // namespace pelmora::ui
