// What the MP4 writer sustains on a 720x1280 recording at 30 frames a second, with 48 kHz sound:
// frames encoded per second of wall time (above 30 keeps up with a live recording), and the
// process's resident memory after short and long recordings, which must not grow with length.
#include "platform/media/mp4_writer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/base/main_queue.h"
#include "support/temporary_folder.h"

namespace pelmora::media {
namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A moving gradient, so that the encoder has real work on every frame.
void paint(std::vector<std::byte>& pixels, int width, int height, int frame) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::byte* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = std::byte(x + frame * 3);
            pixel[1] = std::byte(y + frame);
            pixel[2] = std::byte((x ^ y) + frame * 2);
            pixel[3] = std::byte{255};
        }
}

void Record(benchmark::State& state) {
    constexpr int width = 720;
    constexpr int height = 1280;
    const int frames = static_cast<int>(state.range(0));
    std::vector<std::vector<std::byte>> pictures(8, std::vector<std::byte>(width * height * 4));
    for (int i = 0; i < 8; ++i)
        paint(pictures[i], width, height, i * 7);
    std::vector<float> sound(1600); // 1/30 s at 48 kHz
    double encodedPerSecond = 0;
    double memory = 0;
    for (auto _ : state) {
        testing::TemporaryFolder folder;
        const auto start = std::chrono::steady_clock::now();
        {
            Mp4Writer writer({.path = folder / "bench.mp4",
                              .width = width,
                              .height = height,
                              .audioSampleRate = 48000,
                              .audioChannels = 1,
                              .whenQueueFull = WhenQueueFull::Wait});
            for (int frame = 0; frame < frames; ++frame) {
                for (std::size_t i = 0; i < sound.size(); ++i)
                    sound[i] = 0.3F * std::sin(static_cast<float>(frame * 1600 + i) * 0.0576F);
                const auto at = std::chrono::nanoseconds(static_cast<std::int64_t>(frame * 1e9 / 30));
                writer.commitSamples(sound, at);
                writer.commitFrame(pictures[frame % 8], at);
            }
            writer.finish();
            writer.waitUntilDone();
            memory = residentMegabytes();
        }
        main_queue::runDue();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        encodedPerSecond = frames / seconds;
    }
    state.counters["frames_per_second"] = encodedPerSecond;
    state.counters["times_real_time"] = encodedPerSecond / 30;
    state.counters["resident_MB"] = memory;
}
BENCHMARK(Record)->Arg(300)->Arg(1800)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace pelmora::media
