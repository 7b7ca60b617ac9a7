// The app left running as a person would leave it, without recording: how long the avatar takes
// to show, whether memory stays flat, and how much CPU the app takes on screen and minimised.
// A table of the resident memory at each sample goes to standard output.
//
// By default a short run (30 s, sampled every 5 s; 10 s minimised); with PELMORA_BENCH_LONG=1
// (bench/run --long) the full one: 30 minutes sampled each minute, and 30 s minimised.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "whole_app.h"

namespace pelmora::bench {
namespace {

using Seconds = std::chrono::duration<double>;

bool longRun() {
    const char* value = std::getenv("PELMORA_BENCH_LONG");
    return value && std::string_view(value) == "1";
}

// Frames, paced as the app paces them, for the given time.
void runFor(app::AppShell& shell, Seconds time) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(time);
    while (std::chrono::steady_clock::now() < until)
        shell.frame();
}

// The share of one core that the process used over the frames of the given time.
double cpuPercentOver(app::AppShell& shell, Seconds time) {
    const auto before = processUsage();
    const auto start = std::chrono::steady_clock::now();
    runFor(shell, time);
    const Seconds elapsed = std::chrono::steady_clock::now() - start;
    return 100 * (processUsage().cpu - before.cpu) / elapsed;
}

void AppLeftRunning(benchmark::State& state) {
    const bool full = longRun();
    const Seconds soak = full ? Seconds(30 * 60) : Seconds(30);
    const Seconds every = full ? Seconds(60) : Seconds(5);
    const Seconds minimised = full ? Seconds(30) : Seconds(10);
    for (auto _ : state) {
        WholeApp whole;
        if (!whole.showAvatar()) {
            state.SkipWithError("the avatar did not show");
            return;
        }
        auto& shell = whole.shell();
        state.counters["avatar_s"] = whole.timeToAvatar().count();

        std::printf("%10s %10s %10s\n", "seconds", "RSS MB", "peak MB");
        const auto start = std::chrono::steady_clock::now();
        double first = 0, last = 0, highest = 0;
        for (int sample = 0;; ++sample) {
            const auto usage = processUsage();
            const Seconds at = std::chrono::steady_clock::now() - start;
            std::printf("%10.0f %10.1f %10.1f\n", at.count(), usage.residentMegabytes,
                        usage.peakResidentMegabytes);
            std::fflush(stdout);
            if (sample == 0)
                first = usage.residentMegabytes;
            last = usage.residentMegabytes;
            highest = usage.peakResidentMegabytes;
            if (at >= soak)
                break;
            runFor(shell, every * (sample + 1) - at);
        }
        state.counters["rss_first_MB"] = first;
        state.counters["rss_last_MB"] = last;
        state.counters["rss_peak_MB"] = highest;

        state.counters["cpu_shown_pct"] = cpuPercentOver(shell, minimised);
        shell.minimize();
        runFor(shell, Seconds(1));
        state.counters["cpu_minimised_pct"] = cpuPercentOver(shell, minimised);
        shell.restore();
    }
}
BENCHMARK(AppLeftRunning)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace pelmora::bench
