// A box painted by code: a painter draws on the canvas behind the child (`painter`) or in front of
// it (`foregroundPainter`). The painter says when a new one must paint again.
#pragma once

#include <memory>

#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

class CustomPainter {
public:
    virtual ~CustomPainter() = default;
    virtual void paint(Canvas& canvas, Size size) = 0;
    // Whether this painter draws differently from `old`, the one it replaces.
    virtual bool shouldRepaint(const CustomPainter& old) const = 0;
    // Whether a touch at `position` hits what it draws.
    virtual bool hitTest(Offset /*position*/) const { return false; }
};

struct CustomPaint {
    std::shared_ptr<CustomPainter> painter;
    std::shared_ptr<CustomPainter> foregroundPainter;
    Size size; // without a child
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

} // namespace pelmora::ui
