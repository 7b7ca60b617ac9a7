#include "platform/ui/effects.h"

#include <numbers>

#include "platform/ui/box.h"
#include "platform/ui/detail/render_util.h"

namespace pelmora::ui {

namespace {

class RenderOpacity : public RenderProxy {
public:
    double opacity = 1;
    void paint(PaintContext& context) override {
        if (opacity <= 0)
            return;
        if (opacity >= 1) {
            RenderObject::paint(context);
            return;
        }
        context.canvas.saveLayer(opacity);
        RenderObject::paint(context);
        context.canvas.restore();
    }
    bool hitTest(HitTestResult& result, Offset position) override {
        return opacity > 0 && RenderObject::hitTest(result, position);
    }
};

class RenderTransform : public RenderProxy {
public:
    Matrix transform;
    std::optional<Alignment> alignment;
    bool transformHitTests = true;
    std::optional<Offset> fraction; // a move by a fraction of the size instead

    Matrix effective() const {
        if (fraction)
            return Matrix::translation({fraction->x * size().width, fraction->y * size().height});
        if (!alignment)
            return transform;
        Offset origin = alignment->withinRect(Rect::fromOriginSize({}, size()));
        return Matrix::translation(origin) * transform * Matrix::translation(-origin);
    }
    Matrix childTransform(const RenderObject& child) const override {
        return effective() * Matrix::translation(child.offset());
    }
    bool hitTestChildren(HitTestResult& result, Offset position) override {
        RenderObject* c = child();
        if (!c)
            return false;
        Matrix m = transformHitTests ? childTransform(*c) : Matrix::translation(c->offset());
        return result.withTransform(m, position, [&](Offset local) { return c->hitTest(result, local); });
    }
    bool hitTest(HitTestResult& result, Offset position) override {
        // The transformed child may lie outside the untransformed box.
        if (hitTestChildren(result, position)) {
            result.add(*this);
            return true;
        }
        return false;
    }
    Rect paintBounds() const override { return effective().mapRect(Rect::fromOriginSize({}, size())); }
};

// Clips the child to its box with rounded corners.
class RenderClip : public RenderProxy {
public:
    BorderRadius radius;

    std::optional<Rect> clipForChildren() const override { return Rect::fromOriginSize({}, size()); }
    void paint(PaintContext& context) override {
        context.canvas.save();
        context.canvas.clipRoundedRect(Rect::fromOriginSize({}, size()), radius);
        RenderObject::paint(context);
        context.canvas.restore();
    }
};

class RenderOffstage : public RenderProxy {
public:
    bool offstage = true;
    bool isChildVisible(const RenderObject&) const override { return !offstage; }
    bool hitTest(HitTestResult& result, Offset position) override {
        return !offstage && RenderObject::hitTest(result, position);
    }
    double minIntrinsicWidth(double h) override { return offstage ? 0 : RenderObject::minIntrinsicWidth(h); }
    double maxIntrinsicWidth(double h) override { return offstage ? 0 : RenderObject::maxIntrinsicWidth(h); }
    double minIntrinsicHeight(double w) override {
        return offstage ? 0 : RenderObject::minIntrinsicHeight(w);
    }
    double maxIntrinsicHeight(double w) override {
        return offstage ? 0 : RenderObject::maxIntrinsicHeight(w);
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        Size s = child() ? layoutChild(c) : c.smallest();
        return offstage ? c.smallest() : s;
    }
};

class RenderIgnore : public RenderProxy {
public:
    bool ignoring = true;
    bool hitTest(HitTestResult& result, Offset position) override {
        return !ignoring && RenderObject::hitTest(result, position);
    }
};

} // namespace

std::unique_ptr<RenderObject> Opacity::createRenderObject() const {
    return std::make_unique<RenderOpacity>();
}
void Opacity::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderOpacity&>(render).opacity, std::clamp(opacity, 0.0, 1.0), false);
}

std::unique_ptr<RenderObject> Transform::createRenderObject() const {
    return std::make_unique<RenderTransform>();
}
void Transform::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderTransform&>(render);
    assign(render, r.transform, transform, false);
    assign(render, r.alignment, alignment, false);
    assign(render, r.transformHitTests, transformHitTests, false);
}

std::unique_ptr<RenderObject> FractionalTranslation::createRenderObject() const {
    auto r = std::make_unique<RenderTransform>();
    r->fraction = translation;
    return r;
}
void FractionalTranslation::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderTransform&>(render);
    assign(render, r.fraction, std::optional<Offset>(translation), false);
    assign(render, r.transformHitTests, transformHitTests, false);
}

std::unique_ptr<RenderObject> ClipRRect::createRenderObject() const {
    return std::make_unique<RenderClip>();
}
void ClipRRect::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderClip&>(render).radius, borderRadius, false);
}

std::unique_ptr<RenderObject> Offstage::createRenderObject() const {
    return std::make_unique<RenderOffstage>();
}
void Offstage::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderOffstage&>(render);
    if (r.offstage != offstage) {
        r.offstage = offstage;
        r.markNeedsLayout();
        if (r.parent())
            r.parent()->markNeedsLayout();
    }
}

std::unique_ptr<RenderObject> IgnorePointer::createRenderObject() const {
    return std::make_unique<RenderIgnore>();
}
void IgnorePointer::updateRenderObject(RenderObject& render) const {
    static_cast<RenderIgnore&>(render).ignoring = ignoring;
}

} // namespace pelmora::ui
