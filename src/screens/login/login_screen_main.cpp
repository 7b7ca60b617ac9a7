/*
 * Runs the login form: typed text lives in the controllers, saveForm copies it into mobile_ and
 * code_ or password_, and the request is then built from those members. The mode flag
 * loginByPassword_ decides what the second field means and which request login starts. Asking for
 * a code also starts a countdown that holds the send button back. Requests leave through the
 * optional callbacks of the action model, and the selected calling code comes in through the view
 * model.
 */
#include "screens/login/login_screen_main.h"

#include <fmt/format.h>

#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "core/util/open_url_util.h"
#include "platform/base/text.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "screens/login/account_page_parts.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_button.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

constexpr ui::Color kDisabledGrey = 0xFF9E9E9E;
constexpr ui::Color kLinkBlue = 0xFF42A5F5;
// Must equal the first value of txtGetVerCode_: TimeDown puts this text back when the wait ends.
const std::string kGetVerCode = "获取验证码";

// The dispatcher is fetched at the tap, not when the link is built, and the URL is captured by
// value, so the link needs nothing from the page.
ui::Widget link(const std::string& text, const std::string& url) {
    return ui::FlatButton{
        .onPressed = [url] { core::OpenUrlUtil::OpenUrl(url, core::StoreProvider::store().dispatcher()); },
        .child = ui::Text{.data = text, .style = {.color = kLinkBlue, .fontSize = 16.0}},
        .padding = ui::EdgeInsets::symmetric(8, 8),
    };
}

} // namespace

// The listener keeps the clear button in step with the number, also when that button itself
// empties the field. The send-code button starts disabled, and the first typed character enables
// it.
void LoginScreenMain::State::initState() {
    enterSecondaryPage();
    mobileListener_ = mobileController_->addListener(guard([this] {
        if (mobileController_->text().empty()) {
            isShowClear_ = false;
        } else {
            canGetVerCode_ = true;
            isShowClear_ = true;
        }
        setState();
    }));
}

// The clear button's callback shares ownership of the controller, which may therefore outlive this
// state. The listener captures this state, so it has to be removed here, and the timer stopped for
// the same reason.
void LoginScreenMain::State::dispose() {
    countDownTimer_.cancel();
    mobileController_->removeListener(mobileListener_);
    leaveSecondaryPage();
}

// Releases both nodes, so the caller need not know which field has the focus.
void LoginScreenMain::State::unfocus() {
    focusNodePassWord_->unfocus();
    focusNodeMobile_->unfocus();
}

// Runs the onSaved of the form's fields, so it must come before mobile_, code_ or password_ is
// read. Without a mounted form it does nothing and the members keep their earlier values.
void LoginScreenMain::State::saveForm() {
    if (auto* form = formKey_.currentState())
        form->save();
}

// Clearing the flag lets this request start a new wait when it settles. If two requests are under
// way, the first to settle sets the flag and starts the 90 seconds; the second finds it set and
// does not restart them.
void LoginScreenMain::State::GetVerCode() {
    hasBeenLoadedData_ = false;
    saveForm();
    // The number is already saved when this runs after the frame, while the actions and the
    // calling code are read then, from the newest build.
    addPostFrameCallback([this] {
        // A copy: a dispatch may rebuild the page with new callbacks.
        const core::LoginActionModel actions = widget().actionModel;
        if (actions.startSendVerifyCode)
            actions.startSendVerifyCode();
        // Without this callback nothing is sent, so no wait starts either.
        if (!actions.sendVerifyCode)
            return;
        core::LoginParameter parameters;
        parameters.phoneCode = widget().ViewModel.selectPhoneCode;
        parameters.mobile = mobile_;
        // The action creator's promise settles however the request ends.
        actions.sendVerifyCode(std::move(parameters)).then(guard([this] { startCountDown(); }));
    });
}

// Disables the button at once, but the label changes with the first tick a second later, when 90
// has dropped to 89.
void LoginScreenMain::State::startCountDown() {
    if (hasBeenLoadedData_)
        return;
    hasBeenLoadedData_ = true;
    // Shown at once, so that the button takes no second tap before the first tick.
    setState([this] {
        // An older timer must stop first, or two would lower lastSecond_ together and the wait
        // would run at double speed. On the first wait there is no timer yet, so cancelling an
        // idle one has to be harmless.
        CancelTimer();
        canGetVerCode_ = false;
        lastSecond_ = countDownSeconds;
        countDownTimer_ = ui::Timer::periodic(std::chrono::seconds(1), guard([this] { TimeDown(); }));
    });
}

