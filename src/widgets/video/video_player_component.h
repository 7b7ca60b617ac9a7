// The engine's video player component: plays one file into its target render texture and sends
// the sound straight to the output device (or nowhere), the picture stretched over the whole
// target. The target is written on the GPU while the engine has a render device; the interface
// paints the same pictures from `targetPicture`, through a texture widget, with or without one.
//
// Decoding runs on the platform player's own thread; every event and picture arrives on the main
// thread, while the frame loop (or a test) drains the main queue. Destroying the component stops
// the decoding at once.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/render_texture.h"
#include "platform/engine/scene/component.h"
#include "platform/ui/image.h"

namespace pelmora::media {
class VideoPlayer;
struct VideoPicture;
} // namespace pelmora::media

namespace pelmora::engine {
class Texture2D;
}

namespace pelmora::widgets {

enum class VideoAudioOutput { None, Direct };

class VideoPlayerComponent : public engine::Component {
public:
    VideoPlayerComponent();
    ~VideoPlayerComponent() override;

    // Read by prepare().
    std::string url; // a file path
    std::shared_ptr<engine::RenderTexture> targetTexture;
    VideoAudioOutput audioOutput = VideoAudioOutput::Direct;
    bool isLooping = false;

    std::function<void()> prepareCompleted;
    std::function<void(std::int64_t frame)> frameReady;
    std::function<void()> loopPointReached;
    std::function<void(const std::string& message)> errorReceived;

    // Opens `url` and shows its first frame; preparing again starts over.
    void prepare();
    void play();
    void pause();
    // Pauses and goes back to the first frame.
    void stop();
    bool isPrepared() const;
    bool isPlaying() const;

    // Seeks; clamped to the video. Nothing happens before the video is prepared.
    void setFrame(std::int64_t frame);
    void setTime(double seconds);
    std::int64_t frame() const;
    double time() const;
    // 0 until prepared, and for a video that does not say.
    std::int64_t frameCount() const;
    double frameRate() const;
    int width() const;
    int height() const;

    const std::shared_ptr<ui::TextureSource>& targetPicture() const { return picture_; }

protected:
    void onDestroy() override;

private:
    void showNewestPicture();
    void copyIntoTarget(const media::VideoPicture& picture);

    std::unique_ptr<media::VideoPlayer> player_;
    std::shared_ptr<ui::TextureSource> picture_ = std::make_shared<ui::TextureSource>();
    std::shared_ptr<engine::Texture2D> upload_; // the newest picture on its way to the target
    std::vector<std::uint8_t> rows_;
};

} // namespace pelmora::widgets
