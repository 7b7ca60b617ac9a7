/*
 * Connects painters supplied by widgets to the render tree. An update hands the new painters to
 * the render object and asks for layout or paint only where something changed; painting then runs
 * the painter, the child and the foreground painter in that order.
 */
#include "platform/ui/custom_paint.h"

#include "platform/base/log.h"
#include "platform/ui/render_object.h"

namespace pelmora::ui {

namespace {

class RenderCustomPaint : public RenderObject {
public:
    std::shared_ptr<CustomPainter> painter, foreground;
    Size preferred;

    void paint(PaintContext& context) override {
        draw(painter, context);
        RenderObject::paint(context);
        draw(foreground, context);
    }
    bool hitTestSelf(Offset position) override {
        return (painter && painter->hitTest(position)) || (foreground && foreground->hitTest(position));
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        // The preferred size counts only without a child, and even then the constraints can alter
        // it.
        if (child())
            return layoutChild(c);
        return c.constrain(preferred);
    }

private:
    void draw(const std::shared_ptr<CustomPainter>& p, PaintContext& context) {
        if (!p)
            return;
        context.canvas.save();
        try {
            p->paint(context.canvas, size());
        } catch (const std::exception& e) {
            log::error(std::string("a custom painter failed: ") + e.what());
        }
        // Placed after the catch so that it also runs when a painter throws, and the save above is
        // matched before the child is painted.
        context.canvas.restore();
    }
};

bool differs(const std::shared_ptr<CustomPainter>& now, const std::shared_ptr<CustomPainter>& before) {
    if (now == before)
        return false;
    if (!now || !before)
        return true;
    // Comparing the types first means shouldRepaint() is only given an old painter of its own
    // class, which it can cast to.
    return typeid(*now) != typeid(*before) || now->shouldRepaint(*before);
}

} // namespace

std::unique_ptr<RenderObject> CustomPaint::createRenderObject() const {
    return std::make_unique<RenderCustomPaint>();
}

void CustomPaint::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderCustomPaint&>(render);
    // Must be worked out before the assignments below, which overwrite the old painters.
    bool repaint = differs(painter, r.painter) || differs(foregroundPainter, r.foreground);
    r.painter = painter;
    r.foreground = foregroundPainter;
    if (r.preferred != size) {
        r.preferred = size;
        r.markNeedsLayout();
    }
    if (repaint)
        r.markNeedsPaint();
}

} // namespace pelmora::ui
