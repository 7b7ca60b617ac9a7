// The app's start of work as it runs: the real store, the local server over the catalogue that the
// build makes, its bundles and the first scene, with the bottom panel on the main screen.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/net/rest_server_api.h"
#include "core/storage/preference_records.h"
#include "panel_fixture.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/ui/picture.h"
#include "scene/scene_fixture.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_router.h"
#include "server.h"
#include "widgets/dialogs/app_dialogs.h"

namespace pelmora::screens {
namespace {

class FirstAvatarTest : public scene::testing::SceneTest {
protected:
    FirstAvatarTest() {
        server = std::make_unique<server::Server>(server::ServerOptions{
            .data = folder / "server",
            .catalogue = scene::testing::kCatalogueFolder,
            .keys = {"K0123456789abcdefghijklmnopqrstu", "D0123456789ABCDEFGHIJKLMNOPQRSTU"}});
        server->start();
        useServerRoot(server->root());
        ui::setResourceFolder(PELMORA_RESOURCES);
        // The scene loader's loading dialogs are the kit's, as in the app.
        scene.loader->dialogs = dialogs;
        configureStore();
    }
    void configureStore() {
        core::StoreProvider::reset();
        core::StoreProvider::configure(
            {.scene = app::sceneServices(), .navigation = navigation, .dialogs = dialogs, .server = api});
    }
    // Interface frames and engine frames, as the app's shell runs them, until the character is in
    // the scene and nothing is loading or covering the main screen.
    bool runUntilTheCharacterStands(ui::WidgetTester& tester) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // The clock stands still while the server answers, as it would for a phone that waits.
            if (api->open() > 0) {
                tester.pump();
                std::this_thread::yield();
                continue;
            }
            tester.pump(std::chrono::milliseconds(16));
            engine::asset_bundles::finishPendingWork();
            engine::frame_loop::frame();
            const auto* character = scene.loader->gameObjects().get("character");
            const bool standing = character && *character && scene.loader->pendingLoads() == 0 &&
                                  AppRouter::navigator()->history().size() == 1;
            quiet = standing ? quiet + 1 : 0;
            if (quiet > 30)
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    std::unique_ptr<server::Server> server;
    std::shared_ptr<testing::WatchedServer> api = std::make_shared<testing::WatchedServer>();
    std::shared_ptr<widgets::AppDialogs> dialogs = std::make_shared<widgets::AppDialogs>();
    std::shared_ptr<AppNavigation> navigation =
        std::make_shared<AppNavigation>([](const core::Page&) -> ui::Widget { return ui::Widget{}; });
};

TEST_F(FirstAvatarTest, AfterTheFirstFramesAndTheAnswersTheFirstCharacterStandsInTheScene) {
    ui::WidgetTester tester({.size = {390, 844}});
    tester.pumpWidget(testing::standInAppRoot());
    EXPECT_TRUE(loadedKeys().empty()) << "nothing loads before the character page is answered";
    ASSERT_TRUE(runUntilTheCharacterStands(tester)) << "the first avatar did not load";

    const auto& roles = state().assetState.roles;
    ASSERT_FALSE(roles.empty());
    EXPECT_EQ(root().id, roles.front()->asset->id) << "a new preset from the first character";
    const auto character = *scene.loader->gameObjects().get("character");
    EXPECT_EQ(character->transform().parent(), &scene.container->transform());
    EXPECT_TRUE(scene.controller->running()) << "tracking resumed";
    // The other tabs' first pages came with it.
    EXPECT_FALSE(state().assetState.bodys.empty());
    EXPECT_FALSE(state().assetState.accessorys.empty());
    EXPECT_FALSE(state().assetState.materials.empty());
    EXPECT_TRUE(state().assetState.scenes.empty()) << "the scene tab asks when it is first shown";
}

TEST_F(FirstAvatarTest, WithTheServerDownTheCachedCharactersStillGiveTheFirstAvatar) {
    // An earlier run kept the character page; this one starts with the server down.
    loadCharacters();
    const int first = state().assetState.roles.front()->asset->id;
    server->stop();
    configureStore();
    ui::WidgetTester tester({.size = {390, 844}});
    tester.pumpWidget(testing::standInAppRoot());
    ASSERT_TRUE(runUntilTheCharacterStands(tester)) << "the first avatar did not load";
    EXPECT_EQ(root().id, first);
    EXPECT_EQ(state().assetState.totalSizeRole, 0) << "the cached list, without a total";
}

} // namespace
} // namespace pelmora::screens
