// The login page: a phone number with its country calling code, and either an SMS code (asked for
// here, with a 90-second wait before the next) or a password; the links to the user agreement and
// the privacy policy. The page only starts the requests; the action creators show their dialogs
// and toasts and close the flow, or open registration, on their own. Main thread.
#pragma once

#include <memory>
#include <string>

#include "core/store/view_models.h"
#include "platform/ui/focus.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::screens {

struct LoginScreenMain {
    core::LoginViewModel ViewModel;
    core::LoginActionModel actionModel;
    ui::Key key;

    class State : public ui::State<LoginScreenMain> {
    public:
        static constexpr int countDownSeconds = 90;

        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        // The send-code button's tap.
        void GetVerCode();
        // One second of the wait for the next code.
        void TimeDown();
        void CancelTimer();

    private:
        ui::Widget buildNavigationBar();
        ui::Widget buildInputText();
        ui::Widget buildPhoneCodeSelector();
        ui::Widget buildGetVerCodeBtn();
        ui::Widget buildLoginButton();
        ui::Widget buildPrivacyArea();
        void unfocus();
        void saveForm();
        void login();
        void startCountDown();

        ui::GlobalKey<ui::Form::State> formKey_{"LoginForm"};
        std::shared_ptr<ui::FocusNode> focusNodeMobile_ = std::make_shared<ui::FocusNode>("mobile");
        std::shared_ptr<ui::FocusNode> focusNodePassWord_ =
            std::make_shared<ui::FocusNode>("code or password");
        std::shared_ptr<ui::TextEditingController> mobileController_ =
            std::make_shared<ui::TextEditingController>();
        // The code or the password, as the mode has it.
        std::shared_ptr<ui::TextEditingController> secondController_ =
            std::make_shared<ui::TextEditingController>();
        std::uint64_t mobileListener_ = 0;
        std::string mobile_, password_, code_;
        bool loginByPassword_ = false;
        bool isShowPwd_ = false;
        bool isShowClear_ = false;
        bool canGetVerCode_ = false;
        std::string txtGetVerCode_ = "获取验证码";
        int lastSecond_ = countDownSeconds;
        ui::Timer countDownTimer_;
        // Whether the newest code request has already started the wait.
        bool hasBeenLoadedData_ = false;
    };
};

} // namespace pelmora::screens
