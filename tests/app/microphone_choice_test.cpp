/*
 * Runs chooseMicrophone over a table of microphone, camera and expected choice, then opens the
 * sample clip itself as a microphone to show that it has sound.
 */
#include "app/microphone_choice.h"

#include <gtest/gtest.h>

#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

namespace pelmora::app {
namespace {

TEST(MicrophoneChoice, TheNamedOneElseTheSampleClipsSoundWhenItIsTheCamera) {
    testing::TemporaryFolder folder;
    const auto voice = testing::makeClip(folder.path(), "voice.wav", "-f lavfi -i sine=duration=0.2");
    // This clip is made from a picture source alone and has no sound track.
    const auto other =
        testing::makeClip(folder.path(), "other.mkv", "-f lavfi -i color=c=red:s=64x48:r=25:d=0.4 -c:v ffv1");
    const auto sample = testing::sampleClip();
    struct Case {
        std::string microphone;
        std::string camera;
        std::filesystem::path file;
        std::string device;
    };
    // A name that is an existing file comes back as a file, another name as a device. With no
    // name, the sample clip as camera supplies its own file, while a different clip leaves both
    // results empty.
    const Case cases[] = {
        {voice.string(), sample.string(), voice, ""},
        {"USB Headset", sample.string(), "", "USB Headset"},
        {"", sample.string(), sample, ""},
        {"", other.string(), "", ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.microphone + " / " + each.camera);
        const auto chosen =
            chooseMicrophone({.microphone = each.microphone, .camera = each.camera, .sampleClip = sample});
        EXPECT_EQ(chosen.file, each.file);
        EXPECT_EQ(chosen.device, each.device);
    }
    // The sample clip brings its sound.
    const auto microphone = media::Microphone::open({.file = sample});
    ASSERT_NE(microphone, nullptr);
    EXPECT_GT(microphone->sampleRate(), 0);
}

} // namespace
} // namespace pelmora::app
