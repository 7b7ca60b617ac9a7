/*
 * Turns pointer events into widget callbacks. Both render objects share one hit test, which
 * decides whether they receive events at all. RenderListener passes each phase straight to its
 * callback, while RenderGestureDetector hands the pointer to its recognisers on Down and ignores
 * the other phases. Updating a widget replaces the callbacks on the existing render object.
 */
#include "platform/ui/gesture_detector.h"

#include <utility>

#include "platform/ui/render_object.h"

namespace pelmora::ui {

namespace {

class RenderPointerListener : public RenderProxy {
public:
    HitTestBehavior behavior = HitTestBehavior::DeferToChild;

    bool hitTest(HitTestResult& result, Offset position) override {
        // A point outside this box is refused before the children are asked, so a child that
        // reaches beyond it cannot be hit there.
        if (!Rect::fromOriginSize({}, size()).contains(position))
            return false;
        bool hitChild = hitTestChildren(result, position);
        // DeferToChild joins only when a child was hit; the other two always join. With no child
        // hit, Opaque then returns true and Translucent false, although both are in the result.
        if (hitChild || behavior != HitTestBehavior::DeferToChild)
            result.add(*this);
        // A translucent listener lets what lies below be hit too.
        return behavior == HitTestBehavior::Translucent ? hitChild
                                                        : hitChild || behavior == HitTestBehavior::Opaque;
    }
};

class RenderListener : public RenderPointerListener {
public:
    Listener callbacks;
    void handleEvent(const PointerEvent& e) override {
        const PointerCallback* c = nullptr;
        switch (e.phase) {
        case PointerPhase::Down:
            c = &callbacks.onPointerDown;
            break;
        case PointerPhase::Move:
            c = &callbacks.onPointerMove;
            break;
        case PointerPhase::Up:
            c = &callbacks.onPointerUp;
            break;
        case PointerPhase::Cancel:
            c = &callbacks.onPointerCancel;
            break;
        default:
            break;
        }
        // c stays null for phases without a callback, and *c is false for one that was not set;
        // both must be tested before the call.
        if (c && *c)
            (*c)(e);
    }
    // Returns true only when there is a callback to take the signal.
    bool handleScroll(const PointerEvent& e) override {
        if (!callbacks.onPointerSignal)
            return false;
        callbacks.onPointerSignal(e);
        return true;
    }
};

class RenderGestureDetector : public RenderPointerListener {
public:
    // Each recogniser exists only while a callback that needs it is set, and is null otherwise.
    std::unique_ptr<TapGestureRecognizer> tap;
    std::unique_ptr<LongPressGestureRecognizer> longPress;
    std::unique_ptr<DragGestureRecognizer> horizontal, vertical, pan;

    void configure(const GestureDetector& g) {
        behavior = g.behavior;
        if (g.onTap || g.onTapDown || g.onTapUp || g.onTapCancel) {
            // An existing recogniser is kept and only its callbacks change, so an update in the
            // middle of a gesture does not throw away its state.
            if (!tap)
                tap = std::make_unique<TapGestureRecognizer>();
            tap->onTap = g.onTap;
            tap->onTapDown = g.onTapDown;
            tap->onTapUp = g.onTapUp;
            tap->onTapCancel = g.onTapCancel;
        } else {
            tap.reset();
        }
        if (g.onLongPress) {
            if (!longPress)
                longPress = std::make_unique<LongPressGestureRecognizer>();
            // The lambda owns a copy, because g is only a reference and the press may be
            // recognised long after this call.
            auto cb = g.onLongPress;
            longPress->onLongPress = [cb](const TapDetails&) { cb(); };
        } else {
            longPress.reset();
        }
        auto drag = [](std::unique_ptr<DragGestureRecognizer>& r, DragAxis axis, auto start, auto update,
                       auto end, Callback cancel) {
            // A cancel callback alone creates no drag recogniser, whereas onTapCancel alone does
            // create a tap recogniser.
            if (start || update || end) {
                if (!r)
                    r = std::make_unique<DragGestureRecognizer>(axis);
                r->onStart = start;
                r->onUpdate = update;
                r->onEnd = end;
                r->onCancel = std::move(cancel);
            } else {
                r.reset();
            }
        };
        drag(horizontal, DragAxis::Horizontal, g.onHorizontalDragStart, g.onHorizontalDragUpdate,
             g.onHorizontalDragEnd, g.onHorizontalDragCancel);
        drag(vertical, DragAxis::Vertical, g.onVerticalDragStart, g.onVerticalDragUpdate, g.onVerticalDragEnd,
             g.onVerticalDragCancel);
        // Pan has no cancel callback to pass on, so an empty one is set.
        drag(pan, DragAxis::Free, g.onPanStart, g.onPanUpdate, g.onPanEnd, Callback{});
    }

    void handleEvent(const PointerEvent& e) override {
        if (e.phase != PointerPhase::Down)
            return;
        // Every recogniser present gets the same pointer, so a tap and a drag can both follow it
        // from the start.
        for (GestureRecognizer* r : std::initializer_list<GestureRecognizer*>{
                 tap.get(), longPress.get(), horizontal.get(), vertical.get(), pan.get()})
            if (r)
                r->addPointer(e);
    }
};

} // namespace

std::unique_ptr<RenderObject> Listener::createRenderObject() const {
    return std::make_unique<RenderListener>();
}

void Listener::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderListener&>(render);
    // Built from the callbacks and the behavior alone rather than as a copy of the whole widget.
    r.callbacks =
        Listener{onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onPointerSignal, behavior};
    // The hit test reads the base class field, not the one inside callbacks, so it must be set as
    // well.
    r.behavior = behavior;
}

std::unique_ptr<RenderObject> GestureDetector::createRenderObject() const {
    return std::make_unique<RenderGestureDetector>();
}

void GestureDetector::updateRenderObject(RenderObject& render) const {
    static_cast<RenderGestureDetector&>(render).configure(*this);
}

} // namespace pelmora::ui
