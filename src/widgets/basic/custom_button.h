// A tappable padded box. A disabled button ignores taps and keeps its look.
#pragma once

#include <optional>

#include "platform/ui/decoration.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

// The tap detector wraps the whole container, and enable affects nothing but the callback: a
// caller who wants a disabled button to look different has to change the child or the decoration.
struct CustomButton {
    ui::Callback onPressed;
    // Added around the child: with the default, a child 24 wide gives a box 40 wide when no width
    // is set.
    ui::EdgeInsets padding = ui::EdgeInsets::all(8);
    std::optional<double> width;
    std::optional<double> height;
    bool enable = true;
    ui::BoxDecoration decoration;
    std::optional<ui::Alignment> alignment;
    ui::Widget child;
    ui::Key key;

    ui::Widget build(ui::BuildContext&) const {
        return ui::GestureDetector{
            .onTap = enable ? onPressed : ui::Callback{},
            .child = ui::Container{.alignment = alignment,
                                   .padding = padding,
                                   .decoration = decoration,
                                   .width = width,
                                   .height = height,
                                   .child = child},
        };
    }
};

} // namespace pelmora::widgets
