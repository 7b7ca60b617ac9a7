// The camera input of a recording: after each rendered frame it draws the recorded cameras, lowest
// depth first, into a picture of the recorder's frame size and commits that picture with the
// recording clock's time. It draws only the frames the recorder wants (at most the recording's
// frame rate, none while the clock is paused), and nothing where there is no render device.
//
// A picture is read back and committed, with the time it was drawn at, after the next frame (or
// when the input is disposed), so that the GPU draws it while the main thread makes that frame.
//
// The recording manager makes one at every start and resume and disposes it at every pause
// (before the clock stops) and stop. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/pixel_readback.h"
#include "platform/engine/render/render_texture.h"
#include "platform/media/recording_clock.h"
#include "scene/mp4_recorder_helper.h"

namespace pelmora::scene {

class CameraInput {
public:
    CameraInput(std::shared_ptr<MP4RecorderHelper> recorder, std::shared_ptr<media::RecordingClock> clock,
                std::vector<engine::Ref<engine::Camera>> cameras);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    // Commits the picture still being read back, then stops feeding the recorder; a second call
    // does nothing.
    void Dispose();

    // Clears `target` to opaque black and draws the cameras that are still there and enabled,
    // lowest depth first, into it in place of their own targets, which they get back.
    static void renderCameras(const std::vector<engine::Ref<engine::Camera>>& cameras,
                              const std::shared_ptr<engine::RenderTexture>& target);

private:
    void afterFrame();
    void commitPending();

    std::shared_ptr<MP4RecorderHelper> recorder_;
    std::shared_ptr<media::RecordingClock> clock_;
    std::vector<engine::Ref<engine::Camera>> cameras_;
    std::shared_ptr<engine::RenderTexture> picture_;
    engine::PixelReadback readback_;
    std::optional<Duration> pendingTimestamp_; // of the picture drawn and not yet committed
    std::uint64_t listener_ = 0;
    bool disposed_ = false;
};

} // namespace pelmora::scene
