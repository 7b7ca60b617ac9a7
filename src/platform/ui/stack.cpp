/*
 * Lays children over each other in two passes: those without a RenderPositioned wrapper are laid
 * out first and decide the stack's size, then wrapped ones are laid out against that finished
 * size. A Positioned widget keeps its edges in its render object, where the parent stack reads
 * them during layout. A change to them therefore has to reach the parent as well.
 */
#include "platform/ui/stack.h"

#include "platform/ui/detail/render_util.h"

namespace pelmora::ui {

namespace {

class RenderPositioned : public RenderProxy {
public:
    Positioned where;
};

// Tests the direct child alone, so a Positioned nested under another render object is treated as
// an ordinary child.
bool isPositioned(const RenderObject& child) {
    return dynamic_cast<const RenderPositioned*>(&child) != nullptr;
}

// Leaves out child and key, which have no influence on the placement.
bool samePlace(const Positioned& a, const Positioned& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
           a.width == b.width && a.height == b.height;
}

class RenderStack : public RenderObject {
public:
    Alignment alignment;
    StackFit fit = StackFit::Loose;
    Clip clip = Clip::HardEdge;

    std::optional<Rect> clipForChildren() const override {
        if (clip == Clip::None)
            return std::nullopt;
        return Rect::fromOriginSize({}, size());
    }
    void paint(PaintContext& context) override {
        if (clip != Clip::None) {
            context.canvas.save();
            // Clips inside save and restore, so that the clip does not reach what is painted after
            // this stack.
            context.canvas.clipRect(Rect::fromOriginSize({}, size()));
            RenderObject::paint(context);
            context.canvas.restore();
        } else {
            RenderObject::paint(context);
        }
    }
    // Positioned children are skipped because performLayout() doesn't let them affect the size
    // either; with no others the result is 0.
    double maxIntrinsicWidth(double h) override {
        double w = 0;
        for (auto* c : children())
            if (!isPositioned(*c))
                w = std::max(w, c->maxIntrinsicWidth(h));
        return w;
    }
    double maxIntrinsicHeight(double width) override {
        double h = 0;
        for (auto* c : children())
            if (!isPositioned(*c))
                h = std::max(h, c->maxIntrinsicHeight(width));
        return h;
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        BoxConstraints inner = fit == StackFit::Loose    ? c.loosen()
                               : fit == StackFit::Expand ? BoxConstraints::tight(c.biggest())
                                                         : c;
        bool any = false;
        double w = c.minWidth, h = c.minHeight;
        for (auto* child : children()) {
            if (isPositioned(*child))
                continue;
            any = true;
            Size s = child->layout(inner);
            w = std::max(w, s.width);
            h = std::max(h, s.height);
        }
        // With ordinary children the stack wraps the largest of them; without any it takes all the
        // room offered.
        Size size = any ? c.constrain({w, h}) : c.biggest();
        // An unbounded axis can't be filled, so it falls back to the largest child or the minimum
        // constraint.
        if (!std::isfinite(size.width) || !std::isfinite(size.height))
            size = c.constrain(
                {std::isfinite(size.width) ? size.width : w, std::isfinite(size.height) ? size.height : h});
        for (auto* child : children()) {
            auto* p = dynamic_cast<RenderPositioned*>(child);
            if (!p) {
                child->setOffset(alignment.inscribe(size, child->size()));
                continue;
            }
            const Positioned& at = p->where;
            BoxConstraints pc;
            // Opposite edges win over an explicit size: in a stack 200 wide, left 10 and right 30
            // force a width of 160. Edges that overlap give 0, not a negative width.
            if (at.left && at.right)
                pc.minWidth = pc.maxWidth = std::max(0.0, size.width - *at.left - *at.right);
            else if (at.width)
                pc.minWidth = pc.maxWidth = *at.width;
            if (at.top && at.bottom)
                pc.minHeight = pc.maxHeight = std::max(0.0, size.height - *at.top - *at.bottom);
            else if (at.height)
                pc.minHeight = pc.maxHeight = *at.height;
            Size s = child->layout(pc);
            // Left wins over right. With right 30 alone, a child 50 wide in a stack of 200 lands
            // at x = 120.
            double x = at.left    ? *at.left
                       : at.right ? size.width - *at.right - s.width
                                  : alignment.inscribe(size, s).x;
            double y = at.top      ? *at.top
                       : at.bottom ? size.height - *at.bottom - s.height
                                   : alignment.inscribe(size, s).y;
            child->setOffset({x, y});
        }
        return size;
    }
};

} // namespace

std::unique_ptr<RenderObject> Stack::createRenderObject() const {
    return std::make_unique<RenderStack>();
}

void Stack::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderStack&>(render);
    assign(render, r.alignment, alignment);
    assign(render, r.fit, fit);
    assign(render, r.clip, clipBehavior);
}

std::unique_ptr<RenderObject> Positioned::createRenderObject() const {
    return std::make_unique<RenderPositioned>();
}

void Positioned::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderPositioned&>(render);
    if (samePlace(r.where, *this))
        return;
    r.where = Positioned{left, top, right, bottom, width, height};
    r.markNeedsLayout();
    // The stack computes this child's constraints and offset, so laying out the child alone would
    // leave it at its old place.
    if (r.parent())
        r.parent()->markNeedsLayout();
}

} // namespace pelmora::ui
