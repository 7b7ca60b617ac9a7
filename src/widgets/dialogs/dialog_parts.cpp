/*
 * Builds the pieces that dialogs assemble: a title row, a block of actions and the frame around
 * them. The callers put the rows from the first two, along with their own content, into one vector
 * and pass it to frame, which stretches them to a common width.
 */
#include "widgets/dialogs/dialog_parts.h"

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_divider.h"
#include "widgets/dialogs/custom_dialog.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets::dialog_parts {

ui::Widget titleRow(const std::string& title, const ui::TextStyle& style, double top, bool bodySet) {
    if (title.empty())
        return ui::Container{.color = theme::CColors::White, .height = 1};
    // The gap under the title is 8 when a body follows and 24 when it does not.
    return ui::Container{
        .alignment = ui::Alignment::center(),
        .padding = ui::EdgeInsets::only(16, top, 16, bodySet ? 8 : 24),
        .child = ui::Text{.data = title, .style = style, .textAlign = ui::TextAlign::Center},
    };
}

std::vector<ui::Widget> actionRows(const std::vector<ui::Widget>& actions, double height) {
    std::vector<ui::Widget> cells;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Expanded shares the width equally among the actions, and the expanding stack makes each
        // fill its cell and clips what sticks out.
        cells.emplace_back(ui::Expanded{.child = ui::Stack{.fit = ui::StackFit::Expand,
                                                           .clipBehavior = ui::Clip::HardEdge,
                                                           .children = {actions[i]}}});
        // A separator follows each action whose first place in the list is not the last one.
        std::size_t first = i;
        // Looks for an earlier place of the same widget. With actions A, B, C the first places are
        // 0, 1, 2, so separators follow A and B. With A, B, A the last one is found at 0, which is
        // not 2, so a separator follows it as well.
        for (std::size_t j = 0; j < i; ++j)
            if (actions[j].sameAs(actions[i])) {
                first = j;
                break;
            }
        if (first != actions.size() - 1)
            cells.emplace_back(
                ui::Container{.color = theme::CColors::Separator, .width = 1, .height = height});
    }
    return {CustomDivider{.height = 1},
            ui::SizedBox{
                .height = height,
                .child = ui::Row{.crossAxisAlignment = ui::CrossAxisAlignment::Center, .children = cells}}};
}

ui::Widget frame(std::vector<ui::Widget> rows, double stepWidth, ui::Color background, ui::Widget header) {
    // The width is kept from going negative: a caller that takes 60 off a window 50 wide passes
    // -10 and gets 0.
    return CustomDialog{
        .backgroundColor = background,
        .radius = 8,
        .child = ui::SizedBox{.width = std::max(0.0, stepWidth),
                              .child = ui::Column{.mainAxisSize = ui::MainAxisSize::Min,
                                                  .crossAxisAlignment = ui::CrossAxisAlignment::Stretch,
                                                  .children = std::move(rows)}},
        .header = std::move(header),
    };
}

} // namespace pelmora::widgets::dialog_parts
