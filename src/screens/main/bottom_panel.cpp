/*
 * Shows either the recording bar or the avatar menu, as showAvatarMenu says, and manages the
 * user's presets. Preset pages load one at a time: requestOnItsWay_ bars a second request,
 * hasBeenLoadedData_ marks the current page as answered, and reloadWanted_ remembers a reload
 * asked for meanwhile. Saving, deleting and a change of user lead to reloadFromFirstPage, while
 * scrolling the list dialog to its end asks for the next page. The fetches themselves go out after
 * the frame.
 */
#include "screens/main/bottom_panel.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/icon.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"
#include "screens/avatar/lumoket_tab_bar_connector.h"
#include "screens/avatar/screen_shape.h"
#include "screens/main/bottom_menu_connector.h"
#include "screens/main/preset_list_row.h"
#include "screens/main/preset_name_field.h"
#include "widgets/basic/custom_button.h"
#include "widgets/dialogs/custom_toast.h"
#include "widgets/dialogs/custom_widget_dialog.h"
#include "widgets/global_context.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

using widgets::CustomDialogUtils;

// Where the panel's parts stand: from the bottom edge upright, from the top and right edges on a
// screen wider than tall.
constexpr double recordingBarExtent = 220;
constexpr double tabBarExtent = 180;
// Both button offsets exceed the tab bar's 180, so the buttons start beyond it: the list button 30
// past its edge at 210, and the save button another 60 further at 270.
constexpr double saveButtonOffset = 270;
constexpr double listButtonOffset = 210;
constexpr double buttonInset = 15;
constexpr double iconSize = 30;

// Does nothing while the scene has no global manager or no avatar loader.
void loadDefaultAvatar() {
    const auto global = scene::GlobalManager::Instance();
    if (!global)
        return;
    if (const auto loader = global->getARManager())
        loader->LoadDefault();
}

// Runs `then` once the promise has settled, and also when the call throws before it makes one.
void whenSettled(const std::function<Promise<void>()>& call, const std::function<void()>& then) {
    Promise<void> settled;
    // A call that throws makes no promise to attach to, so the follow-up runs here before the
    // exception goes on to the caller. Without this, a throwing fetch would leave requestOnItsWay_
    // set, and no later page could be asked for.
    try {
        settled = call();
    } catch (...) {
        then();
        throw;
    }
    settled.finally_(then);
}

ui::Widget dialogAction(const char* text, ui::Callback onPressed) {
    return widgets::CustomButton{
        .onPressed = std::move(onPressed),
        .alignment = ui::Alignment::center(),
        .child =
            ui::Text{
                .data = text, .style = theme::CTextStyle::PMediumWhite, .textAlign = ui::TextAlign::Center},
    };
}

ui::Widget iconButton(const char* icon, ui::Callback onPressed) {
    return ui::IconButton{
        .icon = ui::Icon{.icon = ui::IconData::named(icon), .size = iconSize, .color = theme::CColors::White},
        .onPressed = std::move(onPressed),
        .iconSize = iconSize,
        .color = theme::CColors::White,
    };
}

// A missing wrapper, preset or name gives an empty string, so the save dialog and the rows can
// show the result without tests of their own.
std::string nameOf(const core::Ref<core::UserPresetWrapper>& wrapper) {
    if (!wrapper || !wrapper->presets || !wrapper->presets->name)
        return {};
    return *wrapper->presets->name;
}

} // namespace

void BottomPanel::State::initState() {
    hasBeenLoadedData_ = false;
    // The listener belongs to the panel's state, although the list that uses this controller is
    // built only for the presets dialog.
    scrollListener_ = scrollController_->addListener(guard([this] { onScroll(); }));
    // The stored list is reset before the first fetch is queued, so page 1 arrives in a fresh
    // list. Without a login only the reset takes place.
    if (const auto reload = widget().actionModel.reloadPresets)
        reload();
    if (widget().viewModel.isLoggedIn)
        fetchPresetsList();

    struct FirstPage {
        std::vector<std::string> category;
        int tabType;
    };
    // One entry for each request; the character tab asks for two categories at once.
    const FirstPage firstPages[] = {{{"role", "bs-head"}, core::TabCharacter},
                                    {{"body"}, core::TabBody},
                                    {{"accessory"}, core::TabAccessory},
                                    {{"material"}, core::TabMaterial}};
    // Each callback copies its entry, because the array is local and gone by the time the frame
    // has ended.
    for (const auto& each : firstPages)
        addPostFrameCallback([this, each] {
            const auto fetch = widget().actionModel.fetchAssets;
            if (!fetch)
                return;
            core::AssetsParameter parameters;
            parameters.category = each.category;
            parameters.page = 1;
            parameters.pageSize = pageSize;
            // Only the character tab's answer loads the default avatar. The other tabs pass a
            // function with an empty body, not an unset one, since whenSettled hands its follow-up
            // on without testing it.
            const int tabType = each.tabType;
            // The answer has been handled by then, a failure too (the cached list is back), so the
            // first avatar load finds the characters that there are.
            whenSettled([&] { return fetch(parameters, tabType); },
                        tabType == core::TabCharacter ? std::function<void()>(guard(loadDefaultAvatar))
                                                      : std::function<void()>([] {}));
        });
}

