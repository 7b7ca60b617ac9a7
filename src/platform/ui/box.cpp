/*
 * Lays out a single child under rules that each widget here sets. A widget's createRenderObject()
 * makes a render object with default fields, and updateRenderObject() then passes the widget's
 * settings to it through assign(), so a fresh object does not carry them yet. In layout,
 * constraints go down to the child, its size comes back, and the box derives its own size from
 * that.
 */
#include "platform/ui/box.h"

#include "platform/ui/detail/render_util.h"

namespace pelmora::ui {

namespace {

// Serves both SizedBox and ConstrainedBox, which differ only in how they arrive at `additional`.
// For the intrinsic sizes a missing child counts as 0 before the limits apply.
class RenderConstrained : public RenderObject {
public:
    BoxConstraints additional;

    double minIntrinsicWidth(double h) override {
        return additional.constrainWidth(child() ? child()->minIntrinsicWidth(h) : 0);
    }
    double maxIntrinsicWidth(double h) override {
        return additional.constrainWidth(child() ? child()->maxIntrinsicWidth(h) : 0);
    }
    double minIntrinsicHeight(double w) override {
        return additional.constrainHeight(child() ? child()->minIntrinsicHeight(w) : 0);
    }
    double maxIntrinsicHeight(double w) override {
        return additional.constrainHeight(child() ? child()->maxIntrinsicHeight(w) : 0);
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        // The box's own limits have to be reconciled with the parent's before use:
        // SizedBox::expand asks for infinity as minimum and maximum alike.
        BoxConstraints inner = additional.enforce(c);
        if (child())
            return layoutChild(inner);
        return inner.constrain({});
    }
};

BoxConstraints sizedConstraints(std::optional<double> w, std::optional<double> h) {
    BoxConstraints c;
    // Equal minimum and maximum fix the axis: a width of 40 alone sets both widths to 40 and
    // leaves the heights at their defaults.
    if (w)
        c.minWidth = c.maxWidth = *w;
    if (h)
        c.minHeight = c.maxHeight = *h;
    return c;
}

class RenderPadding : public RenderObject {
public:
    EdgeInsets padding;
    double minIntrinsicWidth(double h) override {
        // The child is asked with the space left inside the padding, and the padding is added to
        // its answer. With 8 on each side and h = 100 the child sees 84; if it answers 50, the
        // result is 66.
        return padding.horizontal() + (child() ? child()->minIntrinsicWidth(h - padding.vertical()) : 0);
    }
    double maxIntrinsicWidth(double h) override {
        return padding.horizontal() + (child() ? child()->maxIntrinsicWidth(h - padding.vertical()) : 0);
    }
    double minIntrinsicHeight(double w) override {
        return padding.vertical() + (child() ? child()->minIntrinsicHeight(w - padding.horizontal()) : 0);
    }
    double maxIntrinsicHeight(double w) override {
        return padding.vertical() + (child() ? child()->maxIntrinsicHeight(w - padding.horizontal()) : 0);
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        if (!child())
            return c.constrain({padding.horizontal(), padding.vertical()});
        Size s = layoutChild(c.deflate(padding), {padding.left, padding.top});
        // Adds back what deflate() took away: a 100 by 20 child with 8 on each side makes 116 by
        // 36, as far as the parent allows.
        return c.constrain({s.width + padding.horizontal(), s.height + padding.vertical()});
    }
};

class RenderAlign : public RenderObject {
public:
    Alignment alignment;
    std::optional<double> widthFactor, heightFactor;

protected:
    Size performLayout(const BoxConstraints& c) override {
        // An axis wraps the child if it has a factor or no upper bound to fill; otherwise it asks
        // for infinity and constrain() cuts that to the maximum. A child 100 wide with a factor of
        // 1.5 asks for 150.
        bool shrinkW = widthFactor || !c.hasBoundedWidth();
        bool shrinkH = heightFactor || !c.hasBoundedHeight();
        if (!child())
            return c.constrain({shrinkW ? 0 : kInfinity, shrinkH ? 0 : kInfinity});
        Size cs = child()->layout(c.loosen());
        Size s = c.constrain({shrinkW ? cs.width * widthFactor.value_or(1) : kInfinity,
                              shrinkH ? cs.height * heightFactor.value_or(1) : kInfinity});
        // The offset depends on both sizes, so it can only be set once the child is laid out and
        // this box is measured.
        child()->setOffset(alignment.inscribe(s, cs));
        return s;
    }
};

class RenderAspectRatio : public RenderObject {
public:
    double ratio = 1;

protected:
    Size performLayout(const BoxConstraints& c) override {
        double r = ratio > 0 ? ratio : 1;
        // Starts from the largest width and then corrects it. With a ratio of 2 and at most 300 by
        // 100, the height of 150 is too much, so it becomes 100 and the width 200.
        double w = c.hasBoundedWidth() ? c.maxWidth : (c.hasBoundedHeight() ? c.maxHeight * r : c.minWidth);
        double h = w / r;
        if (h > c.maxHeight) {
            h = c.maxHeight;
            w = h * r;
        }
        if (w < c.minWidth) {
            w = c.minWidth;
            h = w / r;
        }
        if (h < c.minHeight) {
            h = c.minHeight;
            w = h * r;
        }
        // The limits win over the ratio. At a ratio of 2 in a tight 100 by 100, the steps above
        // reach 200 by 100 and this brings it back to 100 by 100.
        Size s = c.constrain({w, h});
        if (child())
            layoutChild(BoxConstraints::tight(s));
        return s;
    }
};

class RenderIntrinsicWidth : public RenderObject {
protected:
    Size performLayout(const BoxConstraints& c) override {
        if (!child())
            return c.smallest();
        BoxConstraints inner = c;
        // Tight constraints leave no width to choose, so the intrinsic query is spared. Otherwise
        // only the width is fixed, and the height keeps its range.
        if (!c.isTight()) {
            double w = child()->maxIntrinsicWidth(c.maxHeight);
            inner = c.tighten(c.constrainWidth(w), std::nullopt);
        }
        return layoutChild(inner);
    }
};

} // namespace

std::unique_ptr<RenderObject> SizedBox::createRenderObject() const {
    return std::make_unique<RenderConstrained>();
}
void SizedBox::updateRenderObject(RenderObject& render) const {
    // The cast relies on createRenderObject() above making exactly this type; change the two
    // together.
    auto& r = static_cast<RenderConstrained&>(render);
    assign(render, r.additional, sizedConstraints(width, height));
}

std::unique_ptr<RenderObject> ConstrainedBox::createRenderObject() const {
    return std::make_unique<RenderConstrained>();
}
void ConstrainedBox::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderConstrained&>(render).additional, constraints);
}

std::unique_ptr<RenderObject> Padding::createRenderObject() const {
    return std::make_unique<RenderPadding>();
}
void Padding::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderPadding&>(render).padding, padding);
}

std::unique_ptr<RenderObject> Align::createRenderObject() const {
    return std::make_unique<RenderAlign>();
}
void Align::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderAlign&>(render);
    assign(render, r.alignment, alignment);
    assign(render, r.widthFactor, widthFactor);
    assign(render, r.heightFactor, heightFactor);
}

std::unique_ptr<RenderObject> AspectRatio::createRenderObject() const {
    return std::make_unique<RenderAspectRatio>();
}
void AspectRatio::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderAspectRatio&>(render).ratio, aspectRatio);
}

std::unique_ptr<RenderObject> IntrinsicWidth::createRenderObject() const {
    return std::make_unique<RenderIntrinsicWidth>();
}

} // namespace pelmora::ui
