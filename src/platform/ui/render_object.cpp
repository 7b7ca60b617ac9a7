#include "platform/ui/render_object.h"

#include <algorithm>

#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

void HitTestResult::add(RenderObject& target) {
    entries_.push_back({target.aliveToken(), &target, current()});
}

bool HitTestResult::withTransform(const Matrix& childToParent, Offset position,
                                  const std::function<bool(Offset)>& test) {
    auto inverse = childToParent.inverted();
    if (!inverse)
        return false;
    stack_.push_back(*inverse * current());
    bool hit = test(inverse->apply(position));
    stack_.pop_back();
    return hit;
}

bool PaintContext::overlapsDamage(const Rect& windowRect) const {
    for (auto& d : damage_)
        if (d.overlaps(windowRect))
            return true;
    return false;
}

void PaintContext::paintChild(RenderObject& child) {
    if (!child.painted_ || !overlapsDamage(child.windowBounds_))
        return;
    RenderObject* parent = child.parent_;
    canvas.save();
    canvas.transform(parent ? parent->childTransform(child) : Matrix::translation(child.offset()));
    child.paint(*this);
    canvas.restore();
}

RenderObject::RenderObject() : alive_(std::make_shared<bool>(true)) {}

RenderObject::~RenderObject() {
    *alive_ = false;
    for (auto* c : children_)
        if (c->parent_ == this)
            c->parent_ = nullptr;
    if (parent_)
        std::erase(parent_->children_, this);
    if (window_ && painted_)
        window_->addDamage(windowBounds_);
}

void RenderObject::attach(RenderObjectElementBase* element, Window* window) {
    element_ = element;
    window_ = window;
}

Element* RenderObject::element() const {
    return element_;
}

void RenderObject::setChildren(std::vector<RenderObject*> children) {
    for (auto* c : children_)
        if (c->parent_ == this && std::find(children.begin(), children.end(), c) == children.end())
            c->parent_ = nullptr;
    children_ = std::move(children);
    for (auto* c : children_) {
        c->parent_ = this;
        // A child that moved in from elsewhere paints afresh.
        c->markNeedsPaint();
    }
}

void RenderObject::detachChild(RenderObject* child) {
    std::erase(children_, child);
    if (child && child->parent_ == this)
        child->parent_ = nullptr;
    markNeedsLayout();
}

void RenderObject::setOffset(Offset offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    markNeedsPaint();
}

void RenderObject::markNeedsLayout() {
    for (RenderObject* r = this; r && !r->needsLayout_; r = r->parent_)
        r->needsLayout_ = true;
    markNeedsPaint();
}

void RenderObject::markNeedsPaint() {
    needsPaint_ = true;
    for (RenderObject* r = this; r && !r->subtreeNeedsPaint_; r = r->parent_)
        r->subtreeNeedsPaint_ = true;
    if (window_)
        window_->scheduleFrame();
}

Size RenderObject::layout(const BoxConstraints& constraints) {
    if (!needsLayout_ && constraints == constraints_)
        return size_;
    constraints_ = constraints;
    needsLayout_ = true; // children that mark themselves during this layout stop here
    Size before = size_;
    size_ = constraints.constrain(performLayout(constraints));
    needsLayout_ = false;
    if (size_ != before)
        markNeedsPaint();
    return size_;
}

Size RenderObject::performLayout(const BoxConstraints& c) {
    return layoutChild(c);
}

Size RenderObject::layoutChild(const BoxConstraints& c, Offset at) {
    RenderObject* only = child();
    if (!only)
        return c.smallest();
    Size s = only->layout(c);
    only->setOffset(at);
    return s;
}

Matrix RenderObject::childTransform(const RenderObject& child) const {
    return Matrix::translation(child.offset());
}

void RenderObject::paint(PaintContext& context) {
    for (auto* c : children_)
        if (isChildVisible(*c))
            context.paintChild(*c);
}

bool RenderObject::hitTest(HitTestResult& result, Offset position) {
    if (!Rect::fromOriginSize({}, size_).contains(position))
        return false;
    if (hitTestChildren(result, position) || hitTestSelf(position)) {
        result.add(*this);
        return true;
    }
    return false;
}

bool RenderObject::hitTestChildren(HitTestResult& result, Offset position) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        RenderObject* c = *it;
        if (!isChildVisible(*c))
            continue;
        if (result.withTransform(childTransform(*c), position,
                                 [&](Offset local) { return c->hitTest(result, local); }))
            return true;
    }
    return false;
}

double RenderObject::minIntrinsicWidth(double height) {
    return child() ? child()->minIntrinsicWidth(height) : 0;
}
double RenderObject::maxIntrinsicWidth(double height) {
    return child() ? child()->maxIntrinsicWidth(height) : 0;
}
double RenderObject::minIntrinsicHeight(double width) {
    return child() ? child()->minIntrinsicHeight(width) : 0;
}
double RenderObject::maxIntrinsicHeight(double width) {
    return child() ? child()->maxIntrinsicHeight(width) : 0;
}

Matrix RenderObject::globalTransform() const {
    Matrix m;
    const RenderObject* r = this;
    while (r->parent_) {
        m = r->parent_->childTransform(*r) * m;
        r = r->parent_;
    }
    return m;
}

std::optional<Offset> RenderObject::globalToLocal(Offset global) const {
    auto inverse = globalTransform().inverted();
    if (!inverse)
        return std::nullopt;
    return inverse->apply(global);
}

void RenderObject::collectDamage(const Matrix& toWindow, std::optional<Rect> clip, bool parentDirty,
                                 std::vector<Rect>& damage) {
    bool dirty = parentDirty || needsPaint_;
    if (!dirty && !subtreeNeedsPaint_)
        return;
    if (dirty) {
        Rect bounds = toWindow.mapRect(paintBounds());
        if (clip)
            bounds = bounds.intersect(*clip);
        if (painted_ && !windowBounds_.isEmpty())
            damage.push_back(windowBounds_);
        windowBounds_ = bounds.isEmpty() ? Rect{} : bounds;
        painted_ = true;
        if (!windowBounds_.isEmpty())
            damage.push_back(windowBounds_);
    }
    std::optional<Rect> childClip = clip;
    if (auto own = clipForChildren()) {
        Rect c = toWindow.mapRect(*own);
        childClip = clip ? clip->intersect(c) : c;
    }
    for (auto* c : children_) {
        if (!isChildVisible(*c)) {
            if (c->painted_) {
                if (!c->windowBounds_.isEmpty())
                    damage.push_back(c->windowBounds_);
                c->painted_ = false;
            }
            continue;
        }
        c->collectDamage(toWindow * childTransform(*c), childClip, dirty, damage);
    }
    needsPaint_ = false;
    subtreeNeedsPaint_ = false;
}

} // namespace pelmora::ui
