// What a stop and a start cost the thread that owns the camera, how soon frames come again, and
// what the capture thread spends on a 1280x720 frame in each layout.
#include "platform/media/camera_capture.h"

#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

#include <benchmark/benchmark.h>

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void StopThenStart(benchmark::State& state) {
    CameraCapture capture({.source = testing::sampleClip()});
    capture.start();
    capture.waitForNewest(10s);
    double stopping = 0;
    double starting = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        capture.stop();
        stopping += microsecondsSince(start);
        start = Clock::now();
        capture.start();
        starting += microsecondsSince(start);
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["stop_us"] = stopping / count;
    state.counters["start_us"] = starting / count;
}
BENCHMARK(StopThenStart)->UseRealTime();

// From start() until the first frame can be taken: opening, probing and decoding the first frame.
void FirstFrameAfterStart(benchmark::State& state) {
    CameraCapture capture({.source = testing::sampleClip()});
    for (auto _ : state) {
        capture.start();
        if (!capture.waitForNewest(10s))
            state.SkipWithError("no frame");
        state.PauseTiming();
        capture.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstFrameAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file plays at its own pace, so this clip claims a frame rate far above what decoding reaches;
// the time per frame is then what decoding and converting cost. JPEG from a webcam is full range
// and is kept so, as the camera module asks.
void DecodeAndConvert720p(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const auto clip = testing::makeClip(folder.path(), "fast.mkv",
                                        "-f lavfi -i testsrc=s=1280x720:r=10000:d=0.03 -c:v mjpeg -q:v 3 "
                                        "-pix_fmt yuvj422p");
    CameraCapture capture(
        {.source = clip, .layout = static_cast<PixelLayout>(state.range(0)), .range = ColourRange::Full});
    capture.start();
    capture.waitForNewest(10s);
    for (auto _ : state)
        if (!capture.waitForNewest(10s))
            state.SkipWithError("no frame");
}
BENCHMARK(DecodeAndConvert720p)
    ->ArgName("layout")
    ->Arg(static_cast<int>(PixelLayout::Bgra))
    ->Arg(static_cast<int>(PixelLayout::PlanarYvu420))
    ->Arg(static_cast<int>(PixelLayout::PlanarYvu422))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pelmora::media
