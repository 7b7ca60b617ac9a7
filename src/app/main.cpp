// Zuvio: the app's entry point. Reads the options, sets up the folders, opens the window and runs
// the frame loop until the window closes.
#include <GLES3/gl3.h>
#include <fmt/core.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"
#include "platform/host/window.h"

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

int run(const Options& options) {
    setUpFolders(options);
    // The camera module reads its choice from the environment when it is first loaded.
    if (!options.camera.empty())
        setenv("PELMORA_CAMERA", options.camera.c_str(), 1);
    host::Window window({.width = options.width, .height = options.height});
    bool running = true;
    // Until the engine sets its own target frame rate, 60 frames a second.
    const auto frameTime = std::chrono::microseconds(16667);
    auto nextFrame = std::chrono::steady_clock::now();
    while (running) {
        nextFrame += frameTime;
        std::this_thread::sleep_until(nextFrame);
        for (const auto& event : window.poll(window.minimized() ? 0.25 : 0)) {
            if (std::holds_alternative<host::event::Quit>(event))
                running = false;
        }
        main_queue::runDue();
        glViewport(0, 0, window.width(), window.height());
        glClearColor(0.93f, 0.95f, 0.98f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        window.present();
    }
    return 0;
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
