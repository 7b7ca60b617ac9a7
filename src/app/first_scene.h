// The first scene: what the avatar view is made of. The main camera (with the blur), the AR camera
// behind it with the quad that shows the camera picture, the light, "ARContainer" that receives
// the character, scene and body, the watermark panel with the user's name (drawn by a camera of
// its own, so that recordings show it), the floating camera preview, the face-tracking controller,
// the scene loader, the recording manager with its voice pitch shifter, the cover capture and the
// global manager. Recordings and covers show the AR, main and watermark cameras; never the
// interface or the floating preview, which the screen overlay draws.
//
// The app builds it once, after the engine is up and before the store is first read, and gives
// the store `sceneServices()`. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/store/services.h"
#include "facetrack/quorvel_controller.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/game_object.h"
#include "platform/media/microphone.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"
#include "scene/pitch_shifter.h"
#include "scene/replay_manager.h"
#include "scene/thumb_capture_helper.h"

namespace pelmora::app {

struct FirstSceneOptions {
    std::shared_ptr<core::Dialogs> dialogs;
    std::shared_ptr<core::Navigation> navigation;
    // The tracker's camera back ends; empty for the device's own.
    facetrack::DriverFactory cameraDrivers;
    // Opens the recording's microphone; empty for the device's default one.
    std::function<std::unique_ptr<media::Microphone>()> openMicrophone;
};

struct FirstScene {
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::Camera> watermarkCamera;
    engine::Ref<engine::GameObject> light;
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::GameObject> watermark;
    engine::Ref<facetrack::QuorvelController> controller;
    engine::Ref<scene::ARManager> loader;
    engine::Ref<scene::GlobalManager> global;
    engine::Ref<scene::ReplayManager> replay;
    engine::Ref<scene::PitchShifter> pitchShifter;
    engine::Ref<scene::ThumbCaptureHelper> thumbCapture;
    engine::Ref<scene::PreviewManager> preview;
    engine::Ref<engine::OverlayImage> previewPicture;
};

// The layer of the camera-picture quad, which only the AR camera draws.
inline constexpr int kCameraPictureLayer = 8;

FirstScene buildFirstScene(const FirstSceneOptions& options);

// Where bundles come from: the app's bundle folder, the download cache and the web; installs the
// address hook and registers the components that bundles may carry. Before the first load.
void configureBundles(const std::filesystem::path& bundleFolder, const std::filesystem::path& cacheFolder);

// The store's view of the scene, for core::StoreProvider::configure.
std::shared_ptr<core::SceneServices> sceneServices();

} // namespace pelmora::app
