// The whole app, wired: the data folders, the window with the engine and the interface, the first
// scene, the store with its services, the content catalogue and the pages. main() makes one and runs
// it; the journey tests make one too and drive it by touch. Main thread only.
#pragma once

#include <memory>

#include "app/app_shell.h"
#include "app/first_scene.h"
#include "app/options.h"

namespace pelmora::app {

class App {
public:
    // Throws with one plain line when the window, OpenGL ES or the data folder cannot be had.
    explicit App(const Options& options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppShell& shell() { return *shell_; }
    const FirstScene& scene() const { return scene_; }

    // Runs frames until the window closes; with --record, or without a display, records through
    // the interface instead and ends. Returns the exit status.
    int run();

private:
    Options options_;
    std::unique_ptr<AppShell> shell_;
    FirstScene scene_;
};

} // namespace pelmora::app
