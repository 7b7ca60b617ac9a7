/*
 * Checks opening a sound device through SDL and playing a file in place of one, both behind the
 * same callback. The device test steers SDL through an environment variable, which it removes at
 * the end because it would hold for the rest of the process. The file tests use a hand-driven
 * clock, so the number of samples due follows from the time advanced and not from the machine's
 * speed.
 */
#include "platform/media/microphone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/base/clock.h"
#include "support/temporary_folder.h"
#include "test_clips.h"

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;

TEST(Microphone, AMachineWithoutSoundHasNoMicrophoneAndNoError) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(microphoneNames().empty());
    EXPECT_EQ(Microphone::open(), nullptr);
    // SDL's stand-in driver offers a microphone that hears silence, and nothing else.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // An unknown device gives null, whereas a bad file throws, as the last test shows.
    EXPECT_EQ(Microphone::open({.device = "no such device"}), nullptr);
    if (auto microphone = Microphone::open()) {
        EXPECT_GT(microphone->sampleRate(), 0);
        EXPECT_GT(microphone->channels(), 0);
        microphone->start([](std::span<float>, int) {});
        microphone->stop();
        microphone->stop();
    }
    unsetenv("SDL_AUDIODRIVER");
}

TEST(Microphone, AFilePlaysAtTheClocksPaceThroughTheCallback) {
    testing::TemporaryFolder folder;
    const auto clip = testing::makeClip(folder.path(), "tone.wav",
                                        "-f lavfi -i sine=frequency=440:sample_rate=16000:duration=1");
    ManualClock manual;
    // At 16000 frames a second, 160 frames last 10 ms, so 2.5 s make exactly 250 buffers.
    auto microphone = Microphone::open({.file = clip, .bufferFrames = 160});
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(microphone->sampleRate(), 16000);
    EXPECT_EQ(microphone->channels(), 1);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<float> heard;
    microphone->start([&](std::span<float> samples, int channels) {
        EXPECT_EQ(channels, 1);
        const std::lock_guard lock(mutex);
        heard.insert(heard.end(), samples.begin(), samples.end());
        arrived.notify_all();
    });
    // Two and a half seconds of the app's clock: the one-second file, looped, and no more.
    manual.advance(2500ms);
    {
        // The lock ends with this block, before stop(), so a callback waiting for the mutex can
        // still finish.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return heard.size() >= 40000; })) << heard.size();
    }
    microphone->stop();
    microphone->stop();
    // 2.5 s at 16000 samples a second. It is read without the lock, which relies on no callback
    // running after stop().
    EXPECT_EQ(heard.size(), 40000U);
    // A 440 Hz tone crosses zero 880 times a second.
    int crossings = 0;
    for (std::size_t i = 1; i < 16000; ++i)
        crossings += (heard[i - 1] < 0) != (heard[i] < 0);
    EXPECT_NEAR(crossings, 880, 4);
    // Where the file starts over, it goes on from its first sample again.
    EXPECT_NEAR(heard[16000], heard[0], 1e-4);
}

TEST(Microphone, AFileWithoutSoundIsAnError) {
    testing::TemporaryFolder folder;
    const auto clip = testing::makeClip(folder.path(), "silent.mp4",
                                        "-f lavfi -i color=c=red:s=32x32:d=0.2 -pix_fmt yuv420p");
    EXPECT_THROW(Microphone::open({.file = clip}), MicrophoneError);
    EXPECT_THROW(Microphone::open({.file = folder / "missing.wav"}), MicrophoneError);
}

} // namespace
} // namespace pelmora::media
