/*
 * Builds an alert as a list of rows, a title, a message box and the actions, and hands them to the
 * shared dialog frame. The message scrolls inside a box of fixed height, so build first has
 * messageHeight measure the text. Measuring and drawing both take their style from messageStyle,
 * and a different style in one of them would make the box too high or too low.
 */
#include "widgets/dialogs/custom_alert_dialog.h"

#include "platform/ui/box.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_scrollbar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/text_utils.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {

const ui::TextStyle& CustomAlertDialog::messageStyle() {
    return theme::CTextStyle::PLargeBody;
}

double CustomAlertDialog::messageHeight(const std::string& message, double screenWidth, double insets) {
    const double width = screenWidth - insets - 80 - 32;
    const double h7 = TextUtils::CalculateTextHeight(message, messageStyle(), width, 7);
    const double hAll = TextUtils::CalculateTextHeight(message, messageStyle(), width);
    // Past seven lines the box shows seven and scrolls.
    return h7 < hAll ? h7 + 16 : h7 + 48;
}

ui::Widget CustomAlertDialog::build(ui::BuildContext& context) const {
    const ui::MediaQueryData& media = ui::MediaQuery::of(context);
    std::vector<ui::Widget> rows{
        dialog_parts::titleRow(title, theme::CTextStyle::PLargeMedium, 24, message.has_value())};
    // An empty message gets no box, which would show as a blank gap.
    if (message && !message->empty())
        rows.emplace_back(ui::SizedBox{
            .height = messageHeight(*message, media.size.width, media.viewInsets.horizontal()),
            .child = CustomScrollbar{.child = ui::SingleChildScrollView{
                                         .padding = ui::EdgeInsets::all(24),
                                         .child = ui::Text{.data = *message, .style = messageStyle()}}}});
    if (actions)
        for (auto& row : dialog_parts::actionRows(*actions, 48))
            rows.push_back(row);
    // The 80 is also taken off in messageHeight, so the two have to change together.
    return dialog_parts::frame(std::move(rows), media.size.width - 80, theme::CColors::White, header);
}

} // namespace pelmora::widgets
