/*
 * Builds a tile from the inside out: picture and mask share a clipped square, the title sits under
 * it, and a margin surrounds both. The gesture detector is the outermost layer, so one callback
 * covers all of it. The tile keeps no state; a change of mask or title comes with a new
 * SelectTile.
 */
#include "screens/avatar/select_tile.h"

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/image.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/avatar/screen_shape.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_constant.h"

namespace pelmora::screens {

ui::Widget SelectTile::build(ui::BuildContext& context) const {
    // Sizes the square and the mask alike, so the two stay aligned whatever the constant becomes.
    constexpr double side = theme::CConstant::AvatarSelectRectWidth;
    // Fill stretches the mask to the full square without keeping its proportions. An empty name
    // gives an empty widget, which is replaced below by an empty SizedBox, so the Positioned still
    // has a child.
    ui::Widget maskLayer =
        mask.empty()
            ? ui::Widget{}
            : ui::Widget(ui::Image{.asset = mask, .width = side, .height = side, .fit = ui::BoxFit::Fill});
    // Opaque lets the gap of 12 between picture and title take taps too, and the margin, since it
    // lies inside the detector. An upright screen gets 20 above the tile instead of 10; a square
    // one, say 800 by 800, counts as upright.
    return ui::GestureDetector{
        .onTap = onTap,
        .behavior = ui::HitTestBehavior::Opaque,
        .child =
            ui::Container{
                .margin =
                    screenIsUpright(context) ? ui::EdgeInsets::only(10, 20, 10, 10) : ui::EdgeInsets::all(10),
                .child =
                    ui::Column{
                        .mainAxisAlignment = ui::MainAxisAlignment::Start,
                        .mainAxisSize = ui::MainAxisSize::Min,
                        .children =
                            {
                                ui::Container{
                                    .width = side,
                                    .height = side,
                                    .margin = ui::EdgeInsets::only(0, 0, 0, 12),
                                    .child =
                                        ui::Stack{
                                            .fit = ui::StackFit::Loose,
                                            .clipBehavior = ui::Clip::HardEdge,
                                            .children =
                                                {
                                                    picture,
                                                    ui::Positioned{.left = 0,
                                                                   .top = 0,
                                                                   .width = side,
                                                                   .height = side,
                                                                   .child = maskLayer
                                                                                ? maskLayer
                                                                                : ui::Widget(ui::SizedBox{})},
                                                },
                                        },
                                },
                                ui::Text{.data = title,
                                         .style = {.color = theme::CColors::White,
                                                   .fontSize = 12,
                                                   .decoration = ui::TextDecoration::None}},
                            },
                    },
            },
    };
}

} // namespace pelmora::screens
