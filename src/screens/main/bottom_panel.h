// The lower layer of the main screen: the recording bar while the avatar menu is closed; the avatar
// tab bar with a save button and a preset-list button above it while the menu is open. Both
// buttons send a user who is not logged in to the login flow.
//
// Its state is made once with the main screen and lives for the whole run, so its start is the
// app's start of work: it empties the saved-preset list and, for a logged-in user, asks for its
// first page; it asks for the first catalogue page of the character, clothing, accessory and
// make-up tabs, and starts the first avatar load once the character page has been answered.
//
// The save and preset-list dialogs are routes on the app navigator; each is closed through its
// own handle, never by popping whatever lies on top. After a save, a delete or a change of user the
// preset list is asked for again from page 1. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/store/view_models.h"
#include "platform/ui/focus.h"
#include "platform/ui/key.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget.h"
#include "widgets/dialogs/custom_dialog_utils.h"

namespace pelmora::screens {

struct BottomPanel {
    core::BottomMenuViewModel viewModel;
    core::BottomPanelActionModel actionModel;
    ui::Key key;

    static constexpr int pageSize = 20;

    class State : public ui::State<BottomPanel> {
    public:
        void initState() override;
        void didUpdateWidget(const BottomPanel& old) override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        // The preset page asked for last; an arrival at the list's end asks for the next one.
        int page() const { return page_; }

    private:
        ui::Widget buildPortraitLayout();
        ui::Widget buildLandscapeLeftLayout();
        // Asks for page_ after the current frame, unless a page has been answered since the last
        // reset or a request is on its way.
        void fetchPresetsList();
        // Empties the list and asks for page 1 again.
        void reloadFromFirstPage();
        void onScroll();
        void showSaveDialog();
        void confirmSave();
        void showPresetsListDialog();
        ui::Widget buildPresetRow(const core::Ref<core::UserPresetWrapper>& item);
        void usePreset(const core::Ref<core::UserPresetWrapper>& item);
        void deletePreset(const core::Ref<core::UserPresetWrapper>& item);
        void closeOwnDialogs();
        int presetInUse() const;

        bool hasBeenLoadedData_ = false;
        std::shared_ptr<ui::ScrollController> scrollController_ = std::make_shared<ui::ScrollController>();
        std::uint64_t scrollListener_ = 0;
        int page_ = 1;
        ui::GlobalKey<ui::Form::State> formKey_{"PresetForm"};
        std::shared_ptr<ui::FocusNode> focusNodeMobile_ = std::make_shared<ui::FocusNode>("preset name");
        std::shared_ptr<ui::TextEditingController> mobileController_ =
            std::make_shared<ui::TextEditingController>();
        std::string presetName_;
        // A preset page is on its way: no second request starts, and a reload waits for it, since
        // the page would land in the emptied list.
        bool requestOnItsWay_ = false;
        bool reloadWanted_ = false;
        widgets::DialogHandle saveDialog_;
        widgets::DialogHandle presetsListDialog_;
    };
};

} // namespace pelmora::screens
