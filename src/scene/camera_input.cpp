/*
 * Feeds a recording with camera pictures from an end-of-frame listener, in two halves that lie one
 * frame apart. afterFrame first commits the picture drawn on an earlier call, then draws a new one
 * into the same texture and notes its time. pendingTimestamp_ links the halves: while it is set,
 * picture_ holds a finished picture that still has to be committed. Dispose does that last commit
 * itself, since no further frame will.
 */
#include "scene/camera_input.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/texture.h"

namespace pelmora::scene {
namespace {

// Opaque black, as the screen starts every frame: what no camera covers.
engine::Texture2D& black() {
    static const std::shared_ptr<engine::Texture2D> texture = [] {
        auto made = engine::Texture2D::create(1, 1);
        made->setPixel(0, 0, {0, 0, 0, 255});
        made->apply(false);
        return made;
    }();
    return *texture;
}

} // namespace

CameraInput::CameraInput(std::shared_ptr<MP4RecorderHelper> recorder,
                         std::shared_ptr<media::RecordingClock> clock,
                         std::vector<engine::Ref<engine::Camera>> cameras)
    : recorder_(std::move(recorder)), clock_(std::move(clock)), cameras_(std::move(cameras)) {
    listener_ = engine::frame_loop::addEndOfFrameListener([this] { afterFrame(); });
}

CameraInput::~CameraInput() {
    Dispose();
}

void CameraInput::Dispose() {
    if (disposed_)
        return;
    // Set before the work below, so the destructor's call after an explicit Dispose returns at
    // once.
    disposed_ = true;
    engine::frame_loop::removeEndOfFrameListener(listener_);
    // The destructor runs this too, and an exception leaving a destructor would end the program.
    try {
        commitPending();
    } catch (const std::exception& failure) {
        log::error(fmt::format("The last recorded picture is lost: {}", failure.what()));
    }
    picture_.reset();
}

void CameraInput::renderCameras(const std::vector<engine::Ref<engine::Camera>>& cameras,
                                const std::shared_ptr<engine::RenderTexture>& target) {
    std::vector<engine::Camera*> drawn;
    for (const auto& camera : cameras)
        if (camera && camera->isActiveAndEnabled())
            drawn.push_back(camera.get());
    // Stable, so cameras of equal depth keep their order in the list: depths 1, 0, 1 are drawn as
    // second, first, third.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    engine::Graphics::blit(black(), target.get());
    for (engine::Camera* camera : drawn) {
        // Each camera has its own target back before the next one draws, also when render throws;
        // otherwise it would go on drawing into the recording's picture.
        auto own = std::exchange(camera->targetTexture, target);
        try {
            camera->render();
        } catch (...) {
            camera->targetTexture = std::move(own);
            throw;
        }
        camera->targetTexture = std::move(own);
    }
}

void CameraInput::afterFrame() {
    if (disposed_ || !engine::RenderDevice::current())
        return;
    // Has to come before the drawing below, which overwrites picture_.
    commitPending();
    const Duration timestamp = clock_->timestamp();
    if (!recorder_->wantsFrame(timestamp))
        return;
    const auto size = recorder_->frameSize();
    if (!picture_)
        picture_ = engine::RenderTexture::create(size.width, size.height, 24);
    renderCameras(cameras_, picture_);
    // Set only once every camera is drawn, so a picture cut short by an exception is not
    // committed.
    pendingTimestamp_ = timestamp;
}

void CameraInput::commitPending() {
    if (!pendingTimestamp_ || !picture_ || !engine::RenderDevice::current())
        return;
    // Cleared before the read, so a read that throws is not repeated for the same picture. The
    // lambda borrows this local and therefore has to run before read returns.
    const Duration timestamp = *std::exchange(pendingTimestamp_, std::nullopt);
    readback_.read(*picture_, [&](std::span<const engine::Color32> pixels) {
        recorder_->CommitFrame(pixels, timestamp, media::RowOrder::BottomUp);
    });
}

} // namespace pelmora::scene
