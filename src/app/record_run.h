// The app's --record SECONDS: a run without a person. Once the avatar shows, it presses record,
// lets the recording run, then presses pause and save on the interface as a user would, waits for
// the finished file and its row in the album, prints the file's path as the last line and ends the
// app. Any step that fails, or takes far too long, ends it with a one-line reason.
//
// Main thread; stepped after each frame.
#pragma once

#include <optional>
#include <string>

#include "app/app_shell.h"
#include "platform/base/routine.h"

namespace pelmora::app {

class RecordRun {
public:
    RecordRun(AppShell& shell, double seconds);
    RecordRun(const RecordRun&) = delete;
    RecordRun& operator=(const RecordRun&) = delete;

    // After each frame: the app's exit status once the run is over.
    std::optional<int> afterFrame();

private:
    Routine run();
    Routine tap(std::string picture, std::string step);

    AppShell& shell_;
    double seconds_;
    Routine routine_;
};

} // namespace pelmora::app
