// How many times faster than real time the voice effect runs on one core, on 48 kHz mono in
// buffers of 1024 samples, as the microphone delivers them.
#include "scene/pitch_shifter.h"

#include "platform/engine/scene/game_object.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace pelmora::scene {
namespace {

void ShiftVoice(benchmark::State& state) {
    auto object = engine::GameObject::create("voice");
    PitchShifter& shifter = *object->addComponent<PitchShifter>(
        PitchShifter::Settings{.pitchShift = static_cast<float>(state.range(0)) / 10});
    std::vector<float> buffer(1024);
    std::size_t position = 0;
    for (auto _ : state) {
        for (float& sample : buffer)
            sample = 0.5F * std::sin(static_cast<float>(position++ % 48000) * 0.0576F);
        shifter.audioFilter(buffer, 1);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    state.counters["times_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1024 / 48000, benchmark::Counter::kIsRate);
}
BENCHMARK(ShiftVoice)->Arg(20)->Arg(8);

} // namespace
} // namespace pelmora::scene