void BottomPanel::State::didUpdateWidget(const BottomPanel& old) {
    const core::BottomMenuViewModel& now = widget().viewModel;
    // Both values are compared because either can change alone: going from user 7 to user 9 may
    // leave isLoggedIn true throughout. Other updates of the view model must not restart the list.
    if (old.viewModel.currentUserId == now.currentUserId && old.viewModel.isLoggedIn == now.isLoggedIn)
        return;
    // Not now: a dispatch in the middle of this build would be lost on the connector above.
    addPostFrameCallback(guard([this] { reloadFromFirstPage(); }));
}

void BottomPanel::State::dispose() {
    scrollController_->removeListener(scrollListener_);
}

ui::Widget BottomPanel::State::build(ui::BuildContext&) {
    // The panel's own box picks a form first, and that form hands over to the other when the
    // screen's shape disagrees; so the screen alone decides.
    return ui::OrientationBuilder{
        .builder = [this](ui::BuildContext& inner, ui::Orientation) -> ui::Widget {
            return screenIsUpright(inner) ? buildPortraitLayout() : buildLandscapeLeftLayout();
        },
    };
}

// Holds the same parts as the landscape form, placed from the bottom edge.
ui::Widget BottomPanel::State::buildPortraitLayout() {
    std::vector<ui::Widget> children;
    if (!widget().viewModel.showAvatarMenu) {
        children.emplace_back(ui::Positioned{.left = 0,
                                             .right = 0,
                                             .bottom = 0,
                                             .height = recordingBarExtent,
                                             .child = BottomMenuConnector{}});
    } else {
        children.emplace_back(
            ui::Positioned{.right = buttonInset,
                           .bottom = saveButtonOffset,
                           .child = iconButton("save", guard([this] { showSaveDialog(); }))});
        children.emplace_back(
            ui::Positioned{.right = buttonInset,
                           .bottom = listButtonOffset,
                           .child = iconButton("list", guard([this] { showPresetsListDialog(); }))});
        children.emplace_back(ui::Positioned{
            .left = 0, .right = 0, .bottom = 0, .height = tabBarExtent, .child = LumoketTabBarConnector{}});
    }
    return ui::Stack{
        .fit = ui::StackFit::Loose, .clipBehavior = ui::Clip::HardEdge, .children = std::move(children)};
}

// The upright form turned on its side: what is a height or a distance from the bottom there is a
// width or a distance from the right here. The save button's 270, for one, is its bottom offset
// upright and its right offset here.
ui::Widget BottomPanel::State::buildLandscapeLeftLayout() {
    std::vector<ui::Widget> children;
    if (!widget().viewModel.showAvatarMenu) {
        children.emplace_back(ui::Positioned{
            .top = 0, .right = 0, .bottom = 0, .width = recordingBarExtent, .child = BottomMenuConnector{}});
    } else {
        children.emplace_back(
            ui::Positioned{.top = buttonInset,
                           .right = saveButtonOffset,
                           .child = iconButton("save", guard([this] { showSaveDialog(); }))});
        children.emplace_back(
            ui::Positioned{.top = buttonInset,
                           .right = listButtonOffset,
                           .child = iconButton("list", guard([this] { showPresetsListDialog(); }))});
        children.emplace_back(ui::Positioned{
            .top = 0, .right = 0, .bottom = 0, .width = tabBarExtent, .child = LumoketTabBarConnector{}});
    }
    return ui::Stack{
        .fit = ui::StackFit::Loose, .clipBehavior = ui::Clip::HardEdge, .children = std::move(children)};
}

