/*
 * Composes the common look of the secondary pages out of small stateless pieces. The frame stacks
 * the app bar, then a fixed logo header, then whatever widgets the page hands in. Groups, entries,
 * dividers and gaps are meant to be nested inside that content and know nothing of each other, so
 * their paddings and heights simply add up. Nothing here touches the store or the scene; taps
 * leave through the callbacks the page supplies.
 */
#include "screens/setting/secondary_page_parts.h"

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/image/cover_image.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

// The header is the same on every page that uses the frame, so a change here shows on all of them.
// The minimum main-axis size keeps the column as tall as its parts instead of filling the height
// it is offered.
ui::Widget topView() {
    return ui::Center{
        .child = ui::Column{
            .mainAxisSize = ui::MainAxisSize::Min,
            .children = {Gap{50},
                         widgets::CoverImage{.coverImage = "Images/logo",
                                             .coverColor = theme::CColors::White,
                                             .size = 110,
                                             .borderRadius = 20},
                         Gap{20}, ui::Text{.data = "Zuvio", .style = theme::CTextStyle::PXLarge}, Gap{30}},
        }};
}

} // namespace

ui::Widget SecondaryPageFrame::build(ui::BuildContext& context) const {
    // The header's own last gap and this one add up: the page's content starts 30 + 30 = 60 below
    // the app name.
    std::vector<ui::Widget> column{topView(), Gap{30}};
    // The content is copied, not moved, because build() is const and may run again on the same
    // frame; moving it out would leave the next build with an empty page.
    column.insert(column.end(), content.begin(), content.end());
    // The bar sits outside the list, so it stays put while the content scrolls, and Expanded gives
    // the list the height left under the bar. A horizontal list does not limit its children's
    // width, so the inner container sets it to the screen's; without that the centred column would
    // have no screen width to centre in. The local column is moved in here, so it must not be used
    // after this statement.
    return ui::
        Container{
            .color = theme::CColors::White,
            .child =
                widgets::
                    CustomSafeArea{
                        .top = true,
                        .bottom = true,
                        .child =
                            ui::
                                Container{
                                    .color = theme::CColors::Transparent,
                                    .child =
                                        ui::
                                            Column{
                                                .mainAxisAlignment = ui::MainAxisAlignment::Start,
                                                .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                                                .children =
                                                    {
                                                        widgets::CustomAppBar{
                                                            .onBack = onBack,
                                                            .title =
                                                                ui::Text{
                                                                    .data = title,
                                                                    .style = theme::CTextStyle::PXLargeMedium},
                                                            .bottomSeparatorColor = theme::
                                                                CColors::Transparent,
                                                            .backgroundColor = theme::CColors::Transparent,
                                                            .backColor = theme::CColors::Black,
                                                            .width = 44,
                                                            .height = 44,
                                                        },
                                                        ui::Expanded{.child =
                                                                         ui::ListView{
                                                                             .scrollDirection =
                                                                                 ui::Axis::Horizontal,
                                                                             .children = {ui::
                                                                                              Container{
                                                                                                  .color =
                                                                                                      theme::CColors::Transparent,
                                                                                                  .width = ui::MediaQuery::of(
                                                                                                               context)
                                                                                                               .size
                                                                                                               .width,
                                                                                                  .child = ui::Column{.mainAxisAlignment =
                                                                                                                          ui::MainAxisAlignment::Start,
                                                                                                                      .crossAxisAlignment = ui::
                                                                                                                          CrossAxisAlignment::Center,
                                                                                                                      .children =
                                                                                                                          std::move(
                                                                                                                              column)},
                                                                                              }},
                                                                         }},
                                                    },
                                            },
                                },
                    },
        };
}

// The width includes the padding: on a screen 390 wide the rows get 390 - 30 - 30 = 330. The
// height is the sum of the rows, so three dividers of 1 and two entries of 50 make a group 103
// high. The rows are copied for the same reason as the frame's content.
ui::Widget SettingGroup::build(ui::BuildContext& context) const {
    return ui::Container{
        .padding = ui::EdgeInsets::only(30, 0, 30, 0),
        .color = theme::CColors::Grey80,
        .width = ui::MediaQuery::of(context).size.width,
        .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::Start,
                            .mainAxisSize = ui::MainAxisSize::Min,
                            .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                            .children = rows},
    };
}

// The entry's side padding comes on top of the group's, so inside a group the text starts 30 + 30
// = 60 from the screen's edge. Rows built by hand need the same padding and height to line up with
// these.
ui::Widget SettingEntry::build(ui::BuildContext&) const {
    return widgets::CustomButton{
        .onPressed = onPressed,
        .padding = ui::EdgeInsets::only(30, 0, 30, 0),
        .height = 50,
        .alignment = ui::Alignment::centerLeft(),
        .child = ui::Text{.data = text, .style = theme::CTextStyle::Caption},
    };
}

// With no indent the line spans the full width inside the group's padding, so it starts 30 to the
// left of the entries' text. It takes up 1 of height in the group.
ui::Widget SettingGroupDivider::build(ui::BuildContext&) const {
    return ui::Divider{.height = 1, .indent = 0, .color = theme::CColors::Grey};
}

// Only the height is set, so a gap makes room in a column but none along a row. Callers write
// Gap{30} without naming the member, which relies on height staying the first member of the
// struct.
ui::Widget Gap::build(ui::BuildContext&) const {
    return ui::SizedBox{.height = height};
}

} // namespace pelmora::screens
