/*
 * Binds the voice effect list to the store: the converter draws the view model from the app state,
 * and the builder joins it with actions made from the dispatcher.
 */
#include "screens/avatar/audio_effect_select_list_connector.h"

#include "core/store/connector_models.h"
#include "screens/avatar/audio_effect_select_list.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget AudioEffectSelectListConnector::build(ui::BuildContext&) const {
    // Neither function captures anything, so one static pair can serve every instance and every
    // rebuild.
    static const widgets::Converter<core::AudioEffectSelectViewModel> converter =
        core::connectors::audioEffectSelectViewModel;
    static const widgets::ViewModelBuilder<core::AudioEffectSelectViewModel> builder =
        [](ui::BuildContext&, const core::AudioEffectSelectViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return AudioEffectSelectList{.viewModel = model,
                                     .actionModel = core::connectors::audioEffectSelectActionModel(dispatch)};
    };
    return widgets::connect<core::AudioEffectSelectViewModel>(converter, builder);
}

} // namespace pelmora::screens
