// Zuvio: the app's entry point. Reads the options, sets up the folders, opens the window and runs
// the frame loop until the window closes.
#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "app/first_scene.h"
#include "app/microphone_choice.h"
#include "app/options.h"
#include "core/net/rest_server_api.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/base/preferences.h"
#include "platform/media/camera_sources.h"
#include "platform/ui/box.h"
#include "scene/content_catalogue_cache.h"
#include "scene/version_manager.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "widgets/dialogs/app_dialogs.h"

// The camera module asks the program how far the display is turned, so that the picture it reports
// comes out upright.
extern "C" __attribute__((visibility("default"))) int pelmora_display_rotation() {
    return pelmora::DeviceProfile::current().displayRotation;
}

namespace pelmora::app {
namespace {

void setUpFolders(const Options& options) {
    auto folders = app_paths::besideProgram();
    if (!options.dataFolder.empty()) {
        folders.persistentData = std::filesystem::absolute(options.dataFolder);
        folders.temporaryCache = folders.persistentData / "cache";
        folders.videos = folders.persistentData / "videos";
    }
    files::makeFolders(folders.persistentData);
    files::makeFolders(folders.temporaryCache);
    app_paths::set(folders);
    Preferences::openShared(folders.persistentData / "preferences.json");
}

// The pages that the store opens by itself (login, registration, video preview, web page) come with
// the screens; until then a push of one shows an empty page.
ui::Widget pageFor(const core::Page&) {
    return ui::SizedBox{};
}

int run(const Options& options) {
    setUpFolders(options);
    core::Config::CheckSettings();
    // The camera module reads its choice from the environment when it is first loaded.
    if (!options.camera.empty())
        setenv("PELMORA_CAMERA", options.camera.c_str(), 1);
    AppShell shell({.width = options.width, .height = options.height, .pixelRatio = options.pixelRatio});
    const auto& folders = app_paths::get();
    screens::useResourceFolder(folders.resources.string());
    configureBundles(folders.resources / "bundles", folders.temporaryCache / "bundles");
    auto navigation = std::make_shared<screens::AppNavigation>(pageFor);
    auto dialogs = std::make_shared<widgets::AppDialogs>();
    const auto microphone = chooseMicrophone({.microphone = options.microphone,
                                              .camera = options.camera,
                                              .sampleClip = media::sampleClipIn(folders.resources)});
    buildFirstScene({.dialogs = dialogs,
                     .navigation = navigation,
                     .openMicrophone = [microphone] { return media::Microphone::open(microphone); }});
    core::StoreProvider::configure({.scene = sceneServices(),
                                    .navigation = navigation,
                                    .dialogs = dialogs,
                                    .analytics = std::make_shared<scene::AnalyticsManager>(),
                                    .server = std::make_shared<core::RestServerApi>()});
    scene::loadContentCatalogue("http://catalogue.pelmora/addressable/content_catalog.json",
                                folders.persistentData / "content_catalog.json");
    shell.setInterface(screens::makeAppRoot());
    return shell.run();
}

} // namespace
} // namespace pelmora::app

int main(int argc, char** argv) {
    using namespace pelmora;
    const auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fputs((parsed.message + "\n").c_str(), parsed.exitStatus == 0 ? stdout : stderr);
        return parsed.exitStatus;
    }
    try {
        return app::run(*parsed.options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pelmora: %s\n", failure.what());
        return 1;
    }
}
