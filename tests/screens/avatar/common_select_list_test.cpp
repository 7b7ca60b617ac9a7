/*
 * Drives the catalogue list of one tab through paging, failing refreshes and selection, with the
 * test playing the server. Showing the list sends a query, which the test reads from `queries` and
 * answers with `reply` or `fail`; a second of frames then lets the list take the answer and, where
 * it should, ask again. The number of queries after each round therefore tells whether the list
 * asked too often or not at all. The store's asset state and the tiles on screen tell what became
 * of the answers.
 */
#include <gtest/gtest.h>

#include "avatar_menu_fixture.h"
#include "core/models/model_json.h"
#include "screens/avatar/common_select_list.h"
#include "screens/avatar/common_select_list_connector.h"
#include "screens/avatar/select_tile.h"
#include "widgets/image/cached_network_image.h"

namespace pelmora::screens {
namespace {

using testing::assetsPage;

class CommonSelectListTest : public testing::AvatarMenuTest {
protected:
    // The list of one tab in a strip as high as the bottom panel's, as the tab bar holds it.
    void show(ui::WidgetTester& tester, int tabType) {
        tester.pumpWidget(underStore(CommonSelectListConnector{.tabType = tabType}));
        tester.pump();
    }
    // The loading row's indicator turns for ever, so the list never settles: a second of frames.
    static void frames(ui::WidgetTester& tester) {
        for (int i = 0; i < 60; ++i)
            tester.pump(std::chrono::milliseconds(16));
    }
    // Looked up in the tree at each call, so it is the state mounted now; the finder needs a list
    // to be on screen.
    CommonSelectList::State& list(ui::WidgetTester& tester) {
        return tester.state<CommonSelectList::State>(ui::find::type<CommonSelectList>());
    }
    // Drags the list along its axis until it stands at its end.
    void scrollToEnd(ui::WidgetTester& tester, bool horizontal = true) {
        // Twelve drags make 3360 units of finger travel. Each starts at 300, 300, so the list has
        // to cover that point in the screen size used.
        for (int i = 0; i < 12; ++i) {
            tester.dragFrom({300, 300}, horizontal ? ui::Offset{-280, 0} : ui::Offset{0, -280});
            tester.pump(std::chrono::milliseconds(16));
        }
        frames(tester);
    }
};

TEST_F(CommonSelectListTest, BuildsTheVisibleTilesAndAsksForTheNextPageAtTheEnd) {
    ui::WidgetTester tester;
    show(tester, core::TabCharacter);
    ASSERT_EQ(catalogue->queries.size(), 1u) << "a tab marked for refresh asks for page 1";
    const auto& first = catalogue->queries[0];
    EXPECT_EQ(first.page, 1);
    EXPECT_EQ(first.pageSize, 20);
    EXPECT_EQ(first.category, (std::vector<std::string>{"role", "bs-head"}));
    EXPECT_EQ(first.assetId, 0);
    EXPECT_TRUE(list(tester).isShowLoading());

    // A total of 45 makes pages of 20, 20 and 5 items.
    catalogue->reply(assetsPage(1, 20, 45));
    frames(tester);
    EXPECT_FALSE(list(tester).isShowLoading());
    EXPECT_EQ(catalogue->queries.size(), 1u) << "the flag is cleared; no second refresh";
    const auto built = tester.count(ui::find::type<SelectTile>());
    EXPECT_GT(built, 3u);
    EXPECT_LT(built, 20u) << "tiles far off screen are not built";
    const auto& image = *tester.findAll(ui::find::type<widgets::CachedNetworkImage>())
                             .front()
                             ->widget()
                             .as<widgets::CachedNetworkImage>();
    // The answer carries the bare address of the picture; the tile adds the size it wants to it.
    EXPECT_EQ(image.src, "http://127.0.0.1:9/1.png?width=240&height=240");

    // Reaching the end is what sends the query for page 2, which stays unanswered for now.
    scrollToEnd(tester);
    ASSERT_EQ(catalogue->queries.size(), 2u);
    EXPECT_EQ(catalogue->queries[1].page, 2);
    EXPECT_TRUE(tester.exists(ui::find::text("item 20")));

    // At the end again while page 2 is on its way: nothing leaves, and the page number stays.
    tester.dragFrom({100, 300}, {250, 0});
    frames(tester);
    scrollToEnd(tester);
    EXPECT_EQ(catalogue->queries.size(), 2u);
    EXPECT_EQ(list(tester).page(), 2);

    catalogue->reply(assetsPage(21, 20, 45));
    frames(tester);
    scrollToEnd(tester);
    // The end was reached a second time while page 2 was under way. Had that raised the page
    // number, this query would ask for page 4.
    ASSERT_EQ(catalogue->queries.size(), 3u);
    EXPECT_EQ(catalogue->queries[2].page, 3) << "no page is skipped";
    catalogue->reply(assetsPage(41, 5, 45));
    frames(tester);
    scrollToEnd(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("item 45")));
    EXPECT_EQ(catalogue->queries.size(), 3u) << "3 pages of 20 cover all 45";
    EXPECT_EQ(appState().assetState.roles.size(), 45u);
}

// With 20 items of 20 the page is full, so its length does not show that it is the last one; only
// the total does.
TEST_F(CommonSelectListTest, AFullLastPageAsksForNothingMore) {
    ui::WidgetTester tester;
    show(tester, core::TabCharacter);
    catalogue->reply(assetsPage(1, 20, 20));
    frames(tester);
    scrollToEnd(tester);
    EXPECT_EQ(catalogue->queries.size(), 1u);
}

// The rounds alternate between an answer with an error code and a call that fails, so both kinds
// must count towards the same limit. The loop allows eight rounds, so a list that did not stop
// would show more than five queries.
TEST_F(CommonSelectListTest, AFailingRefreshStopsAfterFiveTries) {
    // Set before the list is shown, because the first query goes out then and already carries this
    // id.
    appState().assetState.selectAssetId = 7;
    ui::WidgetTester tester;
    show(tester, core::TabScene);
    for (int i = 0; i < 8; ++i) {
        // No open call means the list has given up, and there is nothing left to answer.
        if (catalogue->pending.empty())
            break;
        if (i % 2)
            catalogue->fail();
        else
            catalogue->reply(R"({"code":50000,"assets":[]})");
        frames(tester);
    }
    EXPECT_EQ(catalogue->queries.size(), 5u);
    EXPECT_TRUE(catalogue->pending.empty());
    for (const auto& query : catalogue->queries) {
        EXPECT_EQ(query.page, 1);
        EXPECT_EQ(query.category, (std::vector<std::string>{"scene"}));
        EXPECT_EQ(query.assetId, 7) << "the scene depends on the chosen character";
    }
    // The refresh is still marked as due: giving up ends the asking, but does not pass for a
    // refresh that worked.
    EXPECT_TRUE(appState().assetState.needRefreshScene);
    EXPECT_FALSE(list(tester).isShowLoading());
    // The list itself shows only its loading row, invisible now.
    EXPECT_EQ(tester.count(ui::find::type<SelectTile>()), 0u);
}

// Four failures stop one short of the limit of five, so the fifth query is the last that can still
// bring a page. Its arrival must set the count back to 0, or a later refresh would begin with its
// tries nearly used up.
TEST_F(CommonSelectListTest, APageThatArrivesGivesBackEveryTry) {
    ui::WidgetTester tester;
    show(tester, core::TabScene);
    for (int i = 0; i < 4; ++i) {
        catalogue->fail();
        frames(tester);
    }
    catalogue->reply(assetsPage(1, 3, 3));
    frames(tester);
    EXPECT_EQ(list(tester).requestsWithoutPage(), 0);
    EXPECT_EQ(tester.count(ui::find::type<SelectTile>()), 3u);

    // Choosing a character marks the scene tab again: it asks, and the answer replaces the items.
    appStore().dispatch(core::UpdateSelectAction{.selectTabType = core::TabScene, .selectId = 2});
    appStore().dispatch(
        core::CommonSelectAction{.selectTabType = core::TabCharacter, .selectAsset = core::pictured(9)});
    tester.pump();
    // Four failed queries and one answered make five, so this is the sixth, at index 5, and it
    // carries the id of the character just chosen.
    ASSERT_EQ(catalogue->queries.size(), 6u);
    EXPECT_EQ(catalogue->queries[5].assetId, 9);
    // Items 100 and 101 take the place of 1 to 3. Were they added to them, "item 1" would still be
    // found.
    catalogue->reply(assetsPage(100, 2, 2));
    frames(tester);
    EXPECT_FALSE(tester.exists(ui::find::text("item 1")));
    EXPECT_TRUE(tester.exists(ui::find::text("item 101")));
}

TEST_F(CommonSelectListTest, ATapDressesWithUsableItemsOnlyAndEverySelectedTileIsMasked) {
    ui::WidgetTester tester({.size = {640, 360}});
    show(tester, core::TabAccessory);
    catalogue->reply(assetsPage(31, 3, 5));
    frames(tester);
    // `assetsPage` sets one flag for a whole page, so the unusable item 34 comes as a page of its
    // own, handed straight to the store. The total of 4 then equals the three items held plus this
    // one.
    appStore().dispatch(core::FetchAssetsSuccessAction{
        .tabType = core::TabAccessory,
        .assets = core::parseJsonString<core::AssetsResponse>(assetsPage(34, 1, 5, false)).assets,
        .totalSize = 4});
    frames(tester);
    // Wider than tall: the list runs downwards.
    EXPECT_LT(tester.rectOf(ui::find::text("item 31")).bottom, tester.rectOf(ui::find::text("item 32")).top);

    // Both tiles are tapped, but only 32 may reach the scene: the recorded calls hold its id and
    // no trace of 34.
    tester.tap(ui::find::text("item 32"));
    tester.tap(ui::find::text("item 34"));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"updatePresets 4 32", "loadOtherSlots"}));

    // Selects two usable items and one that is not, set in the store directly because a tap on 34
    // does nothing.
    appStore().dispatch(core::UpdateSelectAction{.selectTabType = core::TabAccessory, .selectId = 31});
    appStore().dispatch(core::UpdateSelectAction{.selectTabType = core::TabAccessory, .selectId = 33});
    appStore().dispatch(core::UpdateSelectAction{.selectTabType = core::TabAccessory, .selectId = 34});
    frames(tester);
    // The two picture names differ only by the last underscore. The counts of 2 and 1 hold because
    // the finder matches whole names; by prefix the first would give 3.
    EXPECT_EQ(tester.count(ui::find::picture("Images/btn_mask")), 2u);
    EXPECT_EQ(tester.count(ui::find::picture("Images/btn_mask_")), 1u) << "out of reach, chosen or not";
    const ui::Rect tile = tester.rectOf(ui::find::picture("Images/btn_mask_"));
    EXPECT_EQ(tile.width(), 80);
    EXPECT_EQ(tile.height(), 80);
    screenshot(tester, "select_list_landscape");
}

} // namespace
} // namespace pelmora::screens
