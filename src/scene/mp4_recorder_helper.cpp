#include "scene/mp4_recorder_helper.h"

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
    static_assert(sizeof(engine::Color32) == 4);
    return CommitFrame(std::as_bytes(pixels), timestamp, rows);
}

void MP4RecorderHelper::CommitSamples(std::span<const float> samples, Duration timestamp) {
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