// Counts 89, 88 and so on. The 90th tick reaches 0, and the label for 0 is replaced within the
// same setState, so the last number shown is 1.
void LoginScreenMain::State::TimeDown() {
    setState([this] {
        lastSecond_ -= 1;
        txtGetVerCode_ = fmt::format("{}秒后重新获取", lastSecond_);
        if (lastSecond_ <= 0) {
            canGetVerCode_ = true;
            txtGetVerCode_ = kGetVerCode;
            CancelTimer();
        }
    });
}

void LoginScreenMain::State::CancelTimer() {
    countDownTimer_.cancel();
}

// Saves the form before building the request, so the parameters hold the text as it stands at the
// tap. The start callback runs before the request itself, and either may be absent.
void LoginScreenMain::State::login() {
    unfocus();
    saveForm();
    // Copied as in GetVerCode: the start callback may rebuild the page before the second one is
    // called.
    const core::LoginActionModel actions = widget().actionModel;
    core::LoginParameter parameters;
    parameters.phoneCode = widget().ViewModel.selectPhoneCode;
    if (loginByPassword_) {
        if (actions.startLoginByPassword)
            actions.startLoginByPassword();
        parameters.mobile = mobile_;
        // Sent exactly as typed, since a space can be part of a password.
        parameters.password = password_;
        if (actions.loginByPassword)
            actions.loginByPassword(std::move(parameters));
    } else {
        if (actions.startLoginByMobile)
            actions.startLoginByMobile();
        // Number and code lose the spaces around them, so a code typed as " 1234 " goes out as
        // "1234".
        parameters.mobile = text::trim(mobile_);
        parameters.code = text::trim(code_);
        if (actions.loginByMobile)
            actions.loginByMobile(std::move(parameters));
    }
}

// The list's top padding of 30 and the box of 50 put the logo 80 below the bar.
ui::Widget LoginScreenMain::State::build(ui::BuildContext&) {
    return AccountPageFrame{
        .color = widget().ViewModel.bgTransparent ? theme::CColors::BgBlackMaskColor
                                                  : theme::CColors::BgBlackColor,
        .clearOfEveryEdge = true,
        .onTapOutside = guard([this] { unfocus(); }),
        .bar = buildNavigationBar(),
        .padding = ui::EdgeInsets::only(20, 30, 20, 10),
        .children = {ui::SizedBox{.height = 50}, AccountLogo{}, buildInputText(), buildLoginButton(),
                     buildPrivacyArea()},
    };
}

// Supplies its own left button because the bar's built-in arrow depends on the page's route being
// able to pop, and this page is the sole route of the nested navigator. The button pops the app
// navigator instead, which closes the whole flow.
ui::Widget LoginScreenMain::State::buildNavigationBar() {
    return AccountBar{
        .title = "登录",
        .leftWidget =
            widgets::CustomButton{
                .onPressed = widget().actionModel.mainRouterPop,
                .padding = ui::EdgeInsets::only(16, 10, 16, 10),
                .child = ui::Icon{.icon = ui::IconData::named("arrow_back_ios"),
                                  .size = 24,
                                  .color = theme::CColors::White},
            },
    };
}

// Opens the list of calling codes. The choice does not return through this callback but in the
// view model of a later build; a selected 86 is shown as "+86".
ui::Widget LoginScreenMain::State::buildPhoneCodeSelector() {
    return ui::GestureDetector{
        .onTap = widget().actionModel.pushToPhoneCode,
        .child =
            ui::Row{
                .mainAxisSize = ui::MainAxisSize::Min,
                .children = {ui::Padding{.padding = ui::EdgeInsets::only(5, 2.5, 0, 0),
                                         .child = ui::Text{.data = fmt::format(
                                                               "+{}", widget().ViewModel.selectPhoneCode),
                                                           .style = theme::CTextStyle::PLargeMediumWhite}},
                             ui::Padding{.padding = ui::EdgeInsets::only(3, 5, 5, 0),
                                         .child = ui::Icon{.icon = ui::IconData::named("arrow_drop_down"),
                                                           .color = theme::CColors::White}}},
            },
    };
}

