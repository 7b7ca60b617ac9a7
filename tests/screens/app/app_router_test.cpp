#include <gtest/gtest.h>

#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/preferences.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "support/temporary_folder.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/global_context.h"

namespace pelmora::screens {
namespace {

class AppRouterTest : public ::testing::Test {
protected:
    AppRouterTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        Preferences::openShared(folder / "data" / "preferences.json");
        core::StoreProvider::reset();
    }
    testing::TemporaryFolder folder;
};

TEST_F(AppRouterTest, StartsIntoTheRouterWhoseNavigatorTheStoreReaches) {
    EXPECT_EQ(AppRouter::navigator(), nullptr) << "before the first build";
    auto routes = std::make_shared<AppRoutes>();
    routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
    routes->routes["/setting"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "settings"}; };
    ui::WidgetTester tester;
    tester.pumpWidget(makeAppRoot({.routes = routes}));
    tester.pumpAndSettle();
    ASSERT_NE(AppRouter::navigator(), nullptr);
    EXPECT_NE(widgets::GlobalContext::context(), nullptr);
    EXPECT_TRUE(tester.exists(ui::find::text("main")));

    AppNavigation navigation(
        [](const core::Page&) -> ui::Widget { return ui::Text{.data = "a page of the store"}; });
    ASSERT_NE(navigation.appNavigator(), nullptr);
    EXPECT_EQ(navigation.loginNavigator(), nullptr);
    navigation.appNavigator()->pushNamed("/setting");
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("settings")));
    navigation.appNavigator()->push({.page = core::PreviewPage{7}});
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("a page of the store")));
    EXPECT_EQ(AppRouter::navigator()->history().size(), 3u);

    // A dialog lands on the same navigator as the pages.
    widgets::AppDialogs dialogs;
    auto loading = dialogs.showLoadingDialog("Loading...");
    tester.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(AppRouter::navigator()->history().size(), 4u);
    loading->close();
    navigation.appNavigator()->pop();
    navigation.appNavigator()->pop();
    navigation.appNavigator()->pop();
    tester.pumpAndSettle();
    EXPECT_EQ(AppRouter::navigator()->history().size(), 1u);
    EXPECT_FALSE(navigation.appNavigator()->canPop());

    tester.pumpWidget(ui::Text{.data = "gone"});
    EXPECT_EQ(widgets::GlobalContext::context(), nullptr) << "withdrawn with the router";
}

TEST_F(AppRouterTest, WithoutPagesTheRouterShowsAStartPage) {
    ui::WidgetTester tester;
    tester.pumpWidget(makeAppRoot());
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("Zuvio")));
}

TEST(AppFonts, EveryFamilyTheInterfaceNamesResolves) {
    for (const auto& family : appFontFamilies())
        EXPECT_FALSE(ui::resolvedFontFamily(family).empty()) << family;
}

} // namespace
} // namespace pelmora::screens
