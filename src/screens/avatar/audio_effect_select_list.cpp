/*
 * Turns the voice effects of the view model into a row of tiles on an upright screen and a column
 * otherwise. The selection lives in the store: a tap only calls selectEffect, and the mask moves
 * when a new view model is built.
 */
#include "screens/avatar/audio_effect_select_list.h"

#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "screens/avatar/screen_shape.h"
#include "screens/avatar/select_tile.h"
#include "widgets/theme/c_constant.h"

namespace pelmora::screens {

ui::Widget AudioEffectSelectList::State::build(ui::BuildContext& context) {
    constexpr double side = theme::CConstant::AvatarSelectRectWidth;
    const core::AudioEffectSelectViewModel& model = widget().viewModel;
    std::vector<ui::Widget> tiles;
    for (const auto& effect : model.effectListItems) {
        const auto select = widget().actionModel.selectEffect;
        // The tap handler holds its own copies of the action and the effect, so it does not lean
        // on the view model this build read. Without an action the tap does nothing.
        tiles.emplace_back(SelectTile{
            .picture = ui::Image{.asset = effect->icon.value_or(""),
                                 .width = side,
                                 .height = side,
                                 .fit = ui::BoxFit::Fill},
            .mask = model.selectedIndex.contains(effect->id) ? "Images/btn_mask" : "",
            .title = effect->name.value_or(""),
            .onTap =
                [select, effect] {
                    if (select)
                        select(effect);
                },
        });
    }
    return ui::ListView{
        .scrollDirection = screenIsUpright(context) ? ui::Axis::Horizontal : ui::Axis::Vertical,
        .children = std::move(tiles),
    };
}

} // namespace pelmora::screens
