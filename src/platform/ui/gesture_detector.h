// Touch handling widgets. Listener reports raw pointer events over its child; GestureDetector
// turns them into taps, long presses and drags, settled against the other recognisers that want
// the same pointer (a list's drag, a button's tap).
#pragma once

#include <functional>

#include "platform/ui/gestures.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

using Callback = std::function<void()>;
using PointerCallback = std::function<void(const PointerEvent&)>;

struct Listener {
    PointerCallback onPointerDown;
    PointerCallback onPointerMove;
    PointerCallback onPointerUp;
    PointerCallback onPointerCancel;
    PointerCallback onPointerSignal; // the wheel
    HitTestBehavior behavior = HitTestBehavior::DeferToChild;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct GestureDetector {
    Callback onTap;
    std::function<void(const TapDetails&)> onTapDown;
    std::function<void(const TapDetails&)> onTapUp;
    Callback onTapCancel;
    Callback onLongPress;
    std::function<void(const DragStartDetails&)> onHorizontalDragStart;
    std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate;
    std::function<void(const DragEndDetails&)> onHorizontalDragEnd;
    Callback onHorizontalDragCancel;
    std::function<void(const DragStartDetails&)> onVerticalDragStart;
    std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate;
    std::function<void(const DragEndDetails&)> onVerticalDragEnd;
    Callback onVerticalDragCancel;
    std::function<void(const DragStartDetails&)> onPanStart;
    std::function<void(const DragUpdateDetails&)> onPanUpdate;
    std::function<void(const DragEndDetails&)> onPanEnd;
    HitTestBehavior behavior = HitTestBehavior::DeferToChild;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

} // namespace pelmora::ui
