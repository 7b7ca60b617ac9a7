/*
 * Drives the login page with typed text and taps, then checks the result on screen, in the
 * parameters that reached the watched server, and in the store and the page scene. A test makes
 * its tester, calls start and then openLogin; makeAccount, where it is needed, goes between the
 * two. After a tap that sends a request, answered has to run before the checks, because the reply
 * and the toasts or pages that follow it come later. The countdown is driven by pumped time, so an
 * extra pump of a second or more before a check changes the text to expect.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "core/storage/preference_records.h"
#include "core/util/config.h"
#include "platform/ui/text.h"
#include "screens/login/account_page_parts.h"
#include "screens/login/login_screen.h"
#include "screens/login/reg_screen.h"

namespace pelmora::screens::testing {
namespace {

using namespace std::chrono_literals;

const ui::Finder mobileField = ui::find::key("mobile");
// The page has one second field, and it takes the code or the password according to the mode. Both
// finders therefore look for the same key; their names tell the reader which mode the test is in.
const ui::Finder codeField = ui::find::key("secret");
const ui::Finder passwordField = ui::find::key("secret");
const ui::Finder loginButton = ui::find::key("loginButton");

class LoginScreenTest : public AccountTest {
protected:
    // Needs the button to show its plain label, so it cannot be used while a countdown runs. On
    // return the answer has been shown and the wait has just begun: the next full second brings
    // 89.
    void sendCode(ui::WidgetTester& tester, const std::string& mobile) {
        tester.enterText(mobileField, mobile);
        tester.tap(ui::find::text("获取验证码"));
        answered(tester);
    }
    // Past the toast on screen.
    static void toastGone(ui::WidgetTester& tester) {
        // The long pump outlasts the toast and the settling ends its fade. Without this, a toast
        // left from one step would satisfy the check for the same words in the next.
        tester.pump(2500ms);
        tester.pumpAndSettle();
    }
};

TEST_F(LoginScreenTest, TheCodeButtonWaitsForANumberAndThenCountsDownNinetySeconds) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    // The whole list is compared, so opening the page has to make these three calls in this order
    // and no others.
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"blur", "hidePreview", "portrait"}));
    // Stops the test here on null, as the next line dereferences the navigator.
    ASSERT_NE(LoginScreen::navigator(), nullptr);
    EXPECT_FALSE(LoginScreen::navigator()->canPop()) << "the login page is the flow's only page";
    // A pop with one page in the flow has to leave that page standing, which the login button
    // proves.
    dispatch(core::LoginNavigatorPopAction{});
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(loginButton));
    EXPECT_FALSE(buttonEnabled(tester, "获取验证码"));
    EXPECT_TRUE(tester.exists(ui::find::text("+86")));

    // One digit is enough: the page does not check the length of the number before it offers the
    // button.
    tester.enterText(mobileField, "1");
    EXPECT_TRUE(buttonEnabled(tester, "获取验证码"));
    tester.tap(ui::find::icon("clear"));
    tester.pumpAndSettle();
    EXPECT_EQ(fieldText(tester, 0), "");
    EXPECT_FALSE(tester.exists(ui::find::icon("clear")));
    EXPECT_TRUE(buttonEnabled(tester, "获取验证码")) << "an emptied field keeps the button";

    sendCode(tester, "13600000011");
    EXPECT_EQ(watched->calls, (std::vector<std::string>{"SendVerifyCode"}));
    EXPECT_EQ(watched->lastLogin.phoneCode, 86);
    EXPECT_FALSE(smsCode("13600000011").empty());
    EXPECT_FALSE(tester.exists(ui::find::text("发送中")));
    // The wait has begun although no number shows yet. The plain label stays, disabled, until the
    // first second has passed.
    EXPECT_FALSE(buttonEnabled(tester, "获取验证码"));

    // 90 less one second is 89.
    tester.pump(1s);
    EXPECT_TRUE(tester.exists(ui::find::text("89秒后重新获取")));
    EXPECT_FALSE(buttonEnabled(tester, "89秒后重新获取"));
    // 89 less 88 is 1, and the second after that ends the wait and brings back the plain label.
    seconds(tester, 88);
    EXPECT_TRUE(tester.exists(ui::find::text("1秒后重新获取")));
    tester.pump(1s);
    EXPECT_TRUE(buttonEnabled(tester, "获取验证码"));
    // A timer that went on past zero would change the label or disable the button in these five
    // seconds.
    tester.pump(5s);
    EXPECT_TRUE(buttonEnabled(tester, "获取验证码")) << "the wait is over for good";
    // One request for the whole test: neither clearing the field nor the end of the countdown sent
    // another.
    EXPECT_EQ(watched->sent, 1);
}

TEST_F(LoginScreenTest, EditingTheNumberDuringTheWaitAllowsANewRequestAndARefusedOneStillRestartsIt) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    sendCode(tester, "13600000012");
    // 90 less 10 leaves 80 on the button.
    seconds(tester, 10);
    EXPECT_FALSE(buttonEnabled(tester, "80秒后重新获取"));

    // The same number is typed again on purpose: the act of editing enables the button, not a
    // different value.
    tester.enterText(mobileField, "13600000012");
    EXPECT_TRUE(buttonEnabled(tester, "80秒后重新获取")) << "enabled, still counting";
    tester.tap(ui::find::text("80秒后重新获取"));
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("发送太频繁，请稍后再试"))) << "the server's own words";
    // 89 shows that the refused request started a full new wait. The old countdown would have gone
    // from 80 to 79.
    tester.pump(1s);
    EXPECT_TRUE(tester.exists(ui::find::text("89秒后重新获取")));
    EXPECT_EQ(watched->sent, 2);
}

TEST_F(LoginScreenTest, AnSmsLoginOfANewNumberOpensRegistrationWithTheTrimmedNumberAndCode) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    sendCode(tester, "13600000013");
    // Taken from the local server, in place of a message on a phone.
    const std::string code = smsCode("13600000013");
    tester.enterText(mobileField, " 13600000013\u3000");
    tester.enterText(codeField, "  " + code + " ");
    tester.tap(loginButton);
    answered(tester);

    EXPECT_EQ(watched->lastLogin.mobile, "13600000013");
    EXPECT_EQ(watched->lastLogin.code, code);
    // The password is unset, not empty: a login in code mode carries none at all.
    EXPECT_FALSE(watched->lastLogin.password);
    EXPECT_TRUE(tester.exists(ui::find::text("登录成功，请完善个人信息")));
    // An assertion rather than an expectation, because the lookup below needs a registration page
    // to exist.
    ASSERT_TRUE(tester.exists(ui::find::text("新用户注册")));
    EXPECT_EQ(LoginScreen::navigator(), nullptr) << "registration takes the place of the login flow";
    // This is a reference into the page's own widget, so it is read with no pump in between that
    // might rebuild the page.
    const auto& parameter =
        tester.findOne(ui::find::type<RegScreen>()).widget().as<RegScreen>()->ViewModel.loginParameter;
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->phoneCode, 86);
    EXPECT_EQ(parameter->mobile, "13600000013");
    EXPECT_EQ(parameter->code, code);
    // The server accepted the code, but a number without an account is not logged in until it has
    // registered.
    EXPECT_FALSE(appState().loginState.isLoggedIn);
}

TEST_F(LoginScreenTest, AnSmsLoginOfAnAccountClosesTheFlowLoggedIn) {
    ui::WidgetTester tester(portrait);
    start(tester);
    // Comes before openLogin because it goes through the store's own login requests and ends
    // logged out, so the page opens for a user who is not logged in.
    makeAccount(tester, "13600000014", "小林", "pass-word");
    openLogin(tester);
    sendCode(tester, "13600000014");
    tester.enterText(codeField, smsCode("13600000014"));
    tester.tap(loginButton);
    answered(tester);

    EXPECT_TRUE(tester.exists(ui::find::text("登录成功")));
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_EQ(LoginScreen::navigator(), nullptr);
    EXPECT_TRUE(appState().loginState.isLoggedIn);
    EXPECT_EQ(core::UserInfoManager::GetUserInfo().username, "小林");
    // Just the last three calls count here; those from opening the page are still in the list
    // before them.
    EXPECT_EQ(std::vector<std::string>(pageScene->calls.end() - 3, pageScene->calls.end()),
              (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}));
}

TEST_F(LoginScreenTest, APasswordLoginSendsTheTextsAsTypedAndARefusalLeavesThePageAsItWas) {
    ui::WidgetTester tester(portrait);
    start(tester);
    // The account's password has a space at each end, so a page that trimmed its text could not
    // log in with it.
    makeAccount(tester, "13600000015", "小林", " pass word ");
    openLogin(tester);
    tester.tap(ui::find::text("使用密码登录"));
    tester.pumpAndSettle();
    tester.enterText(mobileField, "13600000015");
    // This is what trimming would make of the real password. The refusal shows that the outer
    // spaces count.
    tester.enterText(passwordField, "pass word");
    tester.tap(loginButton);
    answered(tester);

    EXPECT_EQ(watched->lastLogin.password, "pass word");
    // Unset in password mode, as the password is in code mode.
    EXPECT_FALSE(watched->lastLogin.code);
    EXPECT_TRUE(tester.exists(ui::find::text("登录失败，请重试")));
    EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
    // The link names the mode it leads to, so this text means that the password mode is showing.
    EXPECT_TRUE(tester.exists(ui::find::text("使用验证码登录"))) << "still in password mode";
    EXPECT_EQ(fieldText(tester, 0), "13600000015");
    EXPECT_EQ(fieldText(tester, 1), "pass word");
    EXPECT_FALSE(appState().loginState.isLoggedIn);

    toastGone(tester);
    tester.enterText(passwordField, " pass word ");
    tester.tap(loginButton);
    answered(tester);
    EXPECT_TRUE(appState().loginState.isLoggedIn);
    EXPECT_FALSE(tester.exists(ui::find::text("登录成功"))) << "a password login shows no toast";
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    // A login also hands the username to the scene, not just to the store.
    EXPECT_EQ(scene->label, "小林");
}

TEST_F(LoginScreenTest, SwitchingModesEmptiesTheSecondFieldSoThatThePasswordNeverShowsInTheClear) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    tester.enterText(codeField, "123456");
    tester.tap(ui::find::text("使用密码登录"));
    tester.pumpAndSettle();
    // The eye belongs to the password mode, so finding it proves the switch before the field is
    // read.
    ASSERT_TRUE(tester.exists(ui::find::icon("visibility_off")));
    EXPECT_EQ(fieldText(tester, 1), "");
    tester.enterText(passwordField, "secret-1");
    EXPECT_TRUE(fieldObscured(tester, 1));
    // The icon shows the present state: visibility_off while the text is dots, visibility once it
    // is readable.
    tester.tap(ui::find::icon("visibility_off"));
    tester.pumpAndSettle();
    EXPECT_FALSE(fieldObscured(tester, 1));
    EXPECT_TRUE(tester.exists(ui::find::icon("visibility")));

    tester.tap(ui::find::text("使用验证码登录"));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.exists(ui::find::text("获取验证码")));
    EXPECT_EQ(fieldText(tester, 1), "") << "the typed password stays out of the code field";
    EXPECT_FALSE(fieldObscured(tester, 1));
    tester.tap(ui::find::text("使用密码登录"));
    tester.pumpAndSettle();
    EXPECT_EQ(fieldText(tester, 1), "");
    EXPECT_FALSE(fieldObscured(tester, 1)) << "the eye keeps its choice";
    // Leaves a password behind before the last switch, so that the login below would send
    // "secret-2" as the code if the field were not emptied.
    tester.enterText(passwordField, "secret-2");
    EXPECT_EQ(fieldText(tester, 1), "secret-2");
    tester.tap(ui::find::text("使用验证码登录"));
    tester.pumpAndSettle();

    // What the login sends comes from the field on screen.
    tester.enterText(mobileField, "13600000016");
    tester.tap(loginButton);
    answered(tester);
    // In code mode an empty code is sent as an empty string, while the password stays unset.
    EXPECT_EQ(watched->lastLogin.code, "");
    EXPECT_FALSE(watched->lastLogin.password);
}

TEST_F(LoginScreenTest, OddTextIsSentAsItIsAndTheServerDecides) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    // Nothing, blanks, an emoji with a trailing tab, and 2000 digits: each has to reach the server
    // and come back as an ordinary refusal, with the page still usable.
    for (const std::string& text :
         {std::string(), std::string("   "), std::string("手机号😀 \t"), std::string(2000, '7')}) {
        // Keeps the failure message short for the 2000 digits. The cut is in bytes, and the emoji
        // text has 15, so it stays whole.
        SCOPED_TRACE(text.substr(0, 20));
        tester.enterText(mobileField, text);
        tester.enterText(codeField, text);
        tester.tap(loginButton);
        answered(tester);
        EXPECT_TRUE(tester.exists(ui::find::text("登录失败，请重试")));
        EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
        EXPECT_TRUE(tester.exists(loginButton));
        // Each round expects the same toast, so the last one has to be gone before the next tap.
        toastGone(tester);
    }
    // The last round's number arrived at full length: nothing on the way shortens it.
    EXPECT_EQ(watched->lastLogin.mobile, std::string(2000, '7'));

    tester.enterText(mobileField, "手机号😀");
    tester.tap(ui::find::text("获取验证码"));
    answered(tester);
    EXPECT_EQ(watched->lastLogin.mobile, "手机号😀");
    EXPECT_TRUE(tester.exists(ui::find::text("手机号格式不正确")));
    EXPECT_FALSE(buttonEnabled(tester, "获取验证码")) << "a refused request still starts the wait";
}

TEST_F(LoginScreenTest, ASlowServerKeepsItsDialogUntilItAnswersAndOneThatIsDownGetsTheFailureToast) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    // Set before the tap, so that the answer to this login is already held back.
    watched->holdAnswers = true;
    tester.enterText(mobileField, "13600000017");
    tester.tap(loginButton);
    // Waits for the reply to arrive without expecting it on screen, which answered would do; the
    // reply is still held.
    waitForAnswers();
    // Twenty frames of 250 ms are five seconds, during which the dialog may not give up by itself.
    for (int frame = 0; frame < 20; ++frame)
        tester.pump(250ms);
    EXPECT_TRUE(tester.exists(ui::find::text("登录中")));
    // Cleared before the release, so that the answers to later requests pass straight through.
    watched->holdAnswers = false;
    watched->release();
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
    EXPECT_TRUE(tester.exists(ui::find::text("登录失败，请重试")));
    toastGone(tester);

    // From here on a request fails instead of being refused, and the toast for a code login has
    // other words: 登录异常 in place of 登录失败.
    server.stop();
    tester.tap(loginButton);
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("登录异常，请重试")));
    EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
    toastGone(tester);

    tester.tap(ui::find::text("使用密码登录"));
    tester.pumpAndSettle();
    tester.tap(loginButton);
    answered(tester);
    EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
    EXPECT_TRUE(tester.exists(loginButton)) << "no toast for a password login, and the page stays";

    tester.tap(ui::find::text("使用验证码登录"));
    tester.pumpAndSettle();
    tester.tap(ui::find::text("获取验证码"));
    answered(tester);
    EXPECT_FALSE(tester.exists(ui::find::text("发送中")));
    tester.pump(1s);
    // The wait starts even when the request for a code did not reach a server.
    EXPECT_TRUE(tester.exists(ui::find::text("89秒后重新获取")));
    // Each failure above has to clear the loading flag; one that left it set would show here.
    EXPECT_FALSE(appState().loginState.loading);
}

TEST_F(LoginScreenTest, TheLinksOpenTheWebPagesAndTheBackArrowClosesTheFlow) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    tester.tap(ui::find::text("《Zuvio用户协议》"));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("web page")));
    // The web page lies on the main navigator, above the login flow, so popping that one returns
    // to the login page.
    dispatch(core::MainNavigatorPopAction{});
    tester.pumpAndSettle();
    tester.tap(ui::find::text("《隐私政策》"));
    tester.pumpAndSettle();
    dispatch(core::MainNavigatorPopAction{});
    tester.pumpAndSettle();
    EXPECT_EQ(webPages,
              (std::vector<std::string>{core::Config::TermsOfService(), core::Config::PrivacyPolicy()}));

    // A countdown that runs as the page closes ends with it.
    sendCode(tester, "13600000018");
    // Emptied so that the comparison below sees the closing calls alone.
    pageScene->calls.clear();
    tester.tap(ui::find::icon("arrow_back_ios"));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_EQ(LoginScreen::navigator(), nullptr);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}));
    // Gives a tick that outlived its page five seconds to show itself, with the page already gone.
    tester.pump(5s);
    tester.pumpAndSettle();

    // The edge swipe closes the whole flow too: the login page is the first of its own navigator.
    openLogin(tester);
    // Starts 2 from the left edge, where the swipe is recognised, and covers 300 of the 390 width.
    tester.dragFrom({2, 400}, {300, 0});
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_EQ(LoginScreen::navigator(), nullptr);
}

// Checks no pictures itself: files are written when the screenshot folder is set. Without it, the
// test still walks both backgrounds and both modes in each orientation.
TEST_F(LoginScreenTest, Looks) {
    for (const auto& [name, options] : {std::pair{"portrait", portrait}, std::pair{"landscape", landscape}}) {
        ui::WidgetTester tester(options);
        start(tester);
        openLogin(tester, true);
        screenshot(tester, std::string("login_code_transparent_") + name);
        // Closes the first login flow so that the opaque one opens over the main page again.
        dispatch(core::MainNavigatorPopAction{});
        tester.pumpAndSettle();
        openLogin(tester, false);
        tester.enterText(mobileField, "13600000019");
        screenshot(tester, std::string("login_code_opaque_") + name);
        // Scrolls the page up by dragging its logo before the mode link is tapped; in landscape
        // the screen is just 390 high.
        tester.drag(ui::find::type<AccountLogo>(), {0, -300});
        tester.pumpAndSettle();
        tester.tap(ui::find::text("使用密码登录"));
        tester.pumpAndSettle();
        tester.enterText(passwordField, "secret");
        screenshot(tester, std::string("login_password_opaque_") + name);
    }
}

} // namespace
} // namespace pelmora::screens::testing
