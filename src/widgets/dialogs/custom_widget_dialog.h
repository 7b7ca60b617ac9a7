// A dialog around any content: a white title on a black frame, the content scrolling below it and
// a row of actions under a divider.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomWidgetDialog {
    std::string title;
    ui::Widget content;
    std::optional<std::vector<ui::Widget>> actions;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
