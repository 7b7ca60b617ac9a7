/*
 * Drives the preset panel through taps and typing, and compares what it asked of the api, what the
 * server then holds and what the store lists. Accounts and their presets are made before the panel
 * starts, because the start itself sends the first queries. After a tap, frames() is enough where
 * only the screen has to move, while answered() follows the steps that wait for a reply. The
 * preset on the avatar lives in the store and again in UserInfoManager, so several tests check
 * both copies after a save or a switch.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/storage/preference_records.h"
#include "panel_fixture.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "screens/app/app_router.h"
#include "screens/avatar/lumoket_tab_bar.h"
#include "screens/main/bottom_menu_connector.h"
#include "screens/main/bottom_panel.h"
#include "screens/main/preset_list_row.h"

namespace pelmora::screens {
namespace {

using testing::inRow;
using testing::presetList;
using testing::rowOf;

class BottomPanelTest : public testing::PanelTest {
protected:
    // Gives the live state, so that a test can read the page number the panel keeps, not only the
    // one it last sent.
    BottomPanel::State& panel(ui::WidgetTester& tester) {
        return tester.state<BottomPanel::State>(ui::find::type<BottomPanel>());
    }
    // Reads the controller rather than the drawn text, so an empty field gives "" even while its
    // hint is showing. It needs the save dialog open.
    std::string fieldText(ui::WidgetTester& tester) {
        return tester.state<ui::TextField::State>(ui::find::type<ui::TextField>()).controller().text();
    }
    // Opens the save dialog, types the name in place of what the field holds and confirms.
    void saveAs(ui::WidgetTester& tester, const std::string& name) {
        // Needs a signed-in user and the avatar menu open: signed out, this icon leads to the
        // login flow, and before the menu opens there is no such icon. The frames after the tap
        // let the dialog appear before anything is typed.
        tester.tap(ui::find::icon("save"));
        frames(tester);
        tester.enterText(ui::find::type<ui::TextFormField>(), name);
        tester.tap(ui::find::text("确定"));
        answered(tester);
    }
    // Refers to the preset in the store through a pointer that must not be null. Tests copy the id
    // into an int before the next save, to compare old with new.
    core::UserPresetWrapper& onAvatar() { return *appState().userPresetState.lastPreset; }
    // A preset without a name reads as "(no name)", which keeps it apart from one saved under the
    // empty name "", a case tested further down.
    std::string nameOnAvatar() { return onAvatar().presets->name.value_or("(no name)"); }
};

// Both rounds must send the catalogue queries; only the signed-in one may send a preset query as
// well.
TEST_F(BottomPanelTest, TheStartAsksForFourCataloguePagesAndTheSignedInUsersFirstPresetPage) {
    struct Case {
        bool signedIn;
        std::vector<std::string> listed;
    };
    for (const Case& each : {Case{false, {}}, Case{true, {"上班", "周末"}}}) {
        SCOPED_TRACE(each.signedIn ? "signed in" : "signed out");
        core::UserInfoManager::ClearUserInfo();
        if (each.signedIn) {
            makeAccount("13600000001", "阿明");
            savePresetOnServer("上班");
            savePresetOnServer("周末");
        }
        // The store is reset after the account is made, so the second round also shows that the
        // sign-in outlives the store and is found again at the start.
        core::StoreProvider::reset();
        // Both rounds share one api, so its records are emptied to let the counts below stand for
        // a single start.
        api->catalogueQueries.clear();
        api->presetQueries.clear();
        // A list left from before is emptied at the start.
        auto stale = std::make_shared<core::UserPresetWrapper>();
        stale->presets = std::make_shared<core::UserPreset>();
        stale->presets->name = "stale";
        appState().userPresetState.presetList = {stale};

        ui::WidgetTester tester;
        start(tester);
        // An ASSERT, since the loop below indexes all four entries and must not run on a shorter
        // list.
        ASSERT_EQ(api->catalogueQueries.size(), 4u);
        // Five categories travel in four requests because the character page asks for two at once.
        // The order counts: entry i is compared with request i.
        const std::vector<std::vector<std::string>> categories{
            {"role", "bs-head"}, {"body"}, {"accessory"}, {"material"}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(api->catalogueQueries[i].category, categories[i]);
            EXPECT_EQ(api->catalogueQueries[i].page, 1);
            EXPECT_EQ(api->catalogueQueries[i].pageSize, 20);
            EXPECT_EQ(api->catalogueQueries[i].assetId, 0);
        }
        // Shows that an answer reached the store, where the checks above cover only the requests.
        EXPECT_FALSE(appState().assetState.roles.empty()) << "the character page arrived";
        EXPECT_EQ(api->presetQueries.size(), each.signedIn ? 1u : 0u);
        EXPECT_EQ(listed(), each.listed);
        EXPECT_EQ(routesAbove(), 0u) << "the loading dialog closed";
        EXPECT_TRUE(tester.exists(ui::find::type<BottomMenuConnector>()));
        // The save button belongs to the avatar menu, which is still closed after the start.
        EXPECT_FALSE(tester.exists(ui::find::icon("save")));
    }
}

TEST_F(BottomPanelTest, ATokenTheServerRefusesAtTheStartLogsOutWithoutAStuckDialog) {
    auto user = makeAccount("13600000011", "阿明");
    // The preset is stored before the token is spoiled, so the empty list below comes from the
    // logout and not from an account without presets.
    savePresetOnServer("上班");
    user->token = "a token the server never gave";
    core::UserInfoManager::SaveUserInfo(user);
    ui::WidgetTester tester;
    start(tester);
    EXPECT_FALSE(appState().loginState.isLoggedIn);
    EXPECT_EQ(api->presetQueries.size(), 1u) << "asked once, not again after the logout";
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(routesAbove(), 0u);
    openAvatarMenu(tester);
    // The logout must also reach the buttons: save now leads to the login flow instead of the
    // dialog.
    tester.tap(ui::find::icon("save"));
    answered(tester);
    EXPECT_EQ(pagesPushed.size(), 1u) << "to the login flow";
}

TEST_F(BottomPanelTest, SignedOutBothButtonsOpenTheLoginFlowAndNoDialog) {
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    // The bottom menu gives way to the avatar menu; the two are not shown together.
    EXPECT_FALSE(tester.exists(ui::find::type<BottomMenuConnector>()));
    for (const char* button : {"save", "list"}) {
        SCOPED_TRACE(button);
        // Emptied for each button, so that a size of 1 means this tap pushed exactly one page.
        pagesPushed.clear();
        tester.tap(ui::find::icon(button));
        answered(tester);
        ASSERT_EQ(pagesPushed.size(), 1u);
        const auto* login = std::get_if<core::LoginPage>(&pagesPushed[0]);
        // get_if gives null when the page is of another kind, so this has to hold before login is
        // read.
        ASSERT_TRUE(login);
        EXPECT_TRUE(login->bgTransparent);
        EXPECT_TRUE(tester.exists(ui::find::text("stand-in page")));
        EXPECT_FALSE(tester.exists(ui::find::text("保存预设方案")));
        EXPECT_FALSE(tester.exists(ui::find::text("我的预设")));
        EXPECT_EQ(routesAbove(), 1u);
        // Takes the login page away again. Otherwise it would still lie over the panel when the
        // next button is tapped.
        dispatch(core::MainNavigatorPopAction{});
        answered(tester);
    }
    EXPECT_TRUE(api->presetSaves.empty());
    EXPECT_TRUE(api->presetQueries.empty());
}

// The name decides the id that is sent: equal to the name on the avatar, the save carries that
// preset's id and replaces it; different, or with no name there yet, it carries 0 and makes a new
// one. Here "上班" sends 0, "上班" again sends the id just given, and "周末" sends 0.
TEST_F(BottomPanelTest, SavingANamedPresetReplacesItUnderItsOwnNameAndMakesANewOneUnderAnother) {
    makeAccount("13600000002", "阿明");
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    screenshot(tester, "panel_portrait");

    tester.tap(ui::find::icon("save"));
    frames(tester);
    ASSERT_TRUE(tester.exists(ui::find::text("保存预设方案")));
    EXPECT_EQ(fieldText(tester), "") << "the preset on the avatar has no name yet";
    EXPECT_EQ(tester.findOne(ui::find::type<ui::TextFormField>())
                  .widget()
                  .as<ui::TextFormField>()
                  ->decoration.hintText,
              "请输入预设方案名称");
    tester.enterText(ui::find::type<ui::TextFormField>(), "上班");
    // The store changes while the user types; what was typed stays.
    dispatch(core::UpdateRecordTimeAction{.seconds = 3});
    frames(tester);
    EXPECT_EQ(fieldText(tester), "上班");
    screenshot(tester, "save_dialog_portrait");
    tester.tap(ui::find::text("确定"));
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("保存成功")));
    EXPECT_EQ(routesAbove(), 0u) << "the save dialog closed";
    ASSERT_EQ(api->presetSaves.size(), 1u);
    EXPECT_EQ(api->presetSaves[0].presetId, 0) << "a preset without a name is new";
    // Copied now, because later saves change the preset on the avatar and this id is compared with
    // the new one.
    const int saved = onAvatar().id;
    EXPECT_GT(saved, 0);
    EXPECT_EQ(nameOnAvatar(), "上班");
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"上班"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"上班"})) << "the list was asked for again";
    // The copy in UserInfoManager must follow the save too; it is checked for null before its id
    // is read.
    ASSERT_TRUE(core::UserInfoManager::GetUserLastPresets());
    EXPECT_EQ(core::UserInfoManager::GetUserLastPresets()->id, saved);

    // Opened again, the field holds the name; saved unchanged, it replaces that preset.
    tester.tap(ui::find::icon("save"));
    frames(tester);
    EXPECT_EQ(fieldText(tester), "上班");
    tester.tap(ui::find::text("确定"));
    answered(tester);
    EXPECT_EQ(api->presetSaves.back().presetId, saved);
    EXPECT_EQ(onAvatar().id, saved);
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"上班"}));

    saveAs(tester, "周末");
    EXPECT_EQ(api->presetSaves.back().presetId, 0);
    EXPECT_NE(onAvatar().id, saved);
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"上班", "周末"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"上班", "周末"}));

    // Cancel closes the dialog and sends nothing.
    tester.tap(ui::find::icon("save"));
    frames(tester);
    tester.enterText(ui::find::type<ui::TextFormField>(), "不要了");
    tester.tap(ui::find::text("取消"));
    answered(tester);
    EXPECT_EQ(routesAbove(), 0u);
    // Three saves so far: "上班", "上班" again and "周末". The cancelled one adds none, and the avatar
    // keeps its name.
    EXPECT_EQ(api->presetSaves.size(), 3u);
    EXPECT_EQ(nameOnAvatar(), "周末");
}

// The name on the avatar may change only once the server has accepted it. Were "乙" put there
// before a failed save, the retry would find the names equal, send the id of "甲" and overwrite
// that preset on the server.
TEST_F(BottomPanelTest, AFailedOrRefusedSaveKeepsTheOldNameSoTheRetryOverwritesNothing) {
    makeAccount("13600000003", "阿明");
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    saveAs(tester, "甲");
    const int first = onAvatar().id;
    ASSERT_GT(first, 0);

    // The server is down: the save fails, and the preset on the avatar keeps its name and id.
    stopServer();
    saveAs(tester, "乙");
    // A server that can't be reached and one that refuses have different messages; the refusal
    // comes further down.
    EXPECT_TRUE(tester.exists(ui::find::text("调用异常，请重试")));
    EXPECT_EQ(routesAbove(), 0u) << "no dialog is left open";
    EXPECT_EQ(nameOnAvatar(), "甲");
    EXPECT_EQ(onAvatar().id, first);
    EXPECT_EQ(core::UserInfoManager::GetUserLastPresets()->presets->name, "甲");

    // Back up, the retry under the new name makes a new preset; the first one is left alone.
    restartServer();
    tester.tap(ui::find::icon("save"));
    frames(tester);
    // The field starts from the name on the avatar, not from the text of the failed attempt, so
    // "乙" has to be typed again.
    EXPECT_EQ(fieldText(tester), "甲");
    tester.enterText(ui::find::type<ui::TextFormField>(), "乙");
    tester.tap(ui::find::text("确定"));
    answered(tester);
    EXPECT_EQ(api->presetSaves.back().presetId, 0);
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"甲", "乙"}));
    const int second = onAvatar().id;

    // Deleted on another device, the preset is refused under its own name; nothing else changes.
    deletePresetOnServer(second);
    saveAs(tester, "乙");
    // The names are equal, so the save goes out with the id of the deleted preset. It must not
    // turn into a new preset by falling back to 0.
    EXPECT_EQ(api->presetSaves.back().presetId, second);
    EXPECT_TRUE(tester.exists(ui::find::text("保存失败，请重试")));
    EXPECT_EQ(routesAbove(), 0u);
    EXPECT_EQ(onAvatar().id, second);
    EXPECT_EQ(nameOnAvatar(), "乙");
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"甲"}));
    // The list loses "乙" although the save was refused, so it follows the server after a failure
    // as well.
    EXPECT_EQ(listed(), (std::vector<std::string>{"甲"}));
}

TEST_F(BottomPanelTest, WhileASlowServerAnswersTheLoadingDialogHoldsAndEverythingClosesAfter) {
    makeAccount("13600000004", "阿明");
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    tester.tap(ui::find::icon("save"));
    frames(tester);
    tester.enterText(ui::find::type<ui::TextFormField>(), "慢");
    // Set after the start and the typing, so that the save is the first request to be held back.
    api->holding = true;
    tester.tap(ui::find::text("确定"));
    // Five rounds of 60 frames, 300 in all, counted as five seconds: the loading dialog must not
    // give up within that time.
    for (int second = 0; second < 5; ++second)
        frames(tester, 60);
    EXPECT_TRUE(tester.exists(ui::find::text("预设方案保存中")));
    EXPECT_EQ(routesAbove(), 2u) << "the loading dialog over the save dialog";
    // This button belongs to the save dialog underneath. If the tap got through, the count would
    // drop from 2.
    tester.tap(ui::find::text("取消"));
    frames(tester);
    EXPECT_EQ(routesAbove(), 2u) << "the loading dialog takes the taps";
    api->release();
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("保存成功")));
    // One answer closes both dialogs, from 2 to 0.
    EXPECT_EQ(routesAbove(), 0u);
    EXPECT_EQ(nameOnAvatar(), "慢");
}

TEST_F(BottomPanelTest, TheListMarksThePresetInUseSwitchesToAnotherAndDeletesOnlyTheOthers) {
    makeAccount("13600000005", "阿明");
    for (const char* name : {"一", "二", "三"})
        savePresetOnServer(name);
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    tester.tap(ui::find::icon("list"));
    frames(tester);
    ASSERT_TRUE(tester.exists(ui::find::text("我的预设")));
    // No listed preset is on the avatar yet, so all three rows offer "使用" and none is marked.
    EXPECT_EQ(tester.count(ui::find::text("使用")), 3u);
    EXPECT_FALSE(tester.exists(ui::find::text("使用中")));

    tester.tap(inRow("二", "使用"));
    answered(tester);
    EXPECT_EQ(nameOnAvatar(), "二");
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "reload"), 1) << "the avatar is rebuilt";
    EXPECT_EQ(core::UserInfoManager::GetUserLastPresets()->presets->name, "二");
    // The list closed under the avatar's loading dialog, which stays until the avatar is loaded.
    EXPECT_FALSE(tester.exists(ui::find::text("我的预设")));
    EXPECT_TRUE(tester.exists(ui::find::text("Loading...")));
    EXPECT_EQ(routesAbove(), 1u);
    // Ends the avatar's loading by hand; until then its dialog would cover the list button tapped
    // next.
    scene->closeLoads();
    settle(tester);
    EXPECT_EQ(routesAbove(), 0u);

    tester.tap(ui::find::icon("list"));
    frames(tester);
    EXPECT_TRUE(tester.exists(inRow("二", "使用中")));
    // The finder matches whole texts: the marked row's "使用中" is not counted as "使用", which leaves
    // 2 of 3.
    EXPECT_EQ(tester.count(ui::find::text("使用")), 2u);
    screenshot(tester, "preset_list_portrait");
    tester.tap(inRow("二", "使用中"));
    frames(tester);
    EXPECT_EQ(routesAbove(), 1u) << "using the preset in use does nothing";
    // Still the one rebuild from the switch; the tap on the marked row adds none.
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "reload"), 1);

    tester.tap(inRow("二", "删除"));
    frames(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("当前预设正在使用中，不能删除~")));
    EXPECT_EQ(routesAbove(), 1u);

    tester.tap(inRow("三", "删除"));
    answered(tester);
    // "二" being here also shows that the delete refused above removed nothing from the server.
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(routesAbove(), 0u) << "the list closed";

    // A delete the server refuses (gone already) is told, and the list is asked for again.
    const int first = appState().userPresetState.presetList[0]->id;
    tester.tap(ui::find::icon("list"));
    frames(tester);
    // Deleted only after the list is open, so the dialog still shows a row for "一" whose delete
    // the server will refuse.
    deletePresetOnServer(first);
    tester.tap(inRow("一", "删除"));
    answered(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("删除失败，请重试")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"二"}));
    EXPECT_EQ(routesAbove(), 0u);

    tester.tap(ui::find::icon("list"));
    frames(tester);
    tester.tap(ui::find::text("关闭"));
    settle(tester);
    EXPECT_EQ(routesAbove(), 0u);
}

// The first page brings 20 of the 45 presets, the second makes 40 and the third 45; the fourth is
// empty. Reaching the end of the open list asks for the next page.
TEST_F(BottomPanelTest, ALongListPagesInAtItsEndAndShowsTheNewRowsAtTheNextOpening) {
    makeAccount("13600000006", "阿明");
    for (int i = 1; i <= 45; ++i)
        savePresetOnServer(fmt::format("预设{:02}", i));
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    EXPECT_EQ(listed().size(), 20u);
    // The distance is far longer than the list, so one drag ends at the last row wherever it
    // began.
    const auto toTheEnd = [&] {
        tester.drag(presetList(tester), {0, -2000});
        answered(tester);
    };

    tester.tap(ui::find::icon("list"));
    frames(tester);
    toTheEnd();
    EXPECT_EQ(api->presetQueries.back().page, 2);
    EXPECT_EQ(listed().size(), 40u);
    EXPECT_TRUE(tester.exists(ui::find::text("预设20")));
    EXPECT_FALSE(tester.exists(ui::find::text("预设21"))) << "the open dialog keeps its rows";
    EXPECT_EQ(routesAbove(), 1u) << "the page's loading dialog closed, the list stays";

    tester.tap(ui::find::text("关闭"));
    settle(tester);
    tester.tap(ui::find::icon("list"));
    frames(tester);
    // Back to the top first, so that the next drag arrives at the end anew and asks for page 3.
    tester.drag(presetList(tester), {0, 2000});
    frames(tester);
    toTheEnd();
    EXPECT_TRUE(tester.exists(ui::find::text("预设40")));
    EXPECT_EQ(api->presetQueries.back().page, 3);
    EXPECT_EQ(listed().size(), 45u);
    screenshot(tester, "preset_list_scrolled");

    // Past the end the pages are empty; the list stays as it is.
    tester.drag(presetList(tester), {0, 300});
    // The short drag leaves the end, so that the next one can reach it again.
    frames(tester);
    toTheEnd();
    EXPECT_EQ(api->presetQueries.back().page, 4);
    EXPECT_EQ(listed().size(), 45u);
    // Taken after the empty page was asked for, so the check after the save counts only what the
    // save causes.
    const std::size_t asked = api->presetQueries.size();
    tester.tap(ui::find::text("关闭"));
    settle(tester);

    // A save starts the list again from page 1.
    saveAs(tester, "新的");
    ASSERT_EQ(api->presetQueries.size(), asked + 1);
    EXPECT_EQ(api->presetQueries.back().page, 1);
    // The panel's own page number goes back too, or the next drag to the end would ask for the
    // wrong page.
    EXPECT_EQ(panel(tester).page(), 1);
    // Page 1 replaces the 45 entries. Appended to them, it would make 65.
    EXPECT_EQ(listed().size(), 20u);
    EXPECT_EQ(listed().front(), "预设01");
}

TEST_F(BottomPanelTest, AnotherUserGetsTheirOwnListFromPageOne) {
    // Made first and kept for later: the account made last, "阿明", is the one signed in at the
    // start.
    const auto second = makeAccount("13600000008", "阿红");
    savePresetOnServer("红的");
    makeAccount("13600000007", "阿明");
    for (int i = 1; i <= 25; ++i)
        savePresetOnServer(fmt::format("明的{:02}", i));
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    tester.tap(ui::find::icon("list"));
    frames(tester);
    tester.drag(presetList(tester), {0, -2000});
    answered(tester);
    EXPECT_EQ(panel(tester).page(), 2);
    // Page 1 brings 20 and page 2 the other 5.
    EXPECT_EQ(listed().size(), 25u);
    tester.tap(ui::find::text("关闭"));
    settle(tester);

    const std::size_t asked = api->presetQueries.size();
    dispatch(core::LogoutAction{});
    answered(tester);
    EXPECT_TRUE(listed().empty()) << "no one's presets while logged out";
    // The list is emptied on the spot, without asking the server.
    EXPECT_EQ(api->presetQueries.size(), asked);

    core::UserInfoManager::SaveUserInfo(second);
    dispatch(core::LoginByMobileSuccessAction{.userInfo = second});
    answered(tester);
    ASSERT_EQ(api->presetQueries.size(), asked + 1);
    // The former user was at page 2. Going on from there would miss the only preset "阿红" has,
    // which is on page 1.
    EXPECT_EQ(api->presetQueries.back().page, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"红的"}));
}

TEST_F(BottomPanelTest, AUserWhoChangesWhileAPageIsOnItsWayGetsTheirOwnList) {
    const auto second = makeAccount("13600000013", "阿红");
    savePresetOnServer("红的");
    makeAccount("13600000012", "阿明");
    savePresetOnServer("明的");
    // Held before the panel is mounted, so that the very first preset page is still unanswered
    // when the user changes.
    api->holding = true;
    ui::WidgetTester tester;
    // Mounted directly instead of through start(), with only frames() after it, since no answer
    // can come while the api is holding.
    tester.pumpWidget(testing::standInAppRoot());
    frames(tester);
    ASSERT_EQ(api->presetQueries.size(), 1u);
    core::UserInfoManager::SaveUserInfo(second);
    dispatch(core::LoginByMobileSuccessAction{.userInfo = second});
    frames(tester);
    api->release();
    answered(tester);
    // One query for each user. The answer for "阿明" still arrives, but "明的" must not end up in the
    // list of "阿红".
    EXPECT_EQ(api->presetQueries.size(), 2u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"红的"}));
    EXPECT_EQ(routesAbove(), 0u);
}

// Each name differs from the one before it, so every save makes a new preset. Seven stay well
// within the first page of 20, which lets the list be compared whole.
TEST_F(BottomPanelTest, NamesOfAnyKindSaveAsTypedAndALongOneIsCutInItsRow) {
    makeAccount("13600000009", "阿明");
    std::string longName;
    // Two characters 40 times make 80, too many for one row.
    for (int i = 0; i < 40; ++i)
        longName += "很长";
    const std::vector<std::string> names{"",          longName, "🙂 smile", "a\"b\\c'd",
                                         "<b>粗</b>", "  ",     "٣ مرحبا"};
    ui::WidgetTester tester;
    start(tester);
    openAvatarMenu(tester);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        saveAs(tester, name);
        EXPECT_TRUE(tester.exists(ui::find::text("保存成功")));
        EXPECT_EQ(routesAbove(), 0u);
        EXPECT_EQ(nameOnAvatar(), name);
        // Without this wait the toast of one save could still be there to satisfy the check for
        // the next.
        frames(tester, 130); // the toast goes
    }
    EXPECT_EQ(presetNamesOnServer(), names);
    EXPECT_EQ(listed(), names);

    tester.tap(ui::find::icon("list"));
    frames(tester);
    const ui::Rect row = tester.rectOf(rowOf(longName));
    const ui::Rect cut = tester.rectOf(ui::find::text(longName));
    // The name has to end at least 100 before the row's right edge, where the buttons are.
    EXPECT_LE(cut.right, row.right - 100) << "clear of the buttons";
    EXPECT_LT(cut.height(), 30) << "one line";
    screenshot(tester, "preset_list_odd_names");
}

// The screen's width and height choose the layout, not those of the panel's box; the last two
// cases set the two against each other.
TEST_F(BottomPanelTest, TheScreensShapeDecidesTheLayoutWhateverThePanelsBox) {
    struct Case {
        ui::Size screen;
        bool upright;
        const char* name;
    };
    const std::vector<Case> cases{
        {{360, 640}, true, "portrait"},
        {{640, 360}, false, "landscape"},
        // The panel's box is taller than wide here, and wider than tall in the last one.
        {{800, 600}, false, "wide_screen_tall_box"},
        {{600, 620}, true, "upright_screen_wide_box"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each round opens the avatar menu, so a fresh store brings the panel back to the bottom
        // menu first.
        core::StoreProvider::reset();
        ui::WidgetTester tester({.size = each.screen});
        start(tester);
        const ui::Rect box = tester.rectOf(ui::find::type<BottomPanel>());
        const ui::Rect bar = tester.rectOf(ui::find::type<BottomMenuConnector>());
        if (each.upright) {
            // The bar is 220 deep and runs along the bottom, or down the right side when the
            // screen is wide. In a box that ends at 640 it starts at 420.
            EXPECT_EQ(bar, (ui::Rect{box.left, box.bottom - 220, box.right, box.bottom}));
        } else {
            EXPECT_EQ(bar, (ui::Rect{box.right - 220, box.top, box.right, box.bottom}));
        }

        openAvatarMenu(tester);
        const ui::Rect tabs = tester.rectOf(ui::find::type<LumoketTabBar>());
        // The icon buttons' default padding of 8 lies around each icon.
        const ui::Rect save = tester.rectOf(ui::find::icon("save")).inflate(8);
        const ui::Rect list = tester.rectOf(ui::find::icon("list")).inflate(8);
        if (each.upright) {
            EXPECT_EQ(tabs, (ui::Rect{box.left, box.bottom - 180, box.right, box.bottom}));
            EXPECT_EQ(save.right, box.right - 15);
            // Measured from the same edge as the tab bar: the list button begins at 210, 30 clear
            // of the bar's 180, and the save button at 270. The 60 between them hold a button of
            // 46 and a gap of 14.
            EXPECT_EQ(save.bottom, box.bottom - 270);
            EXPECT_EQ(list.right, box.right - 15);
            EXPECT_EQ(list.bottom, box.bottom - 210);
        } else {
            EXPECT_EQ(tabs, (ui::Rect{box.right - 180, box.top, box.right, box.bottom}));
            EXPECT_EQ(save.top, box.top + 15);
            EXPECT_EQ(save.right, box.right - 270);
            EXPECT_EQ(list.top, box.top + 15);
            EXPECT_EQ(list.right, box.right - 210);
        }
        // An icon of 30 with a padding of 8 on both sides.
        EXPECT_EQ(save.width(), 46);
        // The panel has no ground of its own: a tap beside its parts reaches the screen below.
        const int before = screenTaps;
        // The point lies 20 in from the left, at the end away from the tab bar: the top on an
        // upright screen, the bottom on a wide one, where the buttons are at the top.
        tester.tapAt(each.upright ? ui::Offset{box.left + 20, box.top + 20}
                                  : ui::Offset{box.left + 20, box.bottom - 20});
        frames(tester);
        EXPECT_EQ(screenTaps, before + 1);
        // In the side strip the label is written downwards, one character to a line, so its text
        // contains line breaks.
        tester.tap(ui::find::text(each.upright ? "变声" : "变\n声\n"));
        frames(tester);
        EXPECT_EQ(screenTaps, before + 1) << "the tab bar takes its own taps";
        screenshot(tester, std::string("panel_") + each.name);
    }
}

TEST_F(BottomPanelTest, OnAWideScreenTheDialogsOpenOverTheSideStrip) {
    makeAccount("13600000010", "阿明");
    savePresetOnServer("上班");
    savePresetOnServer("周末");
    ui::WidgetTester tester({.size = {640, 360}});
    start(tester);
    openAvatarMenu(tester);
    tester.tap(ui::find::icon("save"));
    frames(tester);
    tester.enterText(ui::find::type<ui::TextFormField>(), "出游");
    screenshot(tester, "save_dialog_landscape");
    tester.tap(ui::find::text("确定"));
    answered(tester);
    EXPECT_EQ(presetNamesOnServer(), (std::vector<std::string>{"上班", "周末", "出游"}));
    // Lets the toast of the save go before the list is opened and its picture taken.
    frames(tester, 130);

    tester.tap(ui::find::icon("list"));
    frames(tester);
    // A preset just saved is the one on the avatar, so its row is marked without any switching.
    EXPECT_TRUE(tester.exists(inRow("出游", "使用中")));
    screenshot(tester, "preset_list_landscape");
    tester.tap(inRow("上班", "使用"));
    answered(tester);
    EXPECT_EQ(nameOnAvatar(), "上班");
    // The switch leaves the avatar's loading dialog open here too, until the load is ended by
    // hand.
    scene->closeLoads();
    settle(tester);
    EXPECT_EQ(routesAbove(), 0u);
}

} // namespace
} // namespace pelmora::screens
