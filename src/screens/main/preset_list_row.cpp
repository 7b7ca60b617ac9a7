/*
 * Draws one saved preset as a name with a use button and a delete button, above a thin divider.
 * The row keeps no state: the name, the in-use mark, the height and both callbacks come from its
 * fields, so a change shows only when the owner builds the row again. Pressing a button just runs
 * the owner's callback; the row neither asks for confirmation nor alters itself.
 */
#include "screens/main/preset_list_row.h"

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_button.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

// The top byte is the opacity: 0x1F is 31 of 255, about 0.12, so whatever lies behind the row
// shows through the line.
constexpr ui::Color dividerColor{0x1FFFFFFF}; // the framework's white at 12 %
// The name ends short of the two buttons, so that a long one is cut rather than drawn under them.
constexpr double nameClearance = 110;

} // namespace

// The name and both buttons are placed from the row's edges, so their offsets depend on each
// other. In a row 360 wide the name ends at 250, the use button's right edge is at 310 and the
// delete button's at 360. The use button grows leftwards and has 60 units before it meets the
// name; its side padding takes 20, leaving 40 for the label. A longer label or larger padding
// therefore needs a larger nameClearance, and a wider delete button a larger offset than 50.
ui::Widget PresetListRow::build(ui::BuildContext&) const {
    // The column shrinks to its children, so the row is one unit taller than its height field: 50
    // gives 51 with the divider. An owner that computes scroll offsets must count that unit. The
    // preset in use differs only in its label; its button stays enabled, so onUse can arrive for a
    // preset already in use and has to cope with that.
    return ui::Container{
        .padding = ui::EdgeInsets::all(0),
        .child =
            ui::Column{
                .mainAxisSize = ui::MainAxisSize::Min,
                .children =
                    {
                        ui::SizedBox{
                            .height = height,
                            .child =
                                ui::Stack{
                                    .fit = ui::StackFit::Loose,
                                    .clipBehavior = ui::Clip::HardEdge,
                                    .children =
                                        {
                                            ui::Positioned{
                                                .left = 0,
                                                .right = nameClearance,
                                                .bottom = 15,
                                                .child = ui::Text{.data = name,
                                                                  .style = theme::CTextStyle::PMediumWhite,
                                                                  .maxLines = 1,
                                                                  .overflow = ui::TextOverflow::Ellipsis,
                                                                  .softWrap = false}},
                                            ui::Positioned{
                                                .right = 50,
                                                .bottom = 5,
                                                .child =
                                                    widgets::CustomButton{
                                                        .onPressed = onUse,
                                                        .padding = ui::EdgeInsets::only(10, 5, 10, 5),
                                                        .enable = true,
                                                        .decoration =
                                                            ui::BoxDecoration{.color =
                                                                                  theme::
                                                                                      CColors::TabActiveColor,
                                                                              .borderRadius = ui::BorderRadius::circular(
                                                                                  5)},
                                                        .alignment = ui::Alignment::center(),
                                                        .child =
                                                            ui::Text{.data = inUse ? "使用中" : "使用",
                                                                     .style =
                                                                         theme::CTextStyle::CaptionWhite},
                                                    },
                                            },
                                            ui::Positioned{
                                                .right = 0,
                                                .bottom = 5,
                                                .child =
                                                    widgets::
                                                        CustomButton{
                                                            .onPressed = onDelete,
                                                            .alignment = ui::Alignment::center(),
                                                            .child =
                                                                ui::Text{.data = "删除",
                                                                         .style = theme::CTextStyle::PMediumWhite,
                                                                         .textAlign = ui::TextAlign::Center},
                                                        },
                                            },
                                        },
                                },
                        },
                        ui::Divider{.height = 1, .thickness = 1, .indent = 0, .color = dividerColor},
                    },
            },
    };
}

} // namespace pelmora::screens
