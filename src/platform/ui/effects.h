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
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct ClipRRect {
    BorderRadius borderRadius;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Laid out but neither painted nor touched while offstage, and of no size to its parent.
struct Offstage {
    bool offstage = true;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Touches go through without reaching the child.
struct IgnorePointer {
    bool ignoring = true;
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
