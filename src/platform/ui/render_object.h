// Render objects lay out and paint. Layout goes in plain steps: constraints go down, sizes come up,
// then each object paints itself and its children in its own coordinates. An object is laid out
// again only when it is marked or its constraints change, and painted again only where the window
// finds damage, so an idle interface paints nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input_events.h"

namespace pelmora::ui {

class Element;
class RenderObjectElementBase;
class Window;
class RenderObject;

struct HitTestEntry {
    std::weak_ptr<bool> alive;
    RenderObject* target = nullptr;
    Matrix toLocal; // window coordinates to the target's
};

class HitTestResult {
public:
    void add(RenderObject& target);
    const std::vector<HitTestEntry>& entries() const { return entries_; }
    // Run `test` with positions mapped through `childToParent`'s inverse.
    bool withTransform(const Matrix& childToParent, Offset position, const std::function<bool(Offset)>& test);
    Matrix current() const { return stack_.empty() ? Matrix{} : stack_.back(); }

private:
    std::vector<HitTestEntry> entries_;
    std::vector<Matrix> stack_;
};

enum class HitTestBehavior { DeferToChild, Opaque, Translucent };

class PaintContext {
public:
    PaintContext(Canvas& canvas, std::vector<Rect> damage) : canvas(canvas), damage_(std::move(damage)) {}
    Canvas& canvas;
    void paintChild(RenderObject& child);
    bool overlapsDamage(const Rect& windowRect) const;

private:
    std::vector<Rect> damage_;
};

class RenderObject {
public:
    RenderObject();
    virtual ~RenderObject();
    RenderObject(const RenderObject&) = delete;
    RenderObject& operator=(const RenderObject&) = delete;

    // Lays out under `constraints`; a clean object under the same constraints keeps its size.
    Size layout(const BoxConstraints& constraints);
    Size size() const { return size_; }
    const BoxConstraints& constraints() const { return constraints_; }
    Offset offset() const { return offset_; }
    // Where the parent puts this object, in the parent's coordinates.
    void setOffset(Offset offset);

    void markNeedsLayout();
    void markNeedsPaint();
    bool needsLayout() const { return needsLayout_; }

    virtual void paint(PaintContext& context);
    // Painted area in own coordinates; larger than the box for shadows.
    virtual Rect paintBounds() const { return Rect::fromOriginSize({}, size_); }
    // Where this object's children may paint, in own coordinates (nullopt: anywhere).
    virtual std::optional<Rect> clipForChildren() const { return std::nullopt; }
    // The map from a child's coordinates to this object's.
    virtual Matrix childTransform(const RenderObject& child) const;
    // Whether a child takes part in painting and hit testing (kept-alive rows do not).
    virtual bool isChildVisible(const RenderObject& /*child*/) const { return true; }

    virtual bool hitTest(HitTestResult& result, Offset position);
    virtual bool hitTestChildren(HitTestResult& result, Offset position);
    virtual bool hitTestSelf(Offset /*position*/) { return false; }
    virtual void handleEvent(const PointerEvent& /*event*/) {}
    // A wheel turn over this object; true when it took it (the deepest taker wins).
    virtual bool handleScroll(const PointerEvent& /*event*/) { return false; }

    virtual double minIntrinsicWidth(double height);
    virtual double maxIntrinsicWidth(double height);
    virtual double minIntrinsicHeight(double width);
    virtual double maxIntrinsicHeight(double width);

    const std::vector<RenderObject*>& children() const { return children_; }
    RenderObject* child() const { return children_.empty() ? nullptr : children_.front(); }
    RenderObject* parent() const { return parent_; }
    Element* element() const;
    Window* window() const { return window_; }
    // Map from own coordinates to the window's.
    Matrix globalTransform() const;
    Offset localToGlobal(Offset local) const { return globalTransform().apply(local); }
    std::optional<Offset> globalToLocal(Offset global) const;
    std::weak_ptr<bool> aliveToken() const { return alive_; }

    // Called by the layer.
    void attach(RenderObjectElementBase* element, Window* window);
    void setChildren(std::vector<RenderObject*> children);
    void detachChild(RenderObject* child);
    // Visits what needs repainting and adds its window rectangles, old and new, to `damage`.
    void collectDamage(const Matrix& toWindow, std::optional<Rect> clip, bool parentDirty,
                       std::vector<Rect>& damage);
    const Rect& windowBounds() const { return windowBounds_; }
    bool paintedLastFrame() const { return painted_; }

protected:
    virtual Size performLayout(const BoxConstraints& constraints);
    // Lays out the child, if any, under `c` and puts it at `at`; returns its size (zero without one).
    Size layoutChild(const BoxConstraints& c, Offset at = {});

private:
    friend class PaintContext;
    RenderObjectElementBase* element_ = nullptr;
    Window* window_ = nullptr;
    RenderObject* parent_ = nullptr;
    std::vector<RenderObject*> children_;
    Size size_;
    Offset offset_;
    BoxConstraints constraints_{-1, -1, -1, -1};
    bool needsLayout_ = true;
    bool needsPaint_ = true;
    bool subtreeNeedsPaint_ = true;
    bool painted_ = false;
    Rect windowBounds_;
    std::shared_ptr<bool> alive_;
};

// Paints a child at its offset: the common part of all render objects with one child.
class RenderProxy : public RenderObject {
protected:
    Size performLayout(const BoxConstraints& c) override { return child() ? layoutChild(c) : c.smallest(); }
};

} // namespace pelmora::ui
