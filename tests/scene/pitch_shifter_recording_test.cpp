#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "platform/base/main_queue.h"
#include "platform/engine/scene/game_object.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/recording_reader.h"
#include "platform/media/sound_analysis.h"
#include "scene/pitch_shifter.h"
#include "support/temporary_folder.h"

namespace pelmora::scene {
namespace {

using pelmora::testing::strongestFrequency;

// A 440 Hz voice, shifted on its way into a recording, comes out of the file at the new pitch.
TEST(PitchShifterRecording, TheFileHoldsTheShiftedTone) {
    for (const auto& [factor, expected] : {std::pair{2.0F, 880.0}, std::pair{0.8F, 352.0}}) {
        SCOPED_TRACE(factor);
        testing::TemporaryFolder folder;
        auto object = engine::GameObject::create("voice");
        PitchShifter& shifter =
            *object->addComponent<PitchShifter>(PitchShifter::Settings{.pitchShift = factor});
        media::Mp4Writer writer({.path = folder / "voice.mp4",
                                 .width = 32,
                                 .height = 32,
                                 .audioSampleRate = 48000,
                                 .audioChannels = 1,
                                 .whenQueueFull = media::WhenQueueFull::Wait});
        std::vector<float> buffer(1024);
        std::vector<std::byte> picture(32 * 32 * 4, std::byte{128});
        std::int64_t position = 0;
        for (int pass = 0; pass < 94; ++pass) { // two seconds
            for (float& sample : buffer)
                sample = 0.5F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * position++ / 48000));
            shifter.audioFilter(buffer, 1);
            const auto at = std::chrono::nanoseconds(position * 1'000'000'000 / 48000);
            writer.commitSamples(buffer, at);
            if (writer.wantsFrame(at))
                writer.commitFrame(picture, at);
        }
        const auto finished = writer.finish();
        writer.waitUntilDone();
        main_queue::runDue();
        ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
        const auto sound = pelmora::testing::decodeSound(folder / "voice.mp4");
        ASSERT_GE(sound.samples.size(), 72000U);
        EXPECT_NEAR(strongestFrequency(std::span(sound.samples).subspan(48000, 12000), sound.rate), expected,
                    1.5);
    }
}

} // namespace
} // namespace pelmora::scene
