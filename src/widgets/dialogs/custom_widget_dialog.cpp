/*
 * Collects the title, the scrolling content and the actions into one list of rows and hands it to
 * the shared dialog frame.
 */
#include "widgets/dialogs/custom_widget_dialog.h"

#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "widgets/basic/custom_scrollbar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {

ui::Widget CustomWidgetDialog::build(ui::BuildContext& context) const {
    const ui::MediaQueryData& media = ui::MediaQuery::of(context);
    std::vector<ui::Widget> rows{
        dialog_parts::titleRow(title, theme::CTextStyle::PLargeWhite, 10, bool(content))};
    if (content)
        rows.emplace_back(CustomScrollbar{.child = ui::SingleChildScrollView{.child = content}});
    // A list that is set but empty still adds the divider and a blank row 45 high; only an unset
    // one adds nothing.
    if (actions)
        for (auto& row : dialog_parts::actionRows(*actions, 45))
            rows.push_back(row);
    return dialog_parts::frame(std::move(rows), media.size.width - 60, theme::CColors::BgBlackColor, {});
}

} // namespace pelmora::widgets
