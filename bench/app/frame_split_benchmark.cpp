// Where a frame of the whole app goes while it records: the app as main() makes it, without a
// display, against the local server in this process, with the tracker on the sample camera clip.
// Each section (every kind of component by its type, the rendering, what runs after it such as
// the recording's camera input, and the interface) is reported in milliseconds a frame, and so is
// what of it lies in the GL driver and what is the app's own.
//
// The same frames measure how soon the avatar follows the camera: at the end of each frame (just
// before the picture is shown) the tracking controller names the camera frame its poses come
// from, stamped with its arrival; the delay of a camera frame is the number of frames shown from
// its arrival up to the first that shows it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "facetrack/quorvel_controller.h"
#include "platform/engine/frame_loop.h"

#include "platform/engine/frame_profile.h"
#include "scene/replay_manager.h"
#include "whole_app.h"

namespace pelmora::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t microsecondsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Frames shown, with the arrival of the camera frame behind each one's avatar.
struct ShownFrames {
    std::vector<std::uint64_t> shownAt;
    std::vector<std::optional<std::uint64_t>> arrival;

    // For each camera frame that was shown, the frames shown from its arrival to the first that
    // shows it, that one included.
    struct Delay {
        int frames = 0;
        double milliseconds = 0;
    };
    std::vector<Delay> delays() const {
        std::vector<Delay> out;
        for (std::size_t frame = 0; frame < shownAt.size(); ++frame) {
            if (!arrival[frame] || (frame > 0 && arrival[frame - 1] == arrival[frame]))
                continue;
            // The frames before the first one recorded are not known; such a camera frame is left out.
            if (*arrival[frame] < shownAt.front())
                continue;
            int count = 0;
            for (std::size_t before = 0; before <= frame; ++before)
                count += shownAt[before] >= *arrival[frame] ? 1 : 0;
            out.push_back({count, static_cast<double>(shownAt[frame] - *arrival[frame]) / 1000});
        }
        return out;
    }
};

void WholeAppFrameWhileRecording(benchmark::State& state) {
    WholeApp whole;
    if (!whole.showAvatar()) {
        state.SkipWithError("the avatar did not show");
        return;
    }
    auto& app = whole.app();
    auto dialog = app.scene().replay->StartRecording();
    for (int i = 0; i < 30; ++i)
        app.shell().frame();
    engine::frame_profile::reset();
    engine::frame_profile::setEnabled(true);
    ShownFrames shown;
    const auto listener = engine::frame_loop::addEndOfFrameListener([&] {
        shown.shownAt.push_back(microsecondsNow());
        shown.arrival.push_back(app.scene().controller ? app.scene().controller->poseFrameArrival()
                                                       : std::nullopt);
    });
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto usage = processUsage();
    for (auto _ : state) {
        app.shell().frame();
        ++frames;
    }
    engine::frame_profile::setEnabled(false);
    engine::frame_loop::removeEndOfFrameListener(listener);
    const auto perFrame = [&](std::chrono::nanoseconds total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(frames);
    };
    double driver = 0, waiting = 0;
    for (const auto& section : engine::frame_profile::sections()) {
        const double milliseconds = perFrame(section.total);
        if (engine::frame_profile::insideDriver(section.name))
            driver += milliseconds;
        else if (section.name == "waiting for the next frame")
            waiting += milliseconds;
        if (milliseconds >= 0.01)
            state.counters[section.name] = milliseconds;
    }
    // The frame's work is its time less the wait for the next one; the app's own part of it is
    // whatever is not spent in the GL driver.
    const double work = perFrame(std::chrono::steady_clock::now() - start) - waiting;
    state.counters["work"] = work;
    state.counters["in GL"] = driver;
    state.counters["own"] = work - driver;
    state.counters["own share"] = (work - driver) / work;
    // What every thread (the GL driver's, the encoder's, the camera's) used, which a busy machine
    // stretches less than the frame's time.
    state.counters["CPU all threads"] =
        perFrame(std::chrono::duration_cast<std::chrono::nanoseconds>(processUsage().cpu - usage.cpu));
    const auto delays = shown.delays();
    if (delays.empty()) {
        state.SkipWithError("no camera frame reached the avatar");
    } else {
        int longest = 0, overTwo = 0;
        double milliseconds = 0;
        for (const auto& delay : delays) {
            longest = std::max(longest, delay.frames);
            overTwo += delay.frames > 2 ? 1 : 0;
            milliseconds += delay.milliseconds;
        }
        state.counters["camera delay max"] = longest;
        state.counters["camera delay over 2"] = overTwo;
        state.counters["camera delay ms"] = milliseconds / static_cast<double>(delays.size());
        state.counters["camera frames shown"] = static_cast<double>(delays.size());
    }
    app.scene().replay->StopRecording();
    dialog.reset();
}
BENCHMARK(WholeAppFrameWhileRecording)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pelmora::bench
