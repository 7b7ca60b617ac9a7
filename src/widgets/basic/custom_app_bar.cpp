#include "widgets/basic/custom_app_bar.h"

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "widgets/basic/custom_button.h"
#include "widgets/global_context.h"

namespace pelmora::widgets {
namespace {

ui::Widget defaultLeft(ui::BuildContext& context, const CustomAppBar& bar) {
    ui::ModalRoute* route = ui::ModalRoute::of(context);
    const bool canPop = route && route->navigator() && !route->isFirst();
    // The blank box is as wide as the arrow button, 16 + 24 + 16 = 56, and as the default
    // right-hand box, so the title keeps its place with or without an arrow.
    if (!canPop)
        return ui::SizedBox{.width = 56};
    // Copied because the tap comes after build, when the bar behind the reference may be gone.
    ui::Callback onBack = bar.onBack;
    return CustomButton{
        .onPressed =
            [onBack] {
                // A given onBack replaces the pop, so that callback has to leave the page itself.
                // Otherwise the navigator is looked up at the time of the tap and asked again
                // whether it can pop.
                if (onBack) {
                    onBack();
                } else if (auto* navigator = GlobalContext::appNavigator();
                           navigator && navigator->canPop()) {
                    navigator->pop();
                }
            },
        .padding = ui::EdgeInsets::only(16, 10, 16, 10),
        .child = ui::Icon{.icon = ui::IconData::code(0xE5E0), .size = 24, .color = bar.backColor},
    };
}

} // namespace

ui::Widget CustomAppBar::build(ui::BuildContext& context) const {
    ui::Widget left = leftWidget ? leftWidget : defaultLeft(context, *this);
    ui::Widget middle = title ? title : ui::Widget(ui::SizedBox{});
    ui::Widget right = rightWidget ? rightWidget : ui::Widget(ui::SizedBox{.width = 56});
    const ui::BoxDecoration decoration{
        .color = backgroundColor,
        .border = ui::Border{.bottom = ui::BorderSide{.color = bottomSeparatorColor, .width = 1}}};
    if (orientation == ScreenOrientation::Portrait)
        return ui::Container{.decoration = decoration,
                             .height = height,
                             .child = ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
                                              .children = {left, middle, right}}};
    // Landscape-left reverses the order of the slots and drops the margin of 40.
    const bool landscapeLeft = orientation == ScreenOrientation::LandscapeLeft;
    return ui::Container{
        .decoration = decoration,
        .width = width,
        .margin = landscapeLeft ? ui::EdgeInsets{} : ui::EdgeInsets::only(0, 0, 40, 0),
        .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
                            .children = landscapeLeft ? std::vector<ui::Widget>{right, middle, left}
                                                      : std::vector<ui::Widget>{left, middle, right}}};
}

} // namespace pelmora::widgets
