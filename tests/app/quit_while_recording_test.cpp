// Closing the app's window while a recording runs: the shell's end takes the scene down, and the
// recording manager leaves a complete file behind.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_shell.h"
#include "app/first_scene.h"
#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/preferences.h"
#include "platform/engine/frame_loop.h"
#include "platform/media/recording_reader.h"
#include "platform/ui/box.h"
#include "support/temporary_folder.h"

namespace pelmora::app {
namespace {

// The inner block ends the shell before the file is examined, because the checks are about what
// its end leaves on disk.
TEST(QuitWhileRecording, ClosingTheWindowFinishesTheFile) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The last argument 0 keeps a value that the environment already has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing::TemporaryFolder folder;
    // The folders and preferences are set up before the shell exists, so that the recording goes
    // into the temporary folder.
    app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
    files::makeFolders(folder / "data");
    Preferences::openShared(folder / "data" / "preferences.json");
    core::StoreProvider::reset();
    std::filesystem::path video;
    {
        AppShell shell({.width = 180, .height = 320});
        shell.setInterface(ui::SizedBox{});
        // Both factories return null, so the recording runs with neither a camera driver nor a
        // microphone.
        const auto scene = buildFirstScene(
            {.cameraDrivers =
                 [](facetrack::CameraBackEnd) { return std::unique_ptr<facetrack::QuorvelDriver>(); },
             .openMicrophone = [] { return std::unique_ptr<media::Microphone>(); }});
        core::StoreProvider::configure({.scene = sceneServices()});
        ASSERT_TRUE(shell.frame());
        const auto dialog = scene.replay->StartRecording();
        // The path is copied out while the scene still exists, since it is needed after the block.
        video = *scene.replay->videoLite()->videoPath;
        for (int frame = 0; frame < 20; ++frame)
            ASSERT_TRUE(shell.frame());
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // The quit event waits in SDL's queue until this frame reads it, and false is how the
        // shell says that the loop is over.
        EXPECT_FALSE(shell.frame());
    }
    EXPECT_FALSE(std::filesystem::exists(video.string() + ".part"));
    const auto facts = pelmora::testing::inspect(video);
    ASSERT_NE(facts.find("h264"), nullptr);
    // The window is 180 wide, so a width of 720 shows that the video does not take its size from
    // the window.
    EXPECT_EQ(facts.find("h264")->width, 720);
    EXPECT_GT(facts.duration, 0.1);
    // The store is shared by the whole process, so the scene's services are cleared out before
    // another test runs.
    core::StoreProvider::reset();
}

} // namespace
} // namespace pelmora::app
