// What changes how a child is painted or reached: opacity, transforms, clips, hiding it, and
// keeping touches from it.
#pragma once

#include <optional>

#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct Opacity {
    double opacity = 1;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Paints the child through `transform`, about `alignment` of the child's box (the centre by
// default). Hit tests follow the transform.
struct Transform {
    Matrix transform;
    std::optional<Alignment> alignment = Alignment::center();
    bool transformHitTests = true;
    Widget child;
    Key key;
    static Transform rotate(double radians, Widget child) {
        return {.transform = Matrix::rotation(radians), .child = std::move(child)};
    }
    static Transform scale(double factor, Widget child) {
        return {.transform = Matrix::scaling(factor, factor), .child = std::move(child)};
    }
    // A move by a fraction of the child's own size.
    static Widget translateFraction(Offset fraction, Widget child, bool transformHitTests = true);
    static Transform translate(Offset by, Widget child) {
        return {.transform = Matrix::translation(by), .alignment = std::nullopt, .child = std::move(child)};
    }
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct ClipRect {
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject&) const {}
};

struct ClipRRect {
    BorderRadius borderRadius;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct ClipOval {
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject&) const {}
};

// Laid out but neither painted nor touched while offstage, and of no size to its parent.
struct Offstage {
    bool offstage = true;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Shows the child or, when hidden, `replacement`; with `maintainState` the hidden child lives on
// offstage.
struct Visibility {
    bool visible = true;
    bool maintainState = false;
    Widget replacement;
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

// Touches go through (IgnorePointer) or stop here (AbsorbPointer) without reaching the child.
struct IgnorePointer {
    bool ignoring = true;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct AbsorbPointer {
    bool absorbing = true;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Slides the child by a fraction of its size; the transitions build on it.
struct FractionalTranslation {
    Offset translation;
    bool transformHitTests = true;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

} // namespace pelmora::ui