void BottomPanel::State::fetchPresetsList() {
    if (hasBeenLoadedData_ || requestOnItsWay_)
        return;
    // Raised now and not in the callback, so two calls within one frame send a single request.
    requestOnItsWay_ = true;
    core::PresetsParameter parameter;
    parameter.page = page_;
    parameter.pageSize = pageSize;
    addPostFrameCallback([this, parameter] {
        // The one way out of a request. With answered false, hasBeenLoadedData_ stays false and
        // the same page can be asked for again later. The request flag has to drop before a
        // waiting reload starts, or reloadFromFirstPage would only postpone itself once more.
        const std::function<void(bool)> done = guard([this](bool answered) {
            requestOnItsWay_ = false;
            if (answered)
                setState([this] { hasBeenLoadedData_ = true; });
            // Reading and clearing the wish in one step turns several reloads asked for during one
            // request into a single reload.
            if (std::exchange(reloadWanted_, false))
                reloadFromFirstPage();
        });
        const auto fetch = widget().actionModel.fetchPresets;
        // A logout may have come in the meantime (a refused token logs the user out).
        if (!fetch || !widget().viewModel.isLoggedIn) {
            // Still goes through done, so that the request flag is lowered although nothing was
            // sent.
            done(false);
            return;
        }
        // A failed request counts as answered too, as whenSettled does not tell the outcomes
        // apart. The next fetch then comes from a scroll to the end or from a reload.
        whenSettled([&] { return fetch(parameter); }, [done] { done(true); });
    });
}

void BottomPanel::State::reloadFromFirstPage() {
    // The page on its way would land in the emptied list; the reload waits for it.
    if (requestOnItsWay_) {
        reloadWanted_ = true;
        return;
    }
    // All of this has to precede the fetch: fetchPresetsList reads page_ for its parameter and
    // returns at once while hasBeenLoadedData_ is true.
    page_ = 1;
    hasBeenLoadedData_ = false;
    if (const auto reload = widget().actionModel.reloadPresets)
        reload();
    fetchPresetsList();
}

void BottomPanel::State::onScroll() {
    const ui::ScrollMetrics metrics = scrollController_->metrics();
    // Acts only exactly at the end: position 600 of 600 gives 0 and loads on, while 599, or 610 in
    // an overscroll, does nothing. The request flag is tested here as well because
    // fetchPresetsList would refuse after page_ had already been raised, and a page would be
    // skipped.
    if (metrics.pixels - metrics.maxScrollExtent != 0 || requestOnItsWay_)
        return;
    hasBeenLoadedData_ = false;
    ++page_;
    fetchPresetsList();
}

// Called before either dialog opens, so the save and list dialogs are not up together.
void BottomPanel::State::closeOwnDialogs() {
    saveDialog_.close();
    presetsListDialog_.close();
}

// 0 stands for no preset in use.
int BottomPanel::State::presetInUse() const {
    const auto& last = widget().viewModel.lastPreset;
    return last ? last->id : 0;
}

void BottomPanel::State::showSaveDialog() {
    if (!widget().viewModel.isLoggedIn) {
        if (const auto login = widget().actionModel.pushToLogin)
            login();
        return;
    }
    closeOwnDialogs();
    // Filled as the dialog opens, and left alone by the panel's rebuilds while the user types.
    presetName_ = nameOf(widget().viewModel.lastPreset);
    // presetName_ already holds the same text, so confirmSave has a name even when the form has no
    // state to save.
    mobileController_->setText(presetName_);
    saveDialog_ = CustomDialogUtils::showCustomDialog({
        .barrierDismissible = false,
        .child =
            widgets::CustomWidgetDialog{
                .title = "保存预设方案",
                .content =
                    PresetNameField{
                        .formKey = formKey_,
                        .focusNode = focusNodeMobile_,
                        .controller = mobileController_,
                        .onSaved = guard([this](const std::string& text) { presetName_ = text; }),
                    },
                .actions =
                    std::vector<ui::Widget>{
                        dialogAction("确定", guard([this] { confirmSave(); })),
                        dialogAction("取消", guard([this] { saveDialog_.close(); })),
                    },
            },
    });
}

