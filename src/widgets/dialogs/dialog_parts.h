// What the alert and the widget dialog share: their title row and their action row.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/text_style.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets::dialog_parts {

ui::Widget titleRow(const std::string& title, const ui::TextStyle& style, double top, bool bodySet);
// The divider, then the actions side by side in equal cells with a 1 wide separator between them.
std::vector<ui::Widget> actionRows(const std::vector<ui::Widget>& actions, double height);
// The column, as wide as its widest row in steps of `stepWidth`, in a dialog frame of radius 8.
ui::Widget frame(std::vector<ui::Widget> rows, double stepWidth, ui::Color background, ui::Widget header);

} // namespace pelmora::widgets::dialog_parts
