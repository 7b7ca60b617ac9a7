// Real MP4 recordings for the video player's and the album's tests, written offline by the app's
// own MP4 writer, and a way to wait for the player's decoding thread without moving the clock.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/ui/widget_tester.h"

namespace pelmora::widgets::testing {

struct ClipOptions {
    int width = 180; // both even
    int height = 320;
    int frameRate = 10;
    int frames = 80;
    bool sound = true;
};

// Frame n is a colour wash with a yellow bar that moves down by one step a frame, so that the shown
// frame can be told on a screenshot. Throws when the writer fails.
std::filesystem::path writeClip(const std::filesystem::path& path, ClipOptions options = {});

// The clip's first frame as a JPEG cover beside it (made by the ffmpeg program).
std::filesystem::path writeCover(const std::filesystem::path& clip, const std::filesystem::path& cover);

// Pumps frames without moving the clock until `done`, waiting for other threads to post their
// work to the main queue in between; false after ten seconds of waiting.
bool pumpUntil(ui::WidgetTester& tester, const std::function<bool()>& done);

// Steps the clock in frames of 16 ms for `duration`, letting the decoder catch up after each.
void pumpFor(ui::WidgetTester& tester, Duration duration);

} // namespace pelmora::widgets::testing
