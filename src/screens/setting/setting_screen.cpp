/*
 * Shows the settings and passes changes out through the action model, while the view model feeds
 * the current values back in. The page keeps only the option's value from when it opened, and
 * compares it on closing to decide whether the avatar must be reloaded.
 */
#include "screens/setting/setting_screen.h"

#include "core/storage/preference_records.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/flex.h"
#include "platform/ui/text.h"
#include "screens/setting/secondary_page_parts.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_button.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {

void SettingScreen::State::initState() {
    saveStatus_ = widget().viewModel.userSetting.movingCameraWhenFixedHead;
    enterSecondaryPage();
}

// Does the steps of leaveSecondaryPage() itself so that the reload can come before the device is
// followed again. Only the net change counts: opened with false and toggled once, true differs
// from false and loadAll() runs; toggled twice, the values match and it does not.
void SettingScreen::State::dispose() {
    if (auto* scene = secondaryPageScene()) {
        scene->closeGaussianFilter();
        scene->showPreview();
        if (widget().viewModel.userSetting.movingCameraWhenFixedHead != saveStatus_)
            scene->loadAll();
        scene->followDevice();
    }
}

void SettingScreen::State::toggleMovingCamera() {
    // The stored settings, not the box's own new value, decide.
    core::UserSetting setting = core::UserSettingManager::GetSetting();
    // Flips one field in a local copy of the whole setting, so the other fields go back unchanged.
    // Without an updateSetting action the copy is dropped and nothing changes.
    setting.movingCameraWhenFixedHead = !setting.movingCameraWhenFixedHead;
    if (const auto& update = widget().actionModel.updateSetting)
        update(setting);
}

ui::Widget SettingScreen::State::build(ui::BuildContext&) {
    const core::SettingScreenViewModel& model = widget().viewModel;
    const core::SettingScreenActionModel& actions = widget().actionModel;
    // The row and the checkbox share this callback, so a tap on either flips the option. The
    // checkbox draws the view model's value and ignores the one it is handed, so it changes only
    // once the update has come back through the model.
    const ui::Callback toggle = guard([this] { toggleMovingCamera(); });
    ui::Widget option =
        ui::GestureDetector{
            .onTap = toggle,
            .child =
                ui::Container{
                    .padding = ui::EdgeInsets::only(30, 0, 30, 0),
                    .height = 50,
                    .child =
                        ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
                                .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                                .children = {ui::Text{.data = "开启摄像机移动效果",
                                                      .style = theme::CTextStyle::Caption},
                                             ui::Checkbox{.value =
                                                              model.userSetting.movingCameraWhenFixedHead,
                                                          .onChanged = [toggle](bool) { toggle(); },
                                                          .activeColor = 0xFF2196F3}}},
                },
        };
    std::vector<ui::Widget> second{SettingEntry{.text = "关于我们", .onPressed = actions.pushToAbout}};
    // Both branches yield three rows, but logged out the last two have no height: the group is 50
    // high instead of 50 + 1 + 50 = 101.
    if (model.isLoggedIn) {
        second.emplace_back(SettingGroupDivider{});
        second.emplace_back(SettingEntry{.text = "退出登录", .onPressed = actions.logout});
    } else {
        second.emplace_back(ui::SizedBox{.height = 0});
        second.emplace_back(widgets::CustomButton{.padding = {}, .height = 0});
    }
    return SecondaryPageFrame{
        .title = "设置",
        .onBack = actions.mainRouterPop,
        .content = {SettingGroup{.rows = {option}}, Gap{30}, SettingGroup{.rows = std::move(second)}},
    };
}

} // namespace pelmora::screens
