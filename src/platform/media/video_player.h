// The video player: plays a video file into an RGBA picture that the engine shows as a texture
// (the render texture "Textures/VideoPlayer"), with its sound through SDL's output device, or
// silently where there is none.
//
// A VideoPlayer lives on the main thread. It decodes on a thread of its own, paced by the app's
// clock, and every event and picture reaches the main thread through the main queue. Seeking is
// exact: it shows the frame asked for, not the key frame before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/row_order.h"

namespace pelmora::media {

struct VideoPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows in the order the options ask for
    std::int64_t frame = 0;
    double time = 0; // seconds from the start
};

struct VideoPlayerEvents {
    std::function<void()> prepared;
    std::function<void()> started;
    std::function<void(std::int64_t frame)> frameReady;
    // The last frame has been shown; a looping player goes on from the first.
    std::function<void()> loopPointReached;
    std::function<void()> seekCompleted;
    std::function<void(const std::string& message)> error;
};

struct VideoPlayerOptions {
    bool sound = true;
    RowOrder rows = RowOrder::TopDown; // BottomUp suits the engine's textures
};

class VideoPlayer {
public:
    explicit VideoPlayer(VideoPlayerEvents events = {}, VideoPlayerOptions options = {});
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Opens the file and shows its first frame; `prepared` or `error` follows. Preparing again
    // starts over, with the same file or another.
    void prepare(const std::filesystem::path& source);
    bool isPrepared() const;

    void play();
    void pause();
    // Pauses and goes back to the first frame.
    void stop();
    bool isPlaying() const;
    void setLooping(bool looping);
    bool isLooping() const;

    // Shows the given frame, clamped to the video; playing goes on from there.
    void seekToFrame(std::int64_t frame);
    void seekToTime(double seconds);

    // Of the frame shown last; 0 before the first.
    std::int64_t frame() const;
    double time() const;
    // 0 until prepared, and for a video that does not say.
    std::int64_t frameCount() const;
    double frameRate() const;
    double length() const; // seconds
    int width() const;
    int height() const;

    // The newest picture; null before the first.
    const VideoPicture* picture() const;

    // The decoding thread's commands, and what the main thread knows; opaque.
    struct Control;
    struct Facts;

private:
    std::shared_ptr<Facts> facts_;
    std::shared_ptr<Control> control_;
};

} // namespace pelmora::media
