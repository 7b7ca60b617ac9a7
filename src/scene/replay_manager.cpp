/*
 * Runs a recording from start to finished or deleted file, feeding camera pictures and microphone
 * sound to one recorder under a shared clock. StartRecording() prepares everything in the paused
 * phase and lets ResumeRecording() set it going; pausing and resuming then alternate. Stopping,
 * cancelling, a failed start and destruction all pass through halt(), which shuts off the sources
 * before the recorder is finished or cancelled. phase_ decides which calls have an effect, and
 * finished_ keeps the outcome for later calls of StopRecording().
 */
#include "scene/replay_manager.h"

#include <fmt/core.h>

#include <stdexcept>

#include "core/store/store_provider.h"
#include "core/util/record_utils.h"
#include "platform/base/log.h"
#include "platform/engine/screen.h"

namespace pelmora::scene {
namespace {

constexpr const char* kLoadingMessage = "Loading...";
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The pitch factor of the preset's voice effect, when it changes the voice.
std::optional<float> voicePitch() {
    const auto& preset = core::StoreProvider::store().state().userPresetState.lastPreset;
    if (!preset || !preset->presets || !preset->presets->audioEffect)
        return std::nullopt;
    const float pitch = preset->presets->audioEffect->pitchShift;
    // A factor of 1 leaves the voice as it is, so it counts as no effect and the shifter stays
    // off.
    if (pitch == 1)
        return std::nullopt;
    return pitch;
}

// An unset path, an empty one and a file that was never written are all passed over without an
// error.
void removeIfThere(const core::Text& path) {
    if (path && !path->empty() && std::filesystem::exists(*path))
        std::filesystem::remove(*path);
}

} // namespace

ReplayManager::~ReplayManager() = default;

// Picks one of two fixed sizes and turns it to match the screen. 1920 x 1080 gives 1920 x 1080,
// 1600 x 900 gives 1280 x 720, and a square 1000 x 1000 counts as upright and gives 720 x 1280.
VideoSize ReplayManager::videoSizeFor(int screenWidth, int screenHeight) {
    const bool large = screenWidth >= 1920 || screenHeight >= 1920;
    const int longSide = large ? 1920 : 1280;
    const int shortSide = large ? 1080 : 720;
    if (screenWidth > screenHeight)
        return {longSide, shortSide};
    return {shortSide, longSide};
}

// A microphone that cannot be opened is not fatal: audioDevice_ stays null and recordings are made
// without sound.
void ReplayManager::start() {
    try {
        audioDevice_ = openMicrophone ? openMicrophone() : media::Microphone::open();
    } catch (const std::exception& failure) {
        log::warning(fmt::format("No microphone: {}", failure.what()));
    }
    if (audioDevice_)
        log::info(fmt::format("Recordings take their sound from {} ({} Hz, {} channels)",
                              audioDevice_->name(), audioDevice_->sampleRate(), audioDevice_->channels()));
    else
        log::info("Recordings are made without sound: there is no microphone");
}

// Begins a new recording and hands the loading dialog to the caller, who closes it; on failure it
// is closed here. Throws if a recording is running or paused.
std::unique_ptr<core::LoadingDialog> ReplayManager::StartRecording() {
    if (phase_ == RecordingPhase::Recording || phase_ == RecordingPhase::Paused)
        throw std::logic_error("a recording is under way");
    auto dialog = dialogs ? dialogs->showLoadingDialog(kLoadingMessage) : nullptr;
    bool begun = false;
    try {
        // Switched off first, so that enabling it further down counts as a new enabling and resets
        // its buffers.
        if (pitchShifter)
            pitchShifter->setEnabled(false);
        const VideoSize size = videoSizeFor(engine::Screen::width(), engine::Screen::height());
        // Up to the recorder, everything is built in local variables. If one of these steps
        // throws, the members still describe the previous recording and its result.
        auto video = std::make_shared<core::VideoLite>();
        video->videoName = core::RecordUtils::getVideoName();
        video->videoPath = core::RecordUtils::getVideoPath(*video->videoName).string();
        video->videoCoverPath = core::RecordUtils::getPreviewImagePath(*video->videoName).string();
        video->videoWidth = size.width;
        video->videoHeight = size.height;
        const auto pitch = voicePitch();
        auto clock = std::make_shared<media::RecordingClock>();
        // Time starts to count in ResumeRecording(), not during the preparation.
        clock->setPaused(true);
        auto recorder = std::make_shared<MP4RecorderHelper>(
            clock, *video->videoPath, size.width, size.height, kFrameRate,
            audioDevice_ ? audioDevice_->sampleRate() : 0, audioDevice_ ? audioDevice_->channels() : 0,
            kVideoBitRate, kKeyFrameIntervalSeconds, whenQueueFull);

        videoWidth_ = size.width;
        videoHeight_ = size.height;
        videoLite_ = std::move(video);
        openAudioEffect_ = pitch.has_value() && pitchShifter;
        if (openAudioEffect_) {
            // The factor is set before enabling, so that the first frame already uses it.
            pitchShifter->setPitchShift(*pitch);
            pitchShifter->setEnabled(true);
        }
        diffNanoSeconds_ = 0;
        lastNanoSeconds_ = 0;
        lastSeconds_ = 0;
        clock_ = std::move(clock);
        recorder_ = std::move(recorder);
        finished_ = {};
        // ResumeRecording() acts only in the paused phase, so a new recording starts out paused.
        phase_ = RecordingPhase::Paused;
        begun = true;
        if (audioDevice_) {
            // The callback keeps what it needs, so that nothing it reads changes until the next start.
            PitchShifter* shifter = openAudioEffect_ ? pitchShifter.get() : nullptr;
            // The shifter works in place and therefore runs before the commit, so that the
            // recorder gets the changed voice.
            audioDevice_->start([shifter, recorder = recorder_](std::span<float> samples, int channels) {
                if (shifter)
                    shifter->audioFilter(samples, channels);
                recorder->CommitSamples(samples, recorder->clock().timestamp());
            });
            microphoneRunning_ = true;
        }
        ResumeRecording();
    } catch (...) {
        if (dialog)
            dialog->close();
        // Once the members are replaced, a failure has to be undone through them. The stored
        // rejection makes a later StopRecording() report this failure.
        if (begun) {
            halt(false);
            finished_ = Promise<std::filesystem::path>::rejected(std::current_exception());
            recorder_->Cancel();
        }
        throw;
    }
    return dialog;
}

void ReplayManager::ResumeRecording() {
    if (phase_ != RecordingPhase::Paused)
        return;
    if (openAudioEffect_ && pitchShifter)
        pitchShifter->setEnabled(true);
    clock_->setPaused(false);
    phase_ = RecordingPhase::Recording;
    // Adds what the clock counted between pause and resume. If it read 5 s then and 5.2 s now,
    // lateUpdate() subtracts another 0.2 s from the recorded time.
    diffNanoSeconds_ += clock_->timestamp().count() - lastNanoSeconds_;
    // Each stretch between pauses gets its own camera input, since PauseRecording() disposes of
    // the last one.
    cameraInput_ = std::make_unique<CameraInput>(recorder_, clock_, cameras);
}

void ReplayManager::PauseRecording() {
    if (phase_ != RecordingPhase::Recording)
        return;
    if (openAudioEffect_ && pitchShifter)
        pitchShifter->setEnabled(false);
    // The input commits its last picture while the clock still runs.
    cameraInput_->Dispose();
    clock_->setPaused(true);
    phase_ = RecordingPhase::Paused;
    // Read after the clock is paused, as the starting point for the difference in
    // ResumeRecording().
    lastNanoSeconds_ = clock_->timestamp().count();
}

// Shuts off camera and microphone, so that neither commits to a recorder that is being finished.
// After a pause it calls Dispose() a second time on the same input. `publish` sets the displayed
// time back to zero.
void ReplayManager::halt(bool publish) {
    if (openAudioEffect_ && pitchShifter)
        pitchShifter->setEnabled(false);
    if (cameraInput_)
        cameraInput_->Dispose();
    if (audioDevice_ && microphoneRunning_)
        audioDevice_->stop();
    microphoneRunning_ = false;
    phase_ = RecordingPhase::Stopped;
    if (publish)
        publishSeconds(0);
}

Promise<std::filesystem::path> ReplayManager::StopRecording() {
    // A repeated call returns the same promise and does not finish the file twice.
    if (phase_ == RecordingPhase::Stopped)
        return finished_;
    if (phase_ == RecordingPhase::Idle)
        return Promise<std::filesystem::path>::rejected(std::logic_error("nothing has been recorded"));
    halt(true);
    finished_ = recorder_->FinishWriting();
    finished_.catch_([](const std::exception_ptr& failure) {
        log::error(fmt::format("The recording could not be finished: {}", errorMessage(failure)));
    });
    return finished_;
}

// Also works after StopRecording(): the halt is skipped, but the files are still deleted. Before
// the first recording there is nothing to delete, and the promise resolves at once.
Promise<void> ReplayManager::CancelRecording() {
    if (phase_ == RecordingPhase::Idle)
        return Promise<void>::resolved();
    if (phase_ != RecordingPhase::Stopped) {
        halt(true);
        finished_ =
            Promise<std::filesystem::path>::rejected(std::runtime_error("the recording was cancelled"));
    }
    // The callback holds its own reference, so it deletes this recording's files even if a new
    // start has replaced videoLite_ by then.
    const auto video = videoLite_;
    auto cancelled = recorder_->Cancel().then([video] {
        removeIfThere(video->videoPath);
        removeIfThere(video->videoCoverPath);
    });
    cancelled.catch_([](const std::exception_ptr& failure) {
        log::error(fmt::format("The recording's files could not be deleted: {}", errorMessage(failure)));
    });
    return cancelled;
}

void ReplayManager::publishSeconds(int seconds) {
    core::UpdateRecordTimeAction action;
    action.seconds = seconds;
    core::StoreProvider::store().dispatch(core::Action(action));
}

void ReplayManager::lateUpdate() {
    if (!clock_ || phase_ != RecordingPhase::Recording)
        return;
    // Whole seconds without the pauses: 7.9 s counts as 7. The store is updated only when this
    // number grows, not on every frame.
    const auto seconds =
        static_cast<int>((clock_->timestamp().count() - diffNanoSeconds_) / kNanosecondsPerSecond);
    if (seconds <= lastSeconds_)
        return;
    lastSeconds_ = seconds;
    publishSeconds(seconds);
}

void ReplayManager::onDestroy() {
    // Quitting during a recording keeps what was recorded: the writer completes the file as it goes.
    if (phase_ == RecordingPhase::Recording || phase_ == RecordingPhase::Paused) {
        // Nothing is published here, so that tearing down the component sends no action to the
        // store.
        halt(false);
        finished_ = recorder_->FinishWriting();
    }
    cameraInput_.reset();
    if (audioDevice_)
        audioDevice_->stop();
}

} // namespace pelmora::scene
