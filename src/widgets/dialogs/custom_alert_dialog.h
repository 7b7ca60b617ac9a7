// The standard alert: a title, a message that scrolls past seven lines, and a row of actions
// under a divider, on a white frame with corners of 8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/text_style.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CustomAlertDialog {
    std::string title;
    std::optional<std::string> message;
    std::optional<std::vector<ui::Widget>> actions;
    ui::Widget header;
    ui::Key key;

    static const ui::TextStyle& messageStyle();
    // The height of the message box at the screen width `screenWidth` with side insets `insets`.
    static double messageHeight(const std::string& message, double screenWidth, double insets);

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
