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

enum class ClipShape { Rect, RoundedRect, Oval };

class RenderClip : public RenderProxy {
public:
    ClipShape shape = ClipShape::Rect;
    BorderRadius radius;

    std::optional<Rect> clipForChildren() const override { return Rect::fromOriginSize({}, size()); }
    void paint(PaintContext& context) override {
        Rect r = Rect::fromOriginSize({}, size());
        context.canvas.save();
        switch (shape) {
        case ClipShape::Rect:
            context.canvas.clipRect(r);
            break;
        case ClipShape::RoundedRect:
            context.canvas.clipRoundedRect(r, radius);
            break;
        case ClipShape::Oval: {
            Path p;
            p.addOval(r);
            context.canvas.clipPath(p);
            break;
        }
        }
        RenderObject::paint(context);
        context.canvas.restore();
    }
    bool hitTest(HitTestResult& result, Offset position) override {
        if (shape == ClipShape::Oval) {
            Offset c{size().width / 2, size().height / 2};
            double dx = (position.x - c.x) / std::max(1e-9, c.x),
                   dy = (position.y - c.y) / std::max(1e-9, c.y);
            if (dx * dx + dy * dy > 1)
                return false;
        }
        return RenderObject::hitTest(result, position);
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
    bool absorb = false;
    bool hitTest(HitTestResult& result, Offset position) override {
        if (!ignoring)
            return RenderObject::hitTest(result, position);
        if (absorb && Rect::fromOriginSize({}, size()).contains(position)) {
            result.add(*this);
            return true;
        }
        return false;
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

Widget Transform::translateFraction(Offset fraction, Widget child, bool transformHitTests) {
    return FractionalTranslation{fraction, transformHitTests, std::move(child)};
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

std::unique_ptr<RenderObject> ClipRect::createRenderObject() const {
    return std::make_unique<RenderClip>();
}

std::unique_ptr<RenderObject> ClipRRect::createRenderObject() const {
    auto r = std::make_unique<RenderClip>();
    r->shape = ClipShape::RoundedRect;
    return r;
}
void ClipRRect::updateRenderObject(RenderObject& render) const {
    assign(render, static_cast<RenderClip&>(render).radius, borderRadius, false);
}

std::unique_ptr<RenderObject> ClipOval::createRenderObject() const {
    auto r = std::make_unique<RenderClip>();
    r->shape = ClipShape::Oval;
    return r;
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

Widget Visibility::build(BuildContext&) const {
    if (maintainState)
        return Offstage{.offstage = !visible, .child = child};
    if (visible)
        return child;
    return replacement ? replacement : Widget(SizedBox{.width = 0.0, .height = 0.0});
}

std::unique_ptr<RenderObject> IgnorePointer::createRenderObject() const {
    return std::make_unique<RenderIgnore>();
}
void IgnorePointer::updateRenderObject(RenderObject& render) const {
    static_cast<RenderIgnore&>(render).ignoring = ignoring;
}

std::unique_ptr<RenderObject> AbsorbPointer::createRenderObject() const {
    auto r = std::make_unique<RenderIgnore>();
    r->absorb = true;
    return r;
}
void AbsorbPointer::updateRenderObject(RenderObject& render) const {
    static_cast<RenderIgnore&>(render).ignoring = absorbing;
}

} // namespace pelmora::ui
