/*
 * Builds the registration form and sends it. Each field writes its text into a member through
 * onSaved; registerUser saves the form first and then joins those members with the phone code,
 * number and SMS code from the view model into one record for the Register action. A listener on
 * the nickname controller decides whether the clear button is shown, and dispose takes that
 * listener off again.
 */
#include "screens/login/reg_screen.h"

#include "platform/base/text.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "screens/login/account_page_parts.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::screens {

void RegScreen::State::initState() {
    enterSecondaryPage();
    // The flag is set before setState, so the rebuild already sees it. The returned handle is kept
    // because dispose needs it to remove this listener.
    usernameListener_ = usernameController_->addListener(guard([this] {
        isShowClear_ = !usernameController_->text().empty();
        setState();
    }));
}

void RegScreen::State::dispose() {
    usernameController_->removeListener(usernameListener_);
    leaveSecondaryPage();
}

// Saving the form has to come before the parameters are read: username_ and password_ are written
// only by the fields' onSaved callbacks.
void RegScreen::State::registerUser() {
    focusNodeUsername_->unfocus();
    if (auto* form = formKey_.currentState())
        form->save();
    // A copy: a dispatch may rebuild the page with new callbacks.
    const core::RegisterActionModel actions = widget().actionModel;
    // Each action may be unset and is tested by itself, so a missing startRegister does not hold
    // back the registration.
    if (actions.startRegister)
        actions.startRegister();
    // The route "/reg" may come without the login it completes: then only the form is sent.
    const core::LoginParameter login =
        widget().ViewModel.loginParameter ? *widget().ViewModel.loginParameter : core::LoginParameter{};
    core::UserParameter parameters;
    parameters.phoneCode = login.phoneCode;
    parameters.mobile = login.mobile;
    parameters.code = login.code;
    // Trimmed on the way out, not in the fields: " Ann " is sent as "Ann" while username_ keeps
    // the text as typed. The password is treated alike.
    parameters.username = text::trim(username_);
    parameters.password = text::trim(password_);
    if (actions.Register)
        actions.Register(std::move(parameters));
}

ui::Widget RegScreen::State::build(ui::BuildContext&) {
    return AccountPageFrame{
        .color = theme::CColors::BgBlackMaskColor,
        .onTapOutside = guard([this] { focusNodeUsername_->unfocus(); }),
        .bar = buildNavigationBar(),
        .padding = ui::EdgeInsets::only(40, 30, 40, 10),
        .children = {ui::SizedBox{.height = 50}, AccountLogo{}, buildInputText(), buildRegisterButton()},
    };
}

ui::Widget RegScreen::State::buildNavigationBar() {
    return AccountBar{.title = "新用户注册", .onBack = widget().actionModel.mainRouterPop};
}

ui::Widget RegScreen::State::buildInputText() {
    // The clear button captures the shared controller, not the state, so its callback does not
    // depend on the state's lifetime.
    ui::Widget nickname = AccountField{
        .controller = usernameController_,
        .focusNode = focusNodeUsername_,
        .hintText = "请输入您的昵称",
        .suffix = isShowClear_
                      ? ui::Widget(ClearTextButton{
                            .onPressed = [controller = usernameController_] { controller->clear(); }})
                      : ui::Widget{},
        .onSaved = [this](const std::string& text) { username_ = text; },
        .key = "nickname",
    };
    // obscureText is the negation of isShowPwd_, which starts as false, so the password is hidden
    // until the eye button flips the flag.
    ui::Widget password = AccountField{
        .focusNode = focusNodePassWord_,
        .hintText = "请输入密码",
        .obscureText = !isShowPwd_,
        .suffix =
            PasswordEyeButton{.passwordShown = isShowPwd_,
                              .onPressed = guard([this] { setState([this] { isShowPwd_ = !isShowPwd_; }); })},
        .onSaved = [this](const std::string& text) { password_ = text; },
        .key = "password",
    };
    // Both fields sit inside the form under formKey_, the key by which registerUser reaches them.
    return ui::Container{
        .color = theme::CColors::Transparent,
        .margin = ui::EdgeInsets::only(20, 0, 20, 0),
        .child = ui::Form{.child = ui::Column{.mainAxisSize = ui::MainAxisSize::Min,
                                              .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                                              .children = {AccountFormTitle{.text = "完善注册信息"}, nickname,
                                                           password}},
                          .key = formKey_},
    };
}

ui::Widget RegScreen::State::buildRegisterButton() {
    return AccountSubmitButton{.text = "完成注册",
                               .sideMargin = 20,
                               .onPressed = guard([this] { registerUser(); }),
                               .key = "registerButton"};
}

} // namespace pelmora::screens
