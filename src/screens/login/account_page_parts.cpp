/*
 * Builds the shared widgets of the account pages from plain fields. Nothing here keeps state: the
 * page owns the text controllers, focus nodes and flags, passes them in, and rebuilds with new
 * values after a callback. The frame fixes the bar at the top and scrolls the children below it,
 * while a field takes its buttons as prefix and suffix widgets.
 */
#include "screens/login/account_page_parts.h"

#include <algorithm>

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/image/cover_image.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

// Wider than this, as a phone on its side, the form keeps to the middle.
constexpr double kMaximumFormWidth = 480;

} // namespace

// Passes Portrait whatever the screen's real shape, so a phone on its side asks for the same 44 by
// 44 measures.
ui::Widget AccountBar::build(ui::BuildContext&) const {
    return widgets::CustomAppBar{
        .onBack = onBack,
        .title = ui::Text{.data = title, .style = theme::CTextStyle::PXLargeMediumWhite},
        .leftWidget = leftWidget,
        .bottomSeparatorColor = theme::CColors::Transparent,
        .backgroundColor = theme::CColors::Transparent,
        .backColor = backColor,
        .width = 44,
        .height = 44,
        .orientation = widgets::ScreenOrientation::Portrait,
    };
}

// Works from the inside out: the tap area holds the bar and list, the safe area insets them, and
// the colour goes outermost so that it also fills the strips along the screen's edges.
ui::Widget AccountPageFrame::build(ui::BuildContext& context) const {
    ui::EdgeInsets listPadding = padding;
    const double width = ui::MediaQuery::of(context).size.width;
    // Side padding grows just when the spare width beats the page's own padding. With 20 either
    // side, a width of 800 leaves (800 - 480) / 2 = 160, so the form is 480 wide; at 500 the spare
    // 10 loses to 20 and the form is 460; at 390 it is negative and the padding stays. Top and
    // bottom are untouched.
    if (const double spare = (width - kMaximumFormWidth) / 2; spare > std::max(padding.left, padding.right)) {
        listPadding.left = spare;
        listPadding.right = spare;
    }
    // The transparent fill gives empty space something to hit, so that taps between the controls
    // reach onTapOutside. Expanded bounds the list's height to what the bar leaves, which a
    // scrolling list inside a column needs.
    ui::Widget content = ui::GestureDetector{
        .onTap = onTapOutside,
        .child =
            ui::Container{
                .color = theme::CColors::Transparent,
                .child =
                    ui::Column{
                        .mainAxisSize = ui::MainAxisSize::Max,
                        .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                        .children = {bar, ui::Expanded{.child = ui::ListView{.padding = listPadding,
                                                                             .children = children}}},
                    },
            },
    };
    // The two safe areas are different types, so each is wrapped in ui::Widget to give the
    // conditional one type. Just one branch runs, so content is moved once.
    ui::Widget safe =
        clearOfEveryEdge
            ? ui::Widget(ui::SafeArea{.child = std::move(content)})
            : ui::Widget(widgets::CustomSafeArea{.top = true, .bottom = true, .child = std::move(content)});
    return ui::Container{.color = color, .child = std::move(safe)};
}

// Center lets the logo keep its own size, where a list would stretch its child to the full width.
ui::Widget AccountLogo::build(ui::BuildContext&) const {
    return ui::Center{
        .child = widgets::CoverImage{
            .coverImage = "Images/logo", .coverColor = theme::CColors::White, .size = 50, .borderRadius = 8}};
}

ui::Widget AccountFormTitle::build(ui::BuildContext&) const {
    return ui::Container{.margin = ui::EdgeInsets::only(0, 10, 0, 30),
                         .child = ui::Text{.data = text, .style = theme::CTextStyle::H4White}};
}

ui::Widget AccountField::build(ui::BuildContext&) const {
    // Used for both the enabled and the focused border, so focus does not change the line. In the
    // suffix below, a width factor of 1 makes the box as wide as its button, leaving the rest of
    // the line to the text.
    const ui::BorderSide underline{.color = theme::CColors::InputBorderColor, .width = 1};
    // The field takes its own taps, so that the page's tap on empty space does not unfocus it.
    return ui::GestureDetector{
        .onTap = [] {},
        .behavior = ui::HitTestBehavior::Opaque,
        .child = ui::TextFormField{
            .controller = controller,
            .focusNode = focusNode,
            .decoration = {.hintText = hintText,
                           .hintStyle = theme::CTextStyle::PLargeMediumWhite,
                           .prefixIcon = prefix,
                           // As high as an icon button, so that a field does not grow when its
                           // button appears.
                           .suffixIcon = ui::SizedBox{.height = 40,
                                                      .child = ui::Center{.child = suffix, .widthFactor = 1}},
                           .enabledBorder = underline,
                           .focusedBorder = underline},
            .keyboardType = keyboardType,
            .style = theme::CTextStyle::PLargeMediumWhite,
            .obscureText = obscureText,
            .onSaved = onSaved,
        }};
}

ui::Widget ClearTextButton::build(ui::BuildContext&) const {
    return ui::IconButton{
        .icon = ui::Icon{.icon = ui::IconData::named("clear"), .color = theme::CColors::White},
        .onPressed = onPressed,
        .iconSize = 24,
        .color = theme::CColors::White};
}

// The icon follows passwordShown alone; a press changes nothing here until the page flips its flag
// and rebuilds.
ui::Widget PasswordEyeButton::build(ui::BuildContext&) const {
    return ui::IconButton{
        .icon = ui::Icon{.icon = ui::IconData::named(passwordShown ? "visibility" : "visibility_off"),
                         .color = theme::CColors::White},
        .onPressed = onPressed,
        .iconSize = 24,
        .color = theme::CColors::White};
}

// The margin lies outside the height of 50, so with the 26 above it the button takes 76 of the
// form's length.
ui::Widget AccountSubmitButton::build(ui::BuildContext&) const {
    return ui::Container{
        .height = 50,
        .margin = ui::EdgeInsets::only(sideMargin, 26, sideMargin, 0),
        .child = ui::FlatButton{.onPressed = onPressed,
                                .child = ui::Text{.data = text, .style = theme::CTextStyle::PLargeWhite},
                                .color = theme::CColors::BtnLoginBgColor,
                                .borderRadius = ui::BorderRadius::circular(22)},
    };
}

} // namespace pelmora::screens
