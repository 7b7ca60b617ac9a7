// A journey: the whole app, as main() makes it, against the real local server (in this process, on
// a free port, over a data folder of the test's own), with the real tracker on the sample camera
// clip, the real scene and the real recorder. The test drives it as a person would, by touches and
// typing on the interface, and waits for what a person would wait for.
//
// Frames run at the app's own pace, in real time: a journey takes as long as the person's. A journey
// that must not (a long random run) steps the clock instead: each frame is one frame interval of the
// app's time, a plain wait passes in coarser steps, and nothing sleeps. The threads behind the app
// (tracker, server, decoders) still run in real time, so a wait for what they do has a real deadline.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/base/clock.h"
#include "platform/ui/widget_tester.h"
#include "server.h"
#include "support/temporary_folder.h"

namespace pelmora::journeys {

enum class Pace { RealTime, SteppedClock };

// A number from the environment, for the long runs; the fallback when it is not set.
long setting(const char* name, long fallback);

class Journey : public ::testing::Test {
    pelmora::testing::TemporaryFolder scratch_;
    // Before the server, so that it holds the time from before the server starts until after the
    // app has gone.
    std::unique_ptr<ManualClock> clock_;

protected:
    explicit Journey(Pace pace = Pace::RealTime);
    ~Journey() override;

    // Starts the app (again, after quit(): a restart over the same data), in a window of so many
    // pixels, each pixelRatio of the interface's units.
    void start(ui::Size window = {390, 844}, double pixelRatio = 1);
    void quit();
    app::App& app() { return *app_; }

    // Frames until the condition holds; a failure of the test when it does not within the time (real
    // seconds, whatever the pace).
    bool waitFor(const std::function<bool()>& condition, double seconds, const std::string& what);
    void frames(int count);
    void seconds(double seconds);

    bool shows(const ui::Finder& finder);
    bool waitToShow(const ui::Finder& finder, double seconds = 10);
    // Waits for the widget, then touches its centre, and lets the interface answer.
    void tap(const ui::Finder& finder);
    void tapAt(ui::Offset point);
    // A press, so many moves a frame apart, and the release.
    void drag(ui::Offset from, ui::Offset by, int steps = 12);
    void type(const std::string& text);
    // Deletes as many characters before the cursor.
    void erase(int count);
    void back();
    void turn();

    bool avatarShown();
    // The main screen, with nothing over it.
    bool onMainScreen();
    // Back presses until the main screen shows with nothing over it; a press that finds the phone
    // on its side does nothing, so the phone is turned upright first. Returns whether it came.
    bool backToMainScreen();
    // What the avatar wears: the name of each loaded object by the slot it fills ("character" →
    // "Finn"), and the make-up on the skin of that name ("FinnSkin"), base first.
    std::map<std::string, std::string> dressed();
    std::vector<std::string> makeUp(const std::string& skin);

    // The SMS codes the server sent, newest last.
    std::vector<std::string> smsCodes();
    // On the login page: asks for a code for the new number, logs in with it and completes the
    // registration that the server then asks for; ends once the registration page has closed.
    void registerBySms(const std::string& mobile, const std::string& nickname, const std::string& password);

    // The album's recordings, and the gallery album that exports go to.
    std::filesystem::path albumFolder() const { return folder / "app" / "Album"; }
    std::filesystem::path galleryFolder() const { return folder / "app" / "videos" / "Pelmora"; }
    // Writes a screenshot of the interface to the folder named by PELMORA_SCREENSHOTS, when set.
    void screenshot(const std::string& name);

    // Called after every frame that the journey runs, to watch for what shows only briefly.
    std::function<void()> afterEachFrame;

    // Points the app at another API server, such as a proxy in front of this one.
    void useApiRoot(const std::string& root);

    // The journey's data: the server's under "server", the app's under "app". A folder of its own,
    // removed at the end, unless PELMORA_JOURNEY_FOLDER names one to use and keep: a journey run
    // in a child process works on data that outlives it.
    std::filesystem::path folder;
    std::unique_ptr<server::Server> server;

private:
    // One frame of the app, after the stepped clock has moved on by the step.
    bool frame(Duration step);

    std::vector<std::string> smsCodes_;
    int failures_ = 0;
    std::unique_ptr<app::App> app_;
};

} // namespace pelmora::journeys
