/*
 * Wraps a single text field in a form and keeps no state of its own: the text, the focus and the
 * form's state sit in the objects the caller passes in, so rebuilding with the same ones keeps
 * what was typed.
 */
#include "screens/main/preset_name_field.h"

#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {

ui::Widget PresetNameField::build(ui::BuildContext&) const {
    // One underline serves both the enabled and the focused border, so the line looks the same
    // when the field gains focus.
    const ui::BorderSide underline{.color = theme::CColors::InputBorderColor, .width = 1};
    // The minimum main-axis size shrinks the column to the field, so the form takes the field's
    // height and the margin adds 16 below it.
    return ui::Container{
        .color = theme::CColors::Transparent,
        // Clear of the divider above the dialog's buttons.
        .margin = ui::EdgeInsets::only(20, 0, 20, 16),
        .child =
            ui::Form{
                .child =
                    ui::Column{
                        .mainAxisAlignment = ui::MainAxisAlignment::Center,
                        .mainAxisSize = ui::MainAxisSize::Min,
                        .children = {ui::TextFormField{
                            .controller = controller,
                            .focusNode = focusNode,
                            .decoration = {.hintText = "请输入预设方案名称",
                                           .hintStyle = theme::CTextStyle::PLargeMediumWhite,
                                           .enabledBorder = underline,
                                           .focusedBorder = underline},
                            .keyboardType = ui::TextInputType::Number,
                            .style = theme::CTextStyle::PLargeMediumWhite,
                            .onSaved = onSaved,
                        }},
                    },
                .key = formKey,
            },
    };
}

} // namespace pelmora::screens
