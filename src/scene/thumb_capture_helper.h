// The cover of a recording: one picture of the avatar view, as the recorded cameras draw it at the
// capture camera's pixel size times `scale`, written as a JPEG file at quality 75.
//
// A scene component whose settings come from the scene set-up; the one that woke last serves
// CaptureScreen(). Main thread only.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/engine/render/camera.h"
#include "platform/engine/scene/component.h"

namespace pelmora::scene {

class ThumbCaptureHelper final : public engine::Component {
public:
    // The camera whose pixel size, times `scale`, the cover takes.
    engine::Ref<engine::Camera> camera;
    float scale = 1;
    // What the cover shows, lowest depth first; the capture camera alone when empty.
    std::vector<engine::Ref<engine::Camera>> cameras;

    static engine::Ref<ThumbCaptureHelper> instance;

    // Writes the cover through `instance`, replacing any file there. Throws std::logic_error when
    // there is no capture component or camera, and std::runtime_error when the picture cannot be
    // encoded or written.
    static void CaptureScreen(const std::filesystem::path& saveTo);
    void CaptureCameraView(const std::filesystem::path& saveTo);

protected:
    void awake() override;
};

} // namespace pelmora::scene
