// Small helpers that the layer's render objects share.
#pragma once

#include "platform/ui/render_object.h"

namespace pelmora::ui {

// Sets a field of a render object and marks it for layout (or paint) when the value changed.
template <class T>
void assign(RenderObject& render, T& field, const T& value, bool layout = true) {
    if (field == value)
        return;
    field = value;
    if (layout)
        render.markNeedsLayout();
    else
        render.markNeedsPaint();
}

} // namespace pelmora::ui