void BottomPanel::State::confirmSave() {
    focusNodeMobile_->unfocus();
    // Saving passes the typed text to onSaved, which stores it in presetName_. It has to happen
    // before the name is compared below.
    if (auto* form = formKey_.currentState())
        form->save();
    const auto& last = widget().viewModel.lastPreset;
    core::PresetParameter parameter;
    // An empty preset stands in when none is in use. Example: with preset 12 named "Smile" in use,
    // confirming "Smile" sends presetId 12, while "Smile 2" leaves presetId at its default.
    const auto preset = last && last->presets ? last->presets : std::make_shared<core::UserPreset>();
    // The unchanged name of a saved preset replaces it; any other name makes a new one.
    if (last && preset->name && *preset->name == presetName_)
        parameter.presetId = last->id;
    // A copy goes out under the new name; the store takes it on success only, so a failed or
    // refused save leaves the preset on the avatar with its old name and its retry cannot
    // overwrite the preset that name belongs to.
    auto named = std::make_shared<core::UserPreset>(*preset);
    named->name = presetName_;
    parameter.presets = named;

    // Runs whether the update succeeds or fails, so the dialog closes and the list is read again
    // in both cases.
    const std::function<void()> followUp = guard([this] {
        reloadFromFirstPage();
        saveDialog_.close();
    });
    const auto update = widget().actionModel.presetUpdate;
    if (!update) {
        followUp();
        return;
    }
    // The parameter can be captured by reference because whenSettled makes the call before it
    // returns, and makes it once, so the move happens once.
    whenSettled([&] { return update(std::move(parameter)); }, followUp);
}

void BottomPanel::State::showPresetsListDialog() {
    if (!widget().viewModel.isLoggedIn) {
        if (const auto login = widget().actionModel.pushToLogin)
            login();
        return;
    }
    closeOwnDialogs();
    // The rows are made now: a page that arrives while the dialog is open shows at its next opening.
    std::vector<ui::Widget> rows;
    // Null entries are skipped here because buildPresetRow reads the item's id without a test.
    for (const auto& item : widget().viewModel.presets)
        if (item)
            rows.push_back(buildPresetRow(item));
    // The list is given the panel's own scroll controller, which is how reaching its end gets to
    // onScroll.
    presetsListDialog_ =
        CustomDialogUtils::showCustomDialog(
            {
                .barrierDismissible = false,
                .child =
                    widgets::CustomWidgetDialog{
                        .title = "我的预设",
                        .content =
                            ui::Container{
                                .color = theme::CColors::Transparent,
                                .height = 150,
                                .margin = ui::EdgeInsets::only(20, 0, 20, 0),
                                .child = ui::ListView{.scrollDirection = ui::Axis::Vertical,
                                                      .controller = scrollController_,
                                                      .children = std::move(rows)},
                            },
                        .actions =
                            std::vector<ui::Widget>{
                                dialogAction("关闭", guard([this] { presetsListDialog_.close(); })),
                            },
                    },
            });
}

ui::Widget BottomPanel::State::buildPresetRow(const core::Ref<core::UserPresetWrapper>& item) {
    // inUse is fixed when the row is made, but the preset in use may change while the dialog is
    // open. usePreset and deletePreset therefore compare the ids again at the tap.
    return PresetListRow{
        .name = nameOf(item),
        .inUse = item->id == presetInUse(),
        .onUse = guard([this, item] { usePreset(item); }),
        .onDelete = guard([this, item] { deletePreset(item); }),
    };
}

void BottomPanel::State::usePreset(const core::Ref<core::UserPresetWrapper>& item) {
    // A tap on the preset already in use changes nothing and leaves the list open.
    if (item->id == presetInUse())
        return;
    if (const auto switchPresets = widget().actionModel.switchPresets)
        switchPresets(item);
    // The avatar's reload may have opened its loading dialog on top by now; this closes the list.
    presetsListDialog_.close();
}

void BottomPanel::State::deletePreset(const core::Ref<core::UserPresetWrapper>& item) {
    // The preset on the avatar is refused with a toast, and the list stays open for another
    // choice.
    if (item->id == presetInUse()) {
        widgets::CustomToast::show({.context = widgets::GlobalContext::context(),
                                    .message = "当前预设正在使用中，不能删除~",
                                    .duration = std::chrono::milliseconds(2000),
                                    .gravity = widgets::ToastGravity::bottom,
                                    .radius = 4});
        return;
    }
    // The rows were fixed when the dialog opened, so it is closed instead of still listing the
    // deleted preset. A failed delete ends the same way.
    const std::function<void()> followUp = guard([this] {
        reloadFromFirstPage();
        presetsListDialog_.close();
    });
    const auto remove = widget().actionModel.deletePreset;
    if (!remove) {
        followUp();
        return;
    }
    // A delete names the preset by its id alone; presets is left unset.
    core::PresetParameter parameter;
    parameter.presetId = item->id;
    whenSettled([&] { return remove(std::move(parameter)); }, followUp);
}

} // namespace pelmora::screens
