// The recorder of one recording: the MP4 writer behind the recording clock. While the clock is
// paused, every picture and every sound buffer is dropped, so a pause leaves no trace in the file.
//
// The recording manager makes one per recording and shares it with the camera input and the
// microphone callback. Pictures come from the main thread and sound from the microphone's thread;
// finishing and cancelling run on the main thread, and their promises settle there.
#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "platform/base/promise.h"
#include "platform/engine/math/color.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/recording_clock.h"

namespace pelmora::scene {

class MP4RecorderHelper {
public:
    // Opens the file; throws media::RecordingError when it cannot. A sample rate or channel count
    // of 0 makes a recording without sound. The key-frame interval is in seconds.
    MP4RecorderHelper(std::shared_ptr<media::RecordingClock> clock, const std::filesystem::path& savePath,
                      int width, int height, int framerate, int sampleRate, int channelCount, int bitrate,
                      double keyframeInterval,
                      media::WhenQueueFull whenQueueFull = media::WhenQueueFull::Drop);
    // The same without a clock or a path: the recorder makes its own clock, paused at 0 as every
    // recording clock starts, and writes to a file named for the local time, "Recording_" and
    // "yyyyMMdd_HHmmss_fff.mp4", in the temporary cache folder.
    MP4RecorderHelper(int width, int height, int framerate, int sampleRate, int channelCount, int bitrate,
                      double keyframeInterval,
                      media::WhenQueueFull whenQueueFull = media::WhenQueueFull::Drop);

    media::FrameSize frameSize() const { return writer_->frameSize(); }
    media::RecordingClock& clock() const { return *clock_; }
    const media::Mp4Writer& writer() const { return *writer_; }

    // Whether a picture taken now would be recorded: the clock runs and the frame rate wants one.
    bool wantsFrame(Duration timestamp) const;

    // `pixels` holds frameSize() pixels, of 4 bytes or one colour each. Returns false for a
    // picture that is dropped.
    bool CommitFrame(std::span<const std::byte> pixels, Duration timestamp, media::RowOrder rows);
    bool CommitFrame(std::span<const engine::Color32> pixels, Duration timestamp, media::RowOrder rows);
    // Any thread: interleaved samples in the recording's channel count.
    void CommitSamples(std::span<const float> samples, Duration timestamp);

    // Completes the file; resolves to its path, or fails with the reason (a full disk, say). A
    // second call gives the same promise.
    Promise<std::filesystem::path> FinishWriting();
    // Stops and deletes the recording's files once the writer has let go of them.
    Promise<void> Cancel();
    // Blocks until the writer is done after finishing or cancelling; the promise then waits in the
    // main queue. For quitting, and for tests.
    void waitUntilDone() { writer_->waitUntilDone(); }

    // Where the constructor without a path writes; the cache folder is made when missing.
    static std::filesystem::path timeStampedPath();

private:
    std::shared_ptr<media::RecordingClock> clock_;
    std::unique_ptr<media::Mp4Writer> writer_;
};

} // namespace pelmora::scene
