// The frame of every dialog: kept 24 from the top and bottom and 40 from the sides (plus what the
// keyboard covers), at least 280 wide, centred, with an optional header above a rounded body.
#pragma once

#include <optional>

#include "platform/ui/animation.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomDialog {
    std::optional<ui::Color> backgroundColor;
    Duration insetAnimationDuration = std::chrono::milliseconds(100);
    ui::Curve insetAnimationCurve = ui::Curves::decelerate;
    double radius = 0;
    ui::Widget child;
    ui::Widget header;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
