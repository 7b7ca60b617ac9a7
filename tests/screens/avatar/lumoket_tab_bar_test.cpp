/*
 * Checks the tab bar with its pages: which tabs it offers, how taps and drags change the page, and
 * what a choice does to the store. `show` puts the connected bar at the bottom of the screen over
 * the app's store; the tests then tap titles, answer the catalogue's queries by hand and read the
 * bar's state through `bar`. The totals that decide the optional tabs must be in the asset state
 * before `show`, because the bar takes them up only when it starts. A page is built when it is
 * first shown, so that is when a catalogue tab sends its query.
 */
#include <gtest/gtest.h>

#include "avatar_menu_fixture.h"
#include "platform/ui/box.h"
#include "platform/ui/text.h"
#include "screens/avatar/audio_effect_select_list.h"
#include "screens/avatar/common_select_list.h"
#include "screens/avatar/lumoket_tab_bar.h"
#include "screens/avatar/lumoket_tab_bar_connector.h"

namespace pelmora::screens {
namespace {

using testing::assetsPage;

class LumoketTabBarTest : public testing::AvatarMenuTest {
protected:
    void show(ui::WidgetTester& tester) {
        tester.pumpWidget(underStore(
            ui::Align{.alignment = ui::Alignment::bottomCenter(), .child = LumoketTabBarConnector{}}));
        frames(tester);
    }
    // A fixed 30 frames, 480 ms, instead of settling: a list that waits for its page keeps an
    // indicator turning, so settling would not end.
    static void frames(ui::WidgetTester& tester) {
        for (int i = 0; i < 30; ++i)
            tester.pump(std::chrono::milliseconds(16));
    }
    LumoketTabBar::State& bar(ui::WidgetTester& tester) {
        return tester.state<LumoketTabBar::State>(ui::find::type<LumoketTabBar>());
    }
    // Joins index and title, as in "2 配饰", so that one comparison covers the names, their order
    // and their numbers.
    std::vector<std::string> titles(ui::WidgetTester& tester) {
        std::vector<std::string> out;
        for (const auto& tab : bar(tester).tabs())
            out.push_back(std::to_string(tab.index) + " " + tab.title);
        return out;
    }
};

TEST_F(LumoketTabBarTest, TheOptionalTabsFollowTheTotalsAtTheStart) {
    struct Case {
        int body, accessory, material;
        std::vector<std::string> tabs;
    };
    // Three tabs are there in every case, and a total above 0 adds its own between them. The index
    // is the place in the bar and not a fixed number for the tab: 变声 is 3, then 2, then 5.
    const std::vector<Case> cases{
        {0, 5, 0, {"0 人物", "1 背景", "2 配饰", "3 变声"}},
        {0, 0, 0, {"0 人物", "1 背景", "2 变声"}},
        {1, 2, 3, {"0 人物", "1 背景", "2 服饰", "3 配饰", "4 妆容", "5 变声"}},
    };
    for (const auto& each : cases) {
        // All three totals are written for each case, because the store lives on from one case to
        // the next, along with what the dispatch below did to it.
        auto& assets = appState().assetState;
        assets.totalSizeBody = each.body;
        assets.totalSizeAccessory = each.accessory;
        assets.totalSizeMaterial = each.material;
        ui::WidgetTester tester;
        show(tester);
        EXPECT_EQ(titles(tester), each.tabs);
        for (const auto& tab : bar(tester).tabs())
            EXPECT_TRUE(tester.exists(ui::find::text(tab.title))) << tab.title;
        // Totals that change while the bar stands add no tab.
        appStore().dispatch(core::FetchAssetsSuccessAction{
            .tabType = core::TabBody, .assets = std::vector<core::Ref<core::Asset>>{}, .totalSize = 9});
        frames(tester);
        // In the first two cases a bar that followed the store would now show 服饰 as well.
        EXPECT_EQ(titles(tester), each.tabs);
    }
}

TEST_F(LumoketTabBarTest, TapsSwitchPagesThatKeepTheirStateAndDragsDoNot) {
    ui::WidgetTester tester;
    show(tester);
    ASSERT_EQ(catalogue->queries.size(), 1u) << "only the page on show is built";
    EXPECT_EQ(catalogue->queries[0].category, (std::vector<std::string>{"role", "bs-head"}));
    catalogue->reply(assetsPage(1, 6, 6));
    frames(tester);
    // Only the address is kept, to be compared at the end; nothing is read through it.
    const auto* characters = &tester.state<CommonSelectList::State>(ui::find::type<CommonSelectList>());
    EXPECT_EQ(bar(tester).tabs().size(), 3u);

    tester.tap(ui::find::text("背景"));
    frames(tester);
    EXPECT_EQ(bar(tester).selectedIndex(), 1);
    EXPECT_DOUBLE_EQ(bar(tester).pageController()->page(), 1);
    ASSERT_EQ(catalogue->queries.size(), 2u);
    EXPECT_EQ(catalogue->queries[1].category, (std::vector<std::string>{"scene"}));
    catalogue->reply(assetsPage(50, 2, 2));
    frames(tester);
    screenshot(tester, "tab_bar_portrait");

    // Starts on the strip at the bottom and pulls left, towards the voice page at index 2, so
    // there is a page that a drag could reach.
    tester.dragFrom({300, 530}, {-250, 0});
    frames(tester);
    EXPECT_DOUBLE_EQ(bar(tester).pageController()->page(), 1) << "a drag never changes the page";
    EXPECT_EQ(bar(tester).selectedIndex(), 1);

    tester.tap(ui::find::text("人物"));
    frames(tester);
    EXPECT_DOUBLE_EQ(bar(tester).pageController()->page(), 0);
    EXPECT_EQ(catalogue->queries.size(), 2u) << "the kept list asks for nothing again";
    // The tree may hold the lists of both visited tabs, so each one found is compared and not just
    // the first.
    bool same = false;
    for (auto* element : tester.findAll(ui::find::type<CommonSelectList>()))
        same = same || element->state() == characters;
    EXPECT_TRUE(same) << "the character list is found as it was left";
}

TEST_F(LumoketTabBarTest, OnAWideScreenTheStripStandsAtTheSideOneCharacterALine) {
    ui::WidgetTester tester({.size = {640, 360}});
    show(tester);
    // A line break follows every character, the last one too, so the text to look for ends with
    // one.
    EXPECT_TRUE(tester.exists(ui::find::text("人\n物\n")));
    EXPECT_TRUE(tester.exists(ui::find::text("变\n声\n")));
    const ui::Rect character = tester.rectOf(ui::find::text("人\n物\n"));
    const ui::Rect voice = tester.rectOf(ui::find::text("变\n声\n"));
    EXPECT_LT(character.bottom, voice.top) << "the buttons run downwards";
    catalogue->reply(assetsPage(1, 4, 4));
    frames(tester);
    screenshot(tester, "tab_bar_landscape");
}

TEST_F(LumoketTabBarTest, AVoiceTapChoosesTheEffectAndOnlyItWearsTheMask) {
    ui::WidgetTester tester;
    show(tester);
    tester.tap(ui::find::text("变声"));
    frames(tester);
    ASSERT_TRUE(tester.exists(ui::find::text("高音")));
    EXPECT_EQ(tester.count(ui::find::picture("Images/btn_mask")), 0u) << "nothing chosen yet";

    tester.tap(ui::find::text("高音"));
    frames(tester);
    EXPECT_EQ(tester.count(ui::find::picture("Images/btn_mask")), 1u);
    // The set holds the chosen effect alone, and the same tap writes the effect's pitch into the
    // last preset.
    EXPECT_EQ(appState().assetState.audioSelectIndex.size(), 1u);
    EXPECT_TRUE(appState().assetState.audioSelectIndex.contains(2));
    EXPECT_FLOAT_EQ(appState().userPresetState.lastPreset->presets->audioEffect->pitchShift, 2.0f);

    tester.tap(ui::find::text("低音"));
    frames(tester);
    // Still one mask: the second choice replaces the first and does not join it.
    EXPECT_EQ(tester.count(ui::find::picture("Images/btn_mask")), 1u);
    EXPECT_TRUE(appState().assetState.audioSelectIndex.contains(3));
    // The count does not say which tile wears the mask. Sharing its rectangle with the icon of the
    // low voice does.
    const ui::Rect mask = tester.rectOf(ui::find::picture("Images/btn_mask"));
    const ui::Rect icon = tester.rectOf(ui::find::picture("Images/soundL"));
    EXPECT_EQ(mask, icon);
    EXPECT_EQ(icon.width(), 80);
    screenshot(tester, "voice_list");
}

} // namespace
} // namespace pelmora::screens
