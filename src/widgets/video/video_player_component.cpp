/*
 * Wraps a platform player that each prepare() replaces, so that the component and its callbacks
 * stay the same from one video to the next. Events go on to the public callbacks. A new frame
 * first passes through showNewestPicture, which feeds the render texture by way of copyIntoTarget
 * and then the texture source for the interface. Before prepare() and after onDestroy() there is
 * no player: controls do nothing and queries answer 0 or false.
 */
#include "widgets/video/video_player_component.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/base/log.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/texture.h"
#include "platform/media/video_player.h"

namespace pelmora::widgets {

// Constructor and destructor stand here because the header only declares media::VideoPlayer, and
// the unique_ptr needs the full type to delete it.
VideoPlayerComponent::VideoPlayerComponent() = default;
VideoPlayerComponent::~VideoPlayerComponent() = default;

void VideoPlayerComponent::prepare() {
    // The platform player's sound is chosen when it is made.
    player_.reset();
    // The old player is already gone at this point. Assigning over it would build the new one
    // first, and two would exist for a moment. The handlers look up the callbacks when an event
    // arrives, so a callback set after prepare() is still called.
    player_ = std::make_unique<media::VideoPlayer>(
        media::VideoPlayerEvents{
            .prepared =
                [this] {
                    if (prepareCompleted)
                        prepareCompleted();
                },
            .frameReady =
                [this](std::int64_t frame) {
                    // The picture is updated before the callback runs, so a listener that repaints
                    // from targetPicture() finds this frame and not the one before.
                    showNewestPicture();
                    if (frameReady)
                        frameReady(frame);
                },
            .loopPointReached =
                [this] {
                    if (loopPointReached)
                        loopPointReached();
                },
            .error =
                [this](const std::string& message) {
                    if (errorReceived)
                        errorReceived(message);
                },
        },
        media::VideoPlayerOptions{.sound = audioOutput == VideoAudioOutput::Direct});
    player_->setLooping(isLooping);
    player_->prepare(url);
}

void VideoPlayerComponent::showNewestPicture() {
    const media::VideoPicture* picture = player_ ? player_->picture() : nullptr;
    // With no usable picture, the target and the texture source keep what they last showed.
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return;
    // A failure costs one picture and a log line, and frameReady is still called. If the copy to
    // the target throws, setFrame is skipped too, so the interface keeps its earlier picture.
    try {
        copyIntoTarget(*picture);
        picture_->setFrame(
            ui::Picture::fromRgba(picture->width, picture->height, picture->rgba, picture->width * 4));
    } catch (const std::exception& error) {
        log::error(std::string("Video picture not shown: ") + error.what());
    }
}

void VideoPlayerComponent::copyIntoTarget(const media::VideoPicture& picture) {
    if (!targetTexture || !engine::frame_loop::renderDevice())
        return;
    // The upload texture is reused while the video keeps its size and made anew when either side
    // changes.
    if (!upload_ || upload_->width() != picture.width || upload_->height() != picture.height)
        upload_ = engine::Texture2D::create(picture.width, picture.height);
    // The player's rows come top first, a texture's bottom first.
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 4;
    rows_.resize(picture.rgba.size());
    // Row 0 of a picture 4 rows high lands in row 3, and row 3 in row 0.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * y), rowBytes,
                    rows_.begin() + static_cast<std::ptrdiff_t>(rowBytes * (picture.height - 1 - y)));
    upload_->loadRawTextureData(std::span<const std::uint8_t>(rows_));
    upload_->apply(false);
    engine::Graphics::blit(*upload_, targetTexture.get());
}

void VideoPlayerComponent::play() {
    if (player_)
        player_->play();
}
void VideoPlayerComponent::pause() {
    if (player_)
        player_->pause();
}
void VideoPlayerComponent::stop() {
    if (player_)
        player_->stop();
}
bool VideoPlayerComponent::isPrepared() const {
    return player_ && player_->isPrepared();
}
bool VideoPlayerComponent::isPlaying() const {
    return player_ && player_->isPlaying();
}
void VideoPlayerComponent::setFrame(std::int64_t frame) {
    if (player_ && player_->isPrepared())
        player_->seekToFrame(frame);
}
void VideoPlayerComponent::setTime(double seconds) {
    if (player_ && player_->isPrepared())
        player_->seekToTime(seconds);
}
std::int64_t VideoPlayerComponent::frame() const {
    return player_ ? player_->frame() : 0;
}
double VideoPlayerComponent::time() const {
    return player_ ? player_->time() : 0;
}
std::int64_t VideoPlayerComponent::frameCount() const {
    return player_ ? player_->frameCount() : 0;
}
double VideoPlayerComponent::frameRate() const {
    return player_ ? player_->frameRate() : 0;
}
int VideoPlayerComponent::width() const {
    return player_ ? player_->width() : 0;
}
int VideoPlayerComponent::height() const {
    return player_ ? player_->height() : 0;
}

void VideoPlayerComponent::onDestroy() {
    // Joins the decoding thread; what it posted still waits in the main queue and finds no player.
    player_.reset();
    upload_.reset();
}

} // namespace pelmora::widgets