// An empty callback is what disables the button. The transparent disabled colour keeps a grey box
// from appearing behind the text, so the grey label marks the state.
ui::Widget LoginScreenMain::State::buildGetVerCodeBtn() {
    ui::TextStyle style = theme::CTextStyle::PMediumWhite;
    if (!canGetVerCode_)
        style.color = kDisabledGrey;
    return ui::FlatButton{
        .onPressed = canGetVerCode_ ? ui::Callback(guard([this] { GetVerCode(); })) : ui::Callback{},
        .child = ui::Text{.data = txtGetVerCode_, .style = style},
        .disabledColor = theme::CColors::Transparent,
    };
}

// Builds phone field, second field and mode switch under one form. The second field keeps the key
// "secret" in both modes, so a switch changes the existing field rather than making a new one. Its
// text is hidden just in password mode with the eye closed; a code is always readable.
ui::Widget LoginScreenMain::State::buildInputText() {
    ui::Widget phone = AccountField{
        .controller = mobileController_,
        .focusNode = focusNodeMobile_,
        .hintText = "请输入手机号",
        .keyboardType = ui::TextInputType::Number,
        .prefix = buildPhoneCodeSelector(),
        .suffix = isShowClear_ ? ui::Widget(ClearTextButton{
                                     .onPressed = [controller = mobileController_] { controller->clear(); }})
                               : ui::Widget{},
        .onSaved = [this](const std::string& text) { mobile_ = text; },
        .key = "mobile",
    };
    // One place for the code or the password. A switch of mode empties it, so that a typed
    // password never shows in the clear as a code.
    ui::Widget second = AccountField{
        .controller = secondController_,
        .focusNode = focusNodePassWord_,
        .hintText = loginByPassword_ ? "请输入登录密码" : "请输入验证码",
        .keyboardType = loginByPassword_ ? ui::TextInputType::Text : ui::TextInputType::Number,
        .obscureText = loginByPassword_ && !isShowPwd_,
        .suffix = loginByPassword_
                      ? ui::Widget(PasswordEyeButton{
                            .passwordShown = isShowPwd_,
                            .onPressed = guard([this] { setState([this] { isShowPwd_ = !isShowPwd_; }); })})
                      : buildGetVerCodeBtn(),
        .onSaved =
            [this](const std::string& text) {
                // Reads the mode at the time of saving, so the text lands in the member that login
                // is about to read.
                if (loginByPassword_)
                    password_ = text;
                else
                    code_ = text;
            },
        .key = "secret",
    };
    // The label names the mode the tap leads to, not the present one.
    ui::Widget modeSwitch = ui::Row{
        .mainAxisAlignment = ui::MainAxisAlignment::End,
        .children = {ui::FlatButton{
            .onPressed = guard([this] {
                // Flag and text change together, so no frame shows the old text under the new
                // mode.
                setState([this] {
                    loginByPassword_ = !loginByPassword_;
                    secondController_->clear();
                });
            }),
            .child = ui::Text{.data = loginByPassword_ ? "使用验证码登录" : "使用密码登录",
                              .style = {.color = theme::CColors::White, .fontSize = 16.0}},
        }},
    };
    // Both fields must stay under this Form, or saveForm would not reach them. The 40 either side
    // lines up with the sideMargin of the login button.
    return ui::Container{
        .color = theme::CColors::Transparent,
        .margin = ui::EdgeInsets::only(40, 0, 40, 0),
        .child = ui::Form{.child = ui::Column{.mainAxisSize = ui::MainAxisSize::Min,
                                              .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                                              .children = {AccountFormTitle{.text = "登录"}, phone, second,
                                                           modeSwitch}},
                          .key = formKey_},
    };
}

// Sits outside the Form, so login gets at the fields through formKey_.
ui::Widget LoginScreenMain::State::buildLoginButton() {
    return AccountSubmitButton{
        .text = "登录", .sideMargin = 40, .onPressed = guard([this] { login(); }), .key = "loginButton"};
}

// The notice and the links take separate rows, and the addresses are read from Config at each
// build.
ui::Widget LoginScreenMain::State::buildPrivacyArea() {
    const ui::TextStyle plain = theme::CTextStyle::PMediumWhite;
    return ui::Container{
        .margin = ui::EdgeInsets::only(0, 30, 0, 0),
        .child =
            ui::Column{
                .mainAxisSize = ui::MainAxisSize::Min,
                .children = {ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                                     .children = {ui::Text{.data = "点击登录即代表同意", .style = plain}}},
                             ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                                     .children = {link("《Zuvio用户协议》", core::Config::TermsOfService()),
                                                  ui::Text{.data = "和", .style = plain},
                                                  link("《隐私政策》", core::Config::PrivacyPolicy())}}},
            },
    };
}

} // namespace pelmora::screens
