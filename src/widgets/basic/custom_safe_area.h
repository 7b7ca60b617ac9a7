// The system's safe area, except that on Android the top inset never applies.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomSafeArea {
    ui::Key key;
    bool top = true;
    bool bottom = true;
    ui::Widget child;

    ui::Widget build(ui::BuildContext&) const;
};

} // namespace pelmora::widgets
