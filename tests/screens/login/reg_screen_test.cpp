/*
 * Covers the registration page, reached in two ways: through an SMS login of a number without an
 * account, which hands over number and code, or by its route alone, which hands over nothing. The
 * tests compare the fields on screen with the parameters the watched server last received, then
 * check who is logged in and which page is left. A refusal and a stopped server give different
 * toasts, and in both cases the form keeps its text.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "core/storage/preference_records.h"
#include "platform/ui/text_field.h"
#include "screens/login/login_screen.h"

namespace pelmora::screens::testing {
namespace {

using namespace std::chrono_literals;

const ui::Finder nicknameField = ui::find::key("nickname");
const ui::Finder passwordField = ui::find::key("password");
const ui::Finder registerButton = ui::find::key("registerButton");

class RegScreenTest : public AccountTest {
protected:
    // Through the login page: an SMS-code login of a number without an account.
    void reachRegistration(ui::WidgetTester& tester, const std::string& mobile) {
        // Each test uses a number of its own, which has to be without an account, since the login
        // would otherwise close the flow. The toast of that login is waited out at the end, so a
        // later toast check cannot find it.
        openLogin(tester);
        tester.enterText(ui::find::key("mobile"), mobile);
        tester.tap(ui::find::text("获取验证码"));
        answered(tester);
        code = smsCode(mobile);
        tester.enterText(ui::find::key("secret"), code);
        tester.tap(ui::find::key("loginButton"));
        answered(tester);
        // An assertion in a helper ends the helper, not the test that called it.
        ASSERT_TRUE(tester.exists(ui::find::text("新用户注册")));
        tester.pump(2500ms);
        tester.pumpAndSettle();
    }
    // Counts the text fields in page order: 0 is the nickname, 1 the password. An index past the
    // last field throws.
    bool focused(ui::WidgetTester& tester, std::size_t index) {
        auto fields = tester.findAll(ui::find::type<ui::TextField>());
        return dynamic_cast<ui::TextField::State&>(*fields.at(index)->state()).focusNode().hasFocus();
    }

    // The code used for the login, kept to compare with the one that registration sends.
    std::string code;
};

TEST_F(RegScreenTest, ARefusedRegistrationKeepsTheFormAndTheNextTapSendsTheTrimmedNames) {
    ui::WidgetTester tester(portrait);
    start(tester);
    reachRegistration(tester, "13600000021");
    // Sent with both fields empty: the page has no check of its own and leaves the refusal to the
    // server.
    tester.tap(registerButton);
    answered(tester);
    EXPECT_EQ(watched->lastRegistration.phoneCode, 86);
    EXPECT_EQ(watched->lastRegistration.mobile, "13600000021");
    // Registration repeats the code that the login was made with; the user is not asked for a new
    // one.
    EXPECT_EQ(watched->lastRegistration.code, code);
    EXPECT_EQ(watched->lastRegistration.username, "") << "sent without a word of the page's own";
    EXPECT_EQ(watched->lastRegistration.password, "");
    EXPECT_FALSE(watched->lastRegistration.avatar);
    EXPECT_TRUE(tester.exists(ui::find::text("注册失败，请重试")));
    EXPECT_FALSE(tester.exists(ui::find::text("注册中")));
    EXPECT_TRUE(tester.exists(ui::find::text("完善注册信息")));

    tester.enterText(nicknameField, " 阿明😀 ");
    EXPECT_TRUE(tester.exists(ui::find::icon("clear")));
    // Registration trims the password, tab included, while the login page sends it exactly as
    // typed.
    tester.enterText(passwordField, "\tpass-word ");
    EXPECT_TRUE(fieldObscured(tester, 1));
    tester.tap(ui::find::icon("visibility_off"));
    tester.pumpAndSettle();
    EXPECT_FALSE(fieldObscured(tester, 1));
    // The refused form still holds the login's number and code, so this second tap succeeds with
    // the names alone changed.
    tester.tap(registerButton);
    answered(tester);

    EXPECT_EQ(watched->lastRegistration.username, "阿明😀");
    EXPECT_EQ(watched->lastRegistration.password, "pass-word");
    EXPECT_TRUE(tester.exists(ui::find::text("注册成功")));
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_TRUE(appState().loginState.isLoggedIn);
    EXPECT_EQ(core::UserInfoManager::GetUserInfo().username, "阿明😀");
    // Leaving registration gives the page scene back in the same way as closing the login page
    // does.
    EXPECT_EQ(std::vector<std::string>(pageScene->calls.end() - 3, pageScene->calls.end()),
              (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}));
}

TEST_F(RegScreenTest, ATapOnEmptySpaceUnfocusesTheNicknameOnlyAndTheClearButtonEmptiesIt) {
    ui::WidgetTester tester(portrait);
    start(tester);
    reachRegistration(tester, "13600000022");
    tester.enterText(nicknameField, "阿明");
    ASSERT_TRUE(focused(tester, 0));
    // The middle of the 390 width and near the bottom of the 844 height, where the form has
    // nothing to tap.
    tester.tapAt({195, 780});
    tester.pumpAndSettle();
    EXPECT_FALSE(focused(tester, 0));

    tester.enterText(passwordField, "pass-word");
    tester.tapAt({195, 780});
    tester.pumpAndSettle();
    EXPECT_TRUE(focused(tester, 1)) << "the password keeps its focus";

    // The password has the focus at this point, so the nickname's clear button shows and works
    // without it.
    tester.tap(ui::find::icon("clear"));
    tester.pumpAndSettle();
    EXPECT_EQ(fieldText(tester, 0), "");
    EXPECT_FALSE(tester.exists(ui::find::icon("clear")));
}

TEST_F(RegScreenTest, TheBackArrowClosesRegistrationAndLeavesTheLoginFlowClosed) {
    ui::WidgetTester tester(portrait);
    start(tester);
    reachRegistration(tester, "13600000023");
    EXPECT_EQ(LoginScreen::navigator(), nullptr);
    tester.tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    // Registration replaced the login flow, so closing it uncovers the main page and no login
    // page.
    EXPECT_FALSE(tester.exists(ui::find::text("登录")));
    EXPECT_FALSE(appState().loginState.isLoggedIn);
}

TEST_F(RegScreenTest, TheRouteWithoutALoginSendsTheFormAlone) {
    ui::WidgetTester tester(portrait);
    start(tester);
    // Opened by name, the page gets no login parameter.
    dispatch(core::MainNavigatorPushToAction{.routeName = "/reg"});
    tester.pumpAndSettle();
    tester.enterText(nicknameField, "阿明");
    tester.tap(registerButton);
    answered(tester);
    EXPECT_EQ(watched->lastRegistration.username, "阿明");
    // 0 stands where the login's phone code would be; no default such as 86 is filled in.
    EXPECT_EQ(watched->lastRegistration.phoneCode, 0);
    EXPECT_TRUE(tester.exists(ui::find::text("注册失败，请重试")));

    tester.pump(2500ms);
    // The next tap fails on the connection, not by the server's decision, hence the other toast
    // below.
    server.stop();
    tester.tap(registerButton);
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("注册异常，请重试")));
    EXPECT_FALSE(tester.exists(ui::find::text("注册中")));
    EXPECT_EQ(fieldText(tester, 0), "阿明");
}

// Opens the page by its route, which spares the SMS login. Both orientations are walked even when
// no screenshot folder is set.
TEST_F(RegScreenTest, Looks) {
    for (const auto& [name, options] : {std::pair{"portrait", portrait}, std::pair{"landscape", landscape}}) {
        ui::WidgetTester tester(options);
        start(tester);
        dispatch(core::MainNavigatorPushToAction{.routeName = "/reg"});
        tester.pumpAndSettle();
        screenshot(tester, std::string("registration_") + name);
        tester.enterText(nicknameField, "阿明");
        tester.enterText(passwordField, "pass-word");
        screenshot(tester, std::string("registration_filled_") + name);
    }
}

} // namespace
} // namespace pelmora::screens::testing
