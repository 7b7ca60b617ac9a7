/*
 * Opens the list of phone codes from the login page and checks loading, choosing and failing
 * against the local server. A choice travels through the store: it closes the list, changes the
 * login page's label and goes out with the next code request. Server failures are made by stopping
 * the server before the list opens, so what was loaded earlier in the same test can be told from
 * an empty list.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "platform/ui/buttons.h"
#include "screens/login/phone_code_screen_connector.h"

namespace pelmora::screens::testing {
namespace {

using namespace std::chrono_literals;

class PhoneCodeScreenTest : public AccountTest {
protected:
    // The title is checked after a single pump, before the codes have been waited for: the page
    // has to open without them. shownCode must be the label now on the login page, "+86" until
    // another code is chosen.
    void openList(ui::WidgetTester& tester, const std::string& shownCode = "+86") {
        tester.tap(ui::find::text(shownCode));
        tester.pump();
        EXPECT_TRUE(tester.exists(ui::find::text("选择区号")));
        answered(tester);
    }
};

TEST_F(PhoneCodeScreenTest, TheServersCodesAreListedAndAChoiceShowsOnTheLoginPage) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    pageScene->calls.clear();
    openList(tester);
    // The login page made these same calls when it opened; the list makes them again for itself.
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"blur", "hidePreview", "portrait"}));
    EXPECT_FALSE(tester.exists(ui::find::text("加载中")));
    EXPECT_TRUE(tester.exists(ui::find::text("中国大陆")));
    EXPECT_TRUE(tester.exists(ui::find::text("852")));
    // The dividers come with the entries: a list that failed to load has none.
    EXPECT_EQ(tester.count(ui::find::type<ui::Divider>()), 8u);

    pageScene->calls.clear();
    tester.tap(ui::find::text("中国香港"));
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.exists(ui::find::text("选择区号")));
    EXPECT_TRUE(tester.exists(ui::find::text("+852")));
    EXPECT_EQ(appState().loginState.selectPhoneCode, 852);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}));

    tester.enterText(ui::find::key("mobile"), "61234567");
    tester.tap(ui::find::text("获取验证码"));
    answered(tester);
    // The number is filed under "+852 61234567", so the lookup on the next line finds a code only
    // if the chosen prefix was sent.
    EXPECT_EQ(watched->lastLogin.phoneCode, 852);
    EXPECT_FALSE(smsCode("61234567", 852).empty());
}

TEST_F(PhoneCodeScreenTest, EachOpeningLoadsAgainAndAFailedLoadLeavesTheListAsItWas) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    openList(tester);
    // Leaves by the back arrow, without a choice, so the label has to stay at +86.
    tester.tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("+86")));

    server.stop();
    openList(tester);
    // Two openings, two requests: a list that is already loaded does not save the second one.
    EXPECT_EQ(watched->calls, (std::vector<std::string>{"LoadPhoneCodes", "LoadPhoneCodes"}));
    EXPECT_TRUE(tester.exists(ui::find::text("加载异常")));
    EXPECT_TRUE(tester.exists(ui::find::text("中国澳门"))) << "the list loaded before";

    // An entry without a name shows its number alone.
    auto nameless = std::make_shared<core::PhoneCode>();
    nameless->code = 999;
    // Sent straight to the store, as the server is stopped. The success action replaces the whole
    // list, which is why the entry loaded before is gone.
    dispatch(
        core::LoadPhoneCodesSuccessAction{.phoneCodes = std::vector<core::Ref<core::PhoneCode>>{nameless}});
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("999")));
    EXPECT_FALSE(tester.exists(ui::find::text("中国澳门")));
    tester.tap(ui::find::text("999"));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("+999")));
}

TEST_F(PhoneCodeScreenTest, AFirstLoadThatFailsShowsAnEmptyList) {
    ui::WidgetTester tester(portrait);
    start(tester);
    openLogin(tester);
    server.stop();
    openList(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("加载异常")));
    // No entries and no dividers, yet the page itself stays open with its title.
    EXPECT_EQ(tester.count(ui::find::type<ui::Divider>()), 0u);
    EXPECT_TRUE(tester.exists(ui::find::text("选择区号")));
}

TEST_F(PhoneCodeScreenTest, Looks) {
    for (const auto& [name, options] : {std::pair{"portrait", portrait}, std::pair{"landscape", landscape}}) {
        ui::WidgetTester tester(options);
        start(tester);
        openLogin(tester);
        openList(tester);
        screenshot(tester, std::string("phone_codes_") + name);
    }
}

} // namespace
} // namespace pelmora::screens::testing
