/*
 * Puts a pause check in front of an MP4 writer, so that the clock alone decides whether pictures
 * and sound get through. Callers ask wantsFrame before drawing and hand the pixels to CommitFrame
 * later, and both look at the clock, because it may be paused in between. Finishing and cancelling
 * go straight to the writer without that check, so a paused recording can be ended too.
 */
#include "scene/mp4_recorder_helper.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "platform/base/app_paths.h"
#include "platform/base/files.h"

namespace pelmora::scene {

MP4RecorderHelper::MP4RecorderHelper(std::shared_ptr<media::RecordingClock> clock,
                                     const std::filesystem::path& savePath, int width, int height,
                                     int framerate, int sampleRate, int channelCount, int bitrate,
                                     double keyframeInterval, media::WhenQueueFull whenQueueFull)
    : clock_(std::move(clock)),
      writer_(std::make_unique<media::Mp4Writer>(media::Mp4WriterSettings{
          .path = savePath,
          .width = width,
          .height = height,
          .frameRate = framerate,
          .videoBitRate = bitrate,
          .keyFrameInterval = keyframeInterval,
          .audioSampleRate = channelCount > 0 ? sampleRate : 0,
          .audioChannels = sampleRate > 0 ? channelCount : 0,
          .whenQueueFull = whenQueueFull,
      })) {}

// The new clock starts paused, so everything is dropped until the caller starts it through
// clock().
MP4RecorderHelper::MP4RecorderHelper(int width, int height, int framerate, int sampleRate, int channelCount,
                                     int bitrate, double keyframeInterval, media::WhenQueueFull whenQueueFull)
    : MP4RecorderHelper(std::make_shared<media::RecordingClock>(), timeStampedPath(), width, height,
                        framerate, sampleRate, channelCount, bitrate, keyframeInterval, whenQueueFull) {}

std::filesystem::path MP4RecorderHelper::timeStampedPath() {
    const auto now = clock::wallNow();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts of the name belong together;
    // the remainder keeps only the part below one second.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream name;
    // The width holds for the next value only, padding the milliseconds to three digits: 14:07:09
    // and 7 ms end in "_140709_007.mp4".
    name << "Recording_" << std::put_time(&local, "%Y%m%d_%H%M%S") << '_' << std::setw(3) << std::setfill('0')
         << milliseconds << ".mp4";
    const auto folder = app_paths::get().temporaryCache;
    files::makeFolders(folder);
    return folder / name.str();
}

bool MP4RecorderHelper::wantsFrame(Duration timestamp) const {
    return !clock_->isPaused() && writer_->wantsFrame(timestamp);
}

bool MP4RecorderHelper::CommitFrame(std::span<const std::byte> pixels, Duration timestamp,
                                    media::RowOrder rows) {
    if (clock_->isPaused())
        return false;
    return writer_->commitFrame(pixels, timestamp, rows);
}

bool MP4RecorderHelper::CommitFrame(std::span<const engine::Color32> pixels, Duration timestamp,
                                    media::RowOrder rows) {
    // The bytes are a view of the colours and not a copy, so a colour has to be exactly 4 bytes:
    // 1920 by 1080 pixels give 8,294,400 bytes.
    static_assert(sizeof(engine::Color32) == 4);
    return CommitFrame(std::as_bytes(pixels), timestamp, rows);
}

void MP4RecorderHelper::CommitSamples(std::span<const float> samples, Duration timestamp) {
    // Sound is dropped silently here; unlike CommitFrame, the caller is not told.
    if (clock_->isPaused())
        return;
    writer_->commitSamples(samples, timestamp);
}

Promise<std::filesystem::path> MP4RecorderHelper::FinishWriting() {
    return writer_->finish();
}

Promise<void> MP4RecorderHelper::Cancel() {
    return writer_->cancel();
}

} // namespace pelmora::scene
