/*
 * Shows the calling codes as a scrolling list and reports the one tapped. Opening the page asks
 * for the codes through an action, while the rows are built from the view model, so they follow
 * whatever the store holds. A tap selects the entry and then closes the page.
 */
#include "screens/login/phone_code_screen.h"

#include <fmt/format.h>

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "screens/login/account_page_parts.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {

// Pairs with leaveSecondaryPage in dispose; the two calls must stay balanced.
void PhoneCodeScreen::State::initState() {
    enterSecondaryPage();
    LoadPhonecodes();
}

void PhoneCodeScreen::State::dispose() {
    leaveSecondaryPage();
}

// Runs once for each opening of the page. The result of the call is not used here, and without the
// callback the page shows the codes the view model already has.
void PhoneCodeScreen::State::LoadPhonecodes() {
    if (const auto& load = widget().actionModel.loadPhoneCodes)
        load();
}

// Selects before popping, so the choice is dispatched while the page is still open. Either
// callback may be absent: without selectPhoneCode a tap just closes the page.
void PhoneCodeScreen::State::choose(const core::Ref<core::PhoneCode>& entry) {
    // A copy: a dispatch may rebuild the page with new callbacks.
    const core::PhoneCodeActionModel actions = widget().actionModel;
    if (actions.selectPhoneCode)
        actions.selectPhoneCode(entry);
    if (actions.mainRouterPop)
        actions.mainRouterPop();
}

// The black container lies outside the safe area, so it also fills the strips the safe area leaves
// free. Expanded gives the list the height left after the bar and the gap of 20; a list placed
// straight in the column would have no bounded height.
ui::Widget PhoneCodeScreen::State::build(ui::BuildContext& context) {
    return ui::Container{
        .color = theme::CColors::Black,
        .child =
            widgets::CustomSafeArea{
                .top = true,
                .bottom = true,
                .child =
                    ui::Container{
                        .color = theme::CColors::Transparent,
                        .child = ui::Column{.mainAxisSize = ui::MainAxisSize::Max,
                                            .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                                            .children = {buildNavigationBar(), ui::SizedBox{.height = 20},
                                                         ui::Expanded{.child = buildContent(context)}}},
                    },
            },
    };
}

// Passes no left widget, so the bar's own arrow appears and runs mainRouterPop.
ui::Widget PhoneCodeScreen::State::buildNavigationBar() {
    return AccountBar{.title = "选择区号", .onBack = widget().actionModel.mainRouterPop};
}

// Drops null entries, which buildListView relies on because it dereferences the entry unchecked.
// The view model's order is kept, and an empty list gives an empty page under the bar.
ui::Widget PhoneCodeScreen::State::buildContent(ui::BuildContext& context) {
    std::vector<ui::Widget> rows;
    for (const auto& entry : widget().viewModel.phoneCodes)
        if (entry)
            rows.push_back(buildListView(context, entry));
    return ui::ListView{.children = std::move(rows)};
}

// Each row is 50 high plus a divider of 1, so ten take 510. The tap captures the entry by value,
// so it still selects the right one if the view model's list is replaced. A missing country
// becomes an empty text instead of being left out: with two children, SpaceBetween holds the code
// at the right edge. The code is shown bare, as 86, without the plus sign the login page adds.
ui::Widget PhoneCodeScreen::State::buildListView(ui::BuildContext& context,
                                                 const core::Ref<core::PhoneCode>& entry) {
    const ui::TextStyle style = theme::CTextStyle::CaptionWhite;
    return ui::Container{
        .width = ui::MediaQuery::of(context).size.width,
        .child =
            ui::Column{
                .mainAxisSize = ui::MainAxisSize::Min,
                .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                .children = {widgets::CustomButton{
                                 .onPressed = guard([this, entry] { choose(entry); }),
                                 .height = 50,
                                 .child =
                                     ui::Container{
                                         .padding = ui::EdgeInsets::only(20, 0, 20, 0),
                                         .height = 50,
                                         .child =
                                             ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
                                                     .children = {ui::Text{
                                                                      .data = entry->country.value_or(""),
                                                                      .style = style},
                                                                  ui::Text{
                                                                      .data = fmt::format("{}", entry->code),
                                                                      .style = style}}},
                                     },
                             },
                             ui::Divider{.height = 1, .indent = 0, .color = theme::CColors::H5White}},
            },
    };
}

} // namespace pelmora::screens
