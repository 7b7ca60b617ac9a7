/*
 * Draws a red panel with a yellow edge and the error message on top. updateRenderObject hands the
 * message to the render object, and paint lays the text out afresh on each call, so a new message
 * asks for a repaint and no relayout.
 */
#include "platform/ui/render_object.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

namespace {

class RenderErrorBox : public RenderObject {
public:
    std::string message;

protected:
    Size performLayout(const BoxConstraints& c) override {
        // An unbounded axis falls back to 100, because a box cannot be infinitely large.
        return c.constrain(
            {c.hasBoundedWidth() ? c.maxWidth : 100, c.hasBoundedHeight() ? c.maxHeight : 100});
    }
    void paint(PaintContext& context) override {
        Rect r = Rect::fromOriginSize({}, size());
        context.canvas.drawRect(r, Paint{.color = 0xFFB00020});
        Paint cross{.color = 0xFFFFD600, .stroke = true, .strokeWidth = 2};
        context.canvas.drawRect(r.inflate(-1), cross);
        // Eight less than the box leaves 4 pixels on each side, matching the offset the text is
        // painted at.
        TextLayout text({.text = message, .style = {.color = 0xFFFFFFFF, .fontSize = 12}}, size().width - 8);
        context.canvas.save();
        context.canvas.clipRect(r);
        text.paint(context.canvas, {4, 4});
        context.canvas.restore();
    }
};

} // namespace

std::unique_ptr<RenderObject> ErrorBox::createRenderObject() const {
    return std::make_unique<RenderErrorBox>();
}

void ErrorBox::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderErrorBox&>(render);
    if (r.message != message) {
        r.message = message;
        r.markNeedsPaint();
    }
}

} // namespace pelmora::ui
