// The settings page: the moving-camera option, the way to the about page and, while a user is
// logged in, the logout entry. Closing it after the option changed rebuilds the avatar.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct SettingScreen {
    core::SettingScreenViewModel viewModel;
    core::SettingScreenActionModel actionModel;
    ui::Key key;

    class State : public ui::State<SettingScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

    private:
        void toggleMovingCamera();
        bool saveStatus_ = false; // the option as the page opened
    };
};

} // namespace pelmora::screens
