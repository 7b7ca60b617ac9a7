#include "scene/pitch_shifter.h"

#include "platform/engine/scene/game_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>
#include "platform/media/sound_analysis.h"

namespace pelmora::scene {
namespace {

using pelmora::testing::powerAt;
using pelmora::testing::strongestFrequency;

constexpr double twoPi = 2 * std::numbers::pi;

// A shifter on an object of its own; adding it wakes and enables it.
PitchShifter& attach(PitchShifter::Settings settings) {
    static std::vector<engine::Ref<engine::GameObject>> objects;
    objects.push_back(engine::GameObject::create("voice"));
    return *objects.back()->addComponent<PitchShifter>(settings);
}

std::vector<float> sine(double frequency, double rate, std::size_t count, float amplitude = 0.5F) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(twoPi * frequency * i / rate));
    return samples;
}

double totalPower(std::span<const float> samples) {
    double sum = 0;
    for (float sample : samples)
        sum += static_cast<double>(sample) * sample;
    // A sine of amplitude a has mean square a²/2 and a one-sided DFT power of a²/4.
    return sum / samples.size() / 2;
}

float loudest(std::span<const float> samples) {
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

// Each frame spreads what it heard over its whole window, so the tone fades in from the first frame
// on, faintly, and is whole once the latency has passed.
void expectSilentForTheLatency(std::span<const float> output) {
    EXPECT_EQ(loudest(output.first(204)), 0.0F);
    EXPECT_LT(loudest(output.first(800)), 1e-3F);
    EXPECT_LT(loudest(output.first(1836)), 0.15F);
    EXPECT_GT(loudest(output.subspan(2040, 204)), 0.4F);
}

std::vector<float> shifted(float factor, std::vector<float> samples, std::size_t bufferFrames,
                           PitchShifter::Settings settings = {}) {
    settings.pitchShift = factor;
    PitchShifter& shifter = attach(settings);
    for (std::size_t start = 0; start < samples.size(); start += bufferFrames) {
        const std::size_t count = std::min(bufferFrames, samples.size() - start);
        shifter.audioFilter(std::span(samples).subspan(start, count), 1);
    }
    return samples;
}

struct ToneCase {
    float factor;
    double input;
    double expected;
};

TEST(PitchShifter, MultipliesTheFrequencyOfATone) {
    constexpr double rate = 48000;
    for (const ToneCase& tone : {ToneCase{2, 440, 880}, ToneCase{0.8F, 440, 352}, ToneCase{1, 440, 440},
                                 ToneCase{0.8F, 1000, 800}}) {
        SCOPED_TRACE(tone.factor);
        const auto output = shifted(tone.factor, sine(tone.input, rate, 48000), 480);
        const std::span steady = std::span(output).subspan(12000, 24000);
        EXPECT_NEAR(strongestFrequency(steady, rate), tone.expected, 1.5);
        // Most of the sound is the shifted tone, not the original or noise.
        EXPECT_GT(powerAt(steady, tone.expected, rate), 0.8 * totalPower(steady));
    }
}

TEST(PitchShifter, OutputTrailsInputBySilenceOfTheLatency) {
    PitchShifter& shifter = attach({});
    EXPECT_EQ(shifter.inputLatency(), 1844);
    EXPECT_EQ(shifter.stepSize(), 204);
    auto output = shifted(2, sine(440, 48000, 4000), 300);
    expectSilentForTheLatency(output);
}

TEST(PitchShifter, BufferBoundariesChangeNothing) {
    const auto input = sine(440, 48000, 20000);
    const auto whole = shifted(2, input, input.size());
    for (std::size_t bufferFrames : {1U, 17U, 204U, 1000U}) {
        SCOPED_TRACE(bufferFrames);
        EXPECT_EQ(shifted(2, input, bufferFrames), whole);
    }
    // And the result is smooth: a click would jump far further than a 0.5-amplitude 880 Hz tone.
    float largestStep = 0;
    for (std::size_t i = 4000; i + 1 < whole.size(); ++i)
        largestStep = std::max(largestStep, std::abs(whole[i + 1] - whole[i]));
    EXPECT_LT(largestStep, 0.12F);
}

TEST(PitchShifter, StereoCarriesTheShiftedFirstChannelAndLeavesAPartialFrame) {
    const auto left = sine(440, 48000, 6000);
    std::vector<float> stereo;
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> anything(-1, 1);
    for (float sample : left) {
        stereo.push_back(sample);
        stereo.push_back(anything(noise));
    }
    stereo.push_back(0.25F); // half a frame
    PitchShifter& shifter = attach({.pitchShift = 2});
    shifter.audioFilter(stereo, 2);
    const auto mono = shifted(2, left, left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(stereo[2 * i], mono[i]) << i;
        ASSERT_EQ(stereo[2 * i + 1], mono[i]) << i;
    }
    EXPECT_EQ(stereo.back(), 0.25F);
}

TEST(PitchShifter, EnablingAgainStartsFromSilence) {
    PitchShifter& shifter = attach({.pitchShift = 0.8F});
    auto first = sine(440, 48000, 5000);
    shifter.audioFilter(first, 1);
    shifter.setEnabled(false);
    auto stillFiltered = sine(440, 48000, 500);
    const auto before = stillFiltered;
    shifter.audioFilter(stillFiltered, 1);
    EXPECT_NE(stillFiltered, before);
    shifter.setEnabled(true);
    auto second = sine(440, 48000, 3000);
    shifter.audioFilter(second, 1);
    // Without the reset the tone would go on at full strength.
    EXPECT_LT(loudest(std::span(second).first(300)), 1e-3F);
    EXPECT_GT(loudest(std::span(second).subspan(2100, 204)), 0.4F);
}

TEST(PitchShifter, TheTenthMinuteIsAsCleanAsTheFirst) {
    // A low sample rate keeps ten minutes quick; the frequencies scale with it.
    constexpr double rate = 8000;
    PitchShifter& shifter = attach({.pitchShift = 2, .sampleRate = static_cast<float>(rate)});
    std::vector<float> buffer(800);
    std::vector<double> purity;
    std::size_t position = 0;
    for (int second = 0; second < 600; ++second) {
        std::vector<float> output;
        for (int part = 0; part < 10; ++part) {
            for (float& sample : buffer) {
                sample = 0.5F * static_cast<float>(std::sin(twoPi * 440 * (position % 8000) / rate));
                ++position;
            }
            shifter.audioFilter(buffer, 1);
            output.insert(output.end(), buffer.begin(), buffer.end());
        }
        if (second == 1 || second == 599)
            purity.push_back(powerAt(output, 880, rate) / totalPower(output));
    }
    ASSERT_EQ(purity.size(), 2U);
    EXPECT_GT(purity[0], 0.8);
    EXPECT_GT(purity[1], 0.97 * purity[0]);
}

TEST(PitchShifter, TheTransformRoundTrips) {
    std::vector<float> values(2 * 16);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i % 5) - 2;
    auto transformed = values;
    PitchShifter::shortTimeFourierTransform(transformed, 16, -1);
    // Bin 0 is the plain sum of the real parts.
    float sum = 0;
    for (std::size_t i = 0; i < values.size(); i += 2)
        sum += values[i];
    EXPECT_NEAR(transformed[0], sum, 1e-4);
    PitchShifter::shortTimeFourierTransform(transformed, 16, 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(transformed[i] / 16, values[i], 1e-4) << i;
}

TEST(PitchShifter, RejectsSettingsItCannotRun) {
    EXPECT_THROW(PitchShifter({.fftFrameSize = 1000}), std::invalid_argument);
    EXPECT_THROW(PitchShifter({.maxFrameLength = 1024}), std::invalid_argument);
    EXPECT_THROW(PitchShifter({.sampleRate = 0}), std::invalid_argument);
}

} // namespace
} // namespace pelmora::scene

namespace pelmora::scene {
namespace {

TEST(PitchShifter, EnablingWhileTheMicrophoneFiltersIsSafe) {
    PitchShifter& shifter = attach({.pitchShift = 2});
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    bool finite = true;
    std::thread microphone([&] {
        const auto input = sine(440, 48000, 480);
        auto buffer = input;
        while (!stop) {
            buffer = input;
            shifter.audioFilter(buffer, 1);
            for (float sample : buffer)
                finite = finite && std::isfinite(sample) && std::abs(sample) < 4;
            ++passes;
        }
    });
    for (int i = 0; i < 50; ++i) {
        shifter.setEnabled(false);
        shifter.setEnabled(true);
        const int seen = passes;
        while (passes < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    microphone.join();
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace pelmora::scene
