// A line `height` high in `color`, as wide as its parent allows.
#pragma once

#include "platform/ui/decoration.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

struct CustomDivider {
    ui::Key key;
    ui::Color color = theme::CColors::Separator;
    double height = 16;

    ui::Widget build(ui::BuildContext&) const { return ui::Container{.color = color, .height = height}; }
};

} // namespace pelmora::widgets
