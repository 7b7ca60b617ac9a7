// The recording manager: records what the recorded cameras draw (the avatar view and its
// watermark), with the microphone's sound, into an MP4 file in the album, passing the sound through
// the voice pitch shifter when the preset's voice effect asks for it. It pauses, resumes, stops
// (finishing the file) and cancels (deleting the files). After every frame of a running recording
// it publishes the recorded whole seconds to the store, once a second, and 0 at every stop.
//
// A scene component with settings from the scene set-up, reached through the global manager; the
// recording bar drives it. Main thread only, but for the microphone callback, which runs on the
// microphone's thread, shifts the buffer and commits it with the recording clock's time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/models/video_lite.h"
#include "core/store/services.h"
#include "platform/base/promise.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/scene/component.h"
#include "platform/media/microphone.h"
#include "platform/media/recording_clock.h"
#include "scene/camera_input.h"
#include "scene/mp4_recorder_helper.h"
#include "scene/pitch_shifter.h"

namespace pelmora::scene {

enum class RecordingPhase {
    Idle,      // nothing recorded yet
    Recording, // running
    Paused,
    Stopped, // finished or cancelled; only a new start goes on from here
};

struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};

class ReplayManager final : public engine::Component {
public:
    static constexpr int kFrameRate = 30;
    static constexpr int kVideoBitRate = 5'909'760;
    static constexpr double kKeyFrameIntervalSeconds = 3;

    // Scene settings. recordMicrophone is kept with the scene's set-up but read by nothing: every
    // recording takes the microphone when there is one.
    bool recordMicrophone = true;
    engine::Ref<PitchShifter> pitchShifter;
    std::vector<engine::Ref<engine::Camera>> cameras;
    std::shared_ptr<core::Dialogs> dialogs;
    // Opens the microphone when the component starts: the device's default one when empty. One that
    // gives nothing makes recordings without sound.
    std::function<std::unique_ptr<media::Microphone>()> openMicrophone;
    // A live recording drops what the encoder cannot take in time; one that must hold every
    // picture (a test's, read back frame by frame) waits for it.
    media::WhenQueueFull whenQueueFull = media::WhenQueueFull::Drop;

    ~ReplayManager() override;

    // Shows the loading dialog "Loading..." and starts a new recording; the caller closes the dialog
    // through the handle. A start that fails closes its dialog, deletes what it made and throws (a file that
    // cannot be made: files::FileError, media::RecordingError); so does a start while a recording is under
    // way (std::logic_error).
    [[nodiscard]] std::unique_ptr<core::LoadingDialog> StartRecording();
    // Each does nothing unless the recording is running, or paused.
    void PauseRecording();
    void ResumeRecording();
    // Ends the recording and finishes its file: the promise resolves to the file's path once it is
    // complete, or fails (a full disk, say). Stopping again gives the same promise; stopping with
    // nothing recorded, or a cancelled recording, fails it.
    Promise<std::filesystem::path> StopRecording();
    // Ends the recording and deletes its video and cover files once the writer has let go of them.
    Promise<void> CancelRecording();

    RecordingPhase phase() const { return phase_; }
    bool isRecording() const { return phase_ == RecordingPhase::Recording; }
    int videoWidth() const { return videoWidth_; }
    int videoHeight() const { return videoHeight_; }
    // The record of the current or last recording; none before the first start.
    const std::shared_ptr<core::VideoLite>& videoLite() const { return videoLite_; }
    const std::shared_ptr<MP4RecorderHelper>& recorder() const { return recorder_; }
    const media::Microphone* audioDevice() const { return audioDevice_.get(); }

    // 1920 x 1080 when a side of the screen reaches 1920, else 1280 x 720; the long side runs along
    // the screen's long side, and a square screen counts as upright.
    static VideoSize videoSizeFor(int screenWidth, int screenHeight);

protected:
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    // Stops the picture and the sound, and publishes 0 when asked; the file is left as it is.
    void halt(bool publish);
    void publishSeconds(int seconds);

    int videoWidth_ = 1280;
    int videoHeight_ = 720;
    std::shared_ptr<MP4RecorderHelper> recorder_;
    std::unique_ptr<CameraInput> cameraInput_;
    std::shared_ptr<media::RecordingClock> clock_;
    std::shared_ptr<core::VideoLite> videoLite_;
    bool openAudioEffect_ = false;
    std::int64_t diffNanoSeconds_ = 0;
    std::int64_t lastNanoSeconds_ = 0;
    std::unique_ptr<media::Microphone> audioDevice_;
    int lastSeconds_ = 0;
    RecordingPhase phase_ = RecordingPhase::Idle;
    Promise<std::filesystem::path> finished_;
    bool microphoneRunning_ = false;
};

} // namespace pelmora::scene
