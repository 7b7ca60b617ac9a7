// The scene shell: the global manager, the one scene-wide manager, and what it drives. At start it
// places the floating camera preview and asks for the camera and microphone permissions; every
// frame it watches the screen's orientation and reports a turn to the store. It locks and frees
// the orientation around a recording, blurs the avatar view behind secondary pages (hiding the
// watermark panel), switches the scene light and shows, hides and places the preview window.
//
// Its references are scene objects that the scene set-up gives it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "core/store/services.h"
#include "core/util/mono_singleton.h"
#include "platform/base/routine.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"
#include "scene/gaussian_filter.h"
#include "scene/preview_manager.h"
#include "scene/replay_manager.h"

namespace pelmora::scene {

class ARManager;

// A text shown in the scene; the scene set-up draws it.
class TextLabel final : public engine::Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Called with each new text.
    std::function<void(const std::string&)> onChanged;

private:
    std::string text_;
};

class GlobalManager final : public core::MonoSingleton<GlobalManager> {
public:
    engine::Ref<ARManager> _arManager;
    engine::Ref<ReplayManager> _replayManager;
    engine::Ref<PreviewManager> _previewWindow;
    engine::Ref<engine::GameObject> _light;
    engine::Ref<GaussianFilter> _gaussianFilter;
    engine::Ref<engine::GameObject> waterMaskPanel;
    engine::Ref<TextLabel> txtUserName;
    // The app's navigators, to tell whether a page lies over the main screen; may be missing.
    std::shared_ptr<core::Navigation> navigation;
    // Called after each ReloadPreview, for the scene set-up to fit the window to the screen.
    std::function<void()> onPreviewPlaced;

    void OpenGaussianFilter();
    void CloseGaussianFilter();
    void ForceCloseGaussianFilter();
    void HideWaterMaskPanel();
    void ShowWaterMaskPanel();
    void ShowPreview();
    void HidePreview();
    void ReloadCameraPreview();
    void ReloadPreview();
    void FixOrientation();
    void AutoOrientation();
    void TurnOnLight();
    void TurnOffLight();
    bool IsLandscape() const;
    engine::Ref<ReplayManager> Replay() const { return _replayManager; }
    engine::Ref<ARManager> getARManager() const { return _arManager; }

    // The orientation watch's step, run every frame.
    void watchOrientation();

protected:
    void start() override;
    void update() override;

private:
    bool pageOverMainScreen() const;
};

class PermissionManager {
public:
    static PermissionManager& Instance();
    // Asks for the camera, then the microphone, on Android; a refused camera ends the routine
    // without asking for the microphone.
    Routine CheckPermission(bool reCheck);
};

} // namespace pelmora::scene
