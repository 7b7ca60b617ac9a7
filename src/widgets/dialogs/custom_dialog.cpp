/*
 * Centres a dialog body, with its optional header on top, in the space that the fixed margins and
 * the view insets leave free. The insets go into an animated padding, so the dialog glides when
 * the keyboard opens or closes. The subtree then gets media data without them.
 */
#include "widgets/dialogs/custom_dialog.h"

#include "platform/ui/box.h"
#include "platform/ui/canvas.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/transitions.h"

namespace pelmora::widgets {

ui::Widget CustomDialog::build(ui::BuildContext& context) const {
    const ui::MediaQueryData& media = ui::MediaQuery::of(context);
    ui::MediaQueryData withoutInsets = media;
    // The padding below already makes room for the insets. With a keyboard 300 high the bottom
    // padding is 324, and a child that read the insets again would move up by another 300.
    withoutInsets.viewInsets = {};
    // Under a header only the bottom corners are rounded, so the body joins it in a straight edge.
    const ui::BorderRadius corners =
        header ? ui::BorderRadius{0, 0, radius, radius} : ui::BorderRadius::circular(radius);
    return ui::AnimatedPadding{
        .padding = media.viewInsets + ui::EdgeInsets::symmetric(40, 24),
        .duration = insetAnimationDuration,
        .curve = insetAnimationCurve,
        .child = ui::MediaQuery{
            .data = withoutInsets,
            .child = ui::Center{
                .child = ui::ConstrainedBox{
                    .constraints = {.minWidth = 280},
                    .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                                        .children = {header ? header : ui::Widget(ui::SizedBox{}),
                                                     ui::DecoratedBox{.decoration = {.color = backgroundColor,
                                                                                     .borderRadius = corners},
                                                                      .child = child}}}}}}};
}

} // namespace pelmora::widgets
