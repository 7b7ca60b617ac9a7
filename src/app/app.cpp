/*
 * Builds the app in one fixed order and tears it down in another. The constructor sets up the
 * folders and settings first, then the shell with its window and engine, then the scene, the store
 * that ties scene, pages and dialogs together, and last the interface. The navigation and dialog
 * objects are shared by the scene and the store, so both sides act on the same ones. run() then
 * either leaves the loop to the shell or drives it frame by frame for a recording.
 */
#include "app/app.h"

#include <cstdio>
#include <cstdlib>

#include "app/microphone_choice.h"
#include "app/record_run.h"
#include "core/net/rest_server_api.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "core/util/record_utils.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/preferences.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"
#include "platform/media/camera_sources.h"
#include "platform/media/microphone.h"
#include "platform/media/mp4_writer.h"
#include "scene/ar_manager.h"
#include "scene/content_catalogue_cache.h"
#include "scene/global_manager.h"
#include "scene/version_manager.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "screens/app/main_routes.h"
#include "screens/login/login_screen.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/video/video_player_manager.h"
#include "widgets/web/web_view_manager.h"

namespace pelmora::app {
namespace {

void setUpFolders(const Options& options) {
    // Starts from the folders beside the program. A data folder given in the options moves the
    // data, the cache and the videos, while the resources stay with the program.
    auto folders = app_paths::besideProgram();
    if (!options.dataFolder.empty()) {
        // Made absolute, so that a later change of the working directory does not move the data.
        folders.persistentData = std::filesystem::absolute(options.dataFolder);
        folders.temporaryCache = folders.persistentData / "cache";
        folders.videos = folders.persistentData / "videos";
    }
    // The folder has to exist before the preferences file inside it is opened.
    files::makeFolders(folders.persistentData);
    files::makeFolders(folders.temporaryCache);
    app_paths::set(folders);
    Preferences::openShared(folders.persistentData / "preferences.json");
    media::removeRecordingLeftovers(core::RecordUtils::getAlbumDir());
}

// What the secondary pages do to the avatar view, through the scene shell.
class PagesOverScene final : public screens::SecondaryPageScene {
public:
    void openGaussianFilter() override {
        with([](auto& global) { global.OpenGaussianFilter(); });
    }
    void closeGaussianFilter() override {
        with([](auto& global) { global.CloseGaussianFilter(); });
    }
    void forceCloseGaussianFilter() override {
        with([](auto& global) { global.ForceCloseGaussianFilter(); });
    }
    void hidePreview() override {
        with([](auto& global) { global.HidePreview(); });
    }
    void showPreview() override {
        with([](auto& global) { global.ShowPreview(); });
    }
    void holdPortrait() override { engine::Screen::setOrientation(engine::ScreenOrientation::Portrait); }
    void followDevice() override { engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation); }
    void loadAll() override {
        with([](auto& global) {
            if (auto loader = global.getARManager())
                loader->LoadAll();
        });
    }

private:
    template <class F>
    static void with(F action) {
        // The pointer is kept in a local for the length of the action, and the action gets a
        // reference that it must not store.
        if (auto global = scene::GlobalManager::Instance())
            action(*global);
    }
};

} // namespace

App::App(const Options& options) : options_(options) {
    // First of all, because the resource, bundle and catalogue paths further down are read from
    // app_paths.
    setUpFolders(options);
    core::Config::CheckSettings();
    // The camera module reads its choice from the environment when it is first loaded.
    if (!options.camera.empty())
        setenv("PELMORA_CAMERA", options.camera.c_str(), 1);
    // The scene's objects need the running engine, so the shell comes before everything that
    // creates one.
    shell_ = std::make_unique<AppShell>(
        ShellSettings{.width = options.width, .height = options.height, .pixelRatio = options.pixelRatio});
    const auto& folders = app_paths::get();
    screens::useResourceFolder(folders.resources.string());
    configureBundles(folders.resources / "bundles", folders.temporaryCache / "bundles");
    auto navigation =
        std::make_shared<screens::AppNavigation>(screens::pageFor, screens::LoginScreen::navigator);
    auto dialogs = std::make_shared<widgets::AppDialogs>();
    // The choice is made once, here, and copied into the callback; the device itself is opened
    // when the scene asks for it.
    const auto microphone = chooseMicrophone({.microphone = options.microphone,
                                              .camera = options.camera,
                                              .sampleClip = media::sampleClipIn(folders.resources)});
    scene_ = buildFirstScene({.dialogs = dialogs, .navigation = navigation, .openMicrophone = [microphone] {
                                  return media::Microphone::open(microphone);
                              }});
    core::StoreProvider::configure({.scene = sceneServices(),
                                    .navigation = navigation,
                                    .dialogs = dialogs,
                                    .analytics = std::make_shared<scene::AnalyticsManager>(),
                                    .server = std::make_shared<core::RestServerApi>()});
    scene::loadContentCatalogue("http://catalogue.pelmora/addressable/content_catalog.json",
                                folders.persistentData / "content_catalog.json");
    // The pages reach the avatar view through this object, so it is in place before the interface
    // is built.
    screens::useSecondaryPageScene(std::make_shared<PagesOverScene>());
    // The root panel's object, which holds the video player's components and the web view.
    auto panel = engine::GameObject::create("AppPanel");
    // Keeps the object through a change of scene, as the player and the web view serve the pages
    // and not one scene.
    engine::dontDestroyOnLoad(*panel);
    widgets::VideoPlayerManager::instance().initPlayer(panel);
    widgets::WebViewManager::instance().initWebView(panel);
    // Last, since the pages may use the store, the scene and the video and web managers as soon as
    // they are built.
    shell_->setInterface(screens::makeAppRoot({.routes = screens::appRoutes()}));
}

App::~App() {
    // The scene goes with the shell, while the engine is still up; the store goes after it.
    shell_.reset();
    core::StoreProvider::reset();
}

int App::run() {
    // Works on a copy, so the fallback of 8 seconds leaves the options as they were given. An
    // explicit length wins: with 5 seconds asked for and no display, 5 are recorded.
    std::optional<double> recordSeconds = options_.recordSeconds;
    if (!recordSeconds && shell_->offscreen()) {
        std::fputs("pelmora: there is no display; recording 8 seconds of the avatar instead\n", stderr);
        recordSeconds = 8;
    }
    if (!recordSeconds)
        return shell_->run();
    RecordRun recording(*shell_, *recordSeconds);
    while (shell_->frame()) {
        // An empty status means that the recording goes on; the first value ends the loop and
        // becomes the exit status.
        if (auto status = recording.afterFrame())
            return *status;
    }
    // Reached when frame() returns false before the recording gave a status, for instance because
    // the window was closed. That counts as a failure.
    std::fputs("pelmora: --record failed: the app ended first\n", stderr);
    return 1;
}

} // namespace pelmora::app
