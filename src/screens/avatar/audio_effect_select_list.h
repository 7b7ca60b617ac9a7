// The voice effects of the avatar menu as tiles; a tap chooses the effect for the next recordings,
// and the chosen one wears the mask. Kept alive inside the tab bar's page view.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct AudioEffectSelectList {
    core::AudioEffectSelectViewModel viewModel;
    core::AudioEffectSelectActionModel actionModel;
    ui::Key key;

    class State : public ui::State<AudioEffectSelectList> {
    public:
        bool wantKeepAlive() const override { return true; }
        ui::Widget build(ui::BuildContext& context) override;
    };
};

} // namespace pelmora::screens
