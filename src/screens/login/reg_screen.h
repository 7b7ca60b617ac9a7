// The registration page: after an SMS-code login of a number that has no account yet, the user
// gives a nickname and a password, sent with the phone code, number and SMS code of that login.
// The action creator shows the dialog and the toasts, and closes the page once registered.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "core/store/view_models.h"
#include "platform/ui/focus.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct RegScreen {
    core::RegisterViewModel ViewModel;
    core::RegisterActionModel actionModel;
    ui::Key key;

    class State : public ui::State<RegScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

    private:
        ui::Widget buildNavigationBar();
        ui::Widget buildInputText();
        ui::Widget buildRegisterButton();
        void registerUser();

        ui::GlobalKey<ui::Form::State> formKey_{"RegForm"};
        std::shared_ptr<ui::FocusNode> focusNodeUsername_ = std::make_shared<ui::FocusNode>("nickname");
        std::shared_ptr<ui::FocusNode> focusNodePassWord_ = std::make_shared<ui::FocusNode>("password");
        std::shared_ptr<ui::TextEditingController> usernameController_ =
            std::make_shared<ui::TextEditingController>();
        std::uint64_t usernameListener_ = 0;
        std::string username_, password_;
        bool isShowPwd_ = false;
        bool isShowClear_ = false;
    };
};

} // namespace pelmora::screens
