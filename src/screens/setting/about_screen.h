// The about page: the app's logo and name, and the links to the user agreement and the privacy
// policy, which open in the in-app web page.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct AboutScreen {
    core::SettingScreenViewModel viewModel;
    core::SettingScreenActionModel actionModel;
    ui::Key key;

    class State : public ui::State<AboutScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;
    };
};

} // namespace pelmora::screens
