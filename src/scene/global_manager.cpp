/*
 * Drives the scene's shared objects from the app state and the screen. Each frame compares the
 * screen's shape with the store and dispatches an action when they disagree, unless FixOrientation
 * has suspended that watch. The preview's placement reads portrait or landscape from the store but
 * the side of a landscape from the screen. Opening and closing the blur also hides and shows the
 * watermark panel, and both closing the blur and showing the preview first ask the navigator
 * whether a page covers the main screen. The light and the navigation may be missing; the other
 * scene objects used here are not checked and have to be set before use.
 */
#include "scene/global_manager.h"

#include <fmt/core.h>

#include "core/store/store_provider.h"
#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/screen.h"
#include "scene/ar_manager.h"

namespace pelmora::scene {
namespace {

constexpr double kPreviewReloadDelaySeconds = 2;

core::AppState& appState() {
    return core::StoreProvider::store().state();
}

struct Placement {
    float rotation;
    engine::Vector2 position;
};

void place(engine::Transform& transform, engine::Vector2 position) {
    transform.setLocalPosition({position.x, position.y, 0});
}

// Sets an absolute angle, so placing the window again does not add to its turn.
void turn(engine::Transform& transform, float degrees) {
    transform.setLocalEulerAngles({0, 0, degrees});
}

} // namespace

void TextLabel::setText(std::string text) {
    text_ = std::move(text);
    // Runs after text_ is replaced, and also when the new text equals the old one.
    if (onChanged)
        onChanged(text_);
}

void GlobalManager::start() {
    // The platform's own pace.
    engine::Time::setTargetFrameRate(-1);
    ReloadPreview();
    startCoroutine(PermissionManager::Instance().CheckPermission(false));
}

void GlobalManager::update() {
    watchOrientation();
}

void GlobalManager::watchOrientation() {
    auto& screen = appState().screenState;
    if (screen.orientationFixed)
        return;
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    const bool landscape = height < width;
    // The two flags are opposites while the store is up to date, so being equal means the screen
    // has turned. At 1920 by 1080 with isPortrait still true, both are true and the action goes
    // out; it is sent again each frame until the state agrees.
    if (landscape != screen.isPortrait)
        return;
    core::ScreenOrientationStateAction action;
    // A square screen counts as portrait, in line with the strict comparison above.
    action.isPortrait = height >= width;
    core::StoreProvider::store().dispatch(core::Action(action));
}

bool GlobalManager::pageOverMainScreen() const {
    // Without navigation or a navigator no page is assumed, so closing the blur and showing the
    // preview are not held back.
    auto* navigator = navigation ? navigation->appNavigator() : nullptr;
    return navigator && navigator->canPop();
}

void GlobalManager::OpenGaussianFilter() {
    _gaussianFilter->setEnabled(true);
    HideWaterMaskPanel();
}

void GlobalManager::CloseGaussianFilter() {
    // Closing one of several stacked pages leaves another over the main screen, so the blur stays
    // and the watermark panel remains hidden.
    if (pageOverMainScreen())
        return;
    _gaussianFilter->setEnabled(false);
    ShowWaterMaskPanel();
}

// Skips the page check and leaves the watermark panel as it is.
void GlobalManager::ForceCloseGaussianFilter() {
    _gaussianFilter->setEnabled(false);
}

void GlobalManager::HideWaterMaskPanel() {
    waterMaskPanel->setActive(false);
}

void GlobalManager::ShowWaterMaskPanel() {
    waterMaskPanel->setActive(true);
}

void GlobalManager::ShowPreview() {
    if (appState().bottomMenuState.showAvatarMenu || pageOverMainScreen())
        return;
    _previewWindow->Show();
    // Placement depends on whether the window is open, so it follows Show.
    ReloadPreview();
}

void GlobalManager::HidePreview() {
    _previewWindow->Hide();
}

void GlobalManager::ReloadCameraPreview() {
    _previewWindow->Hide();
    // Each call schedules its own showing, which applies its conditions when it runs.
    invoke("ShowPreview", kPreviewReloadDelaySeconds, [this] { ShowPreview(); });
}

void GlobalManager::ReloadPreview() {
    auto& preview = *_previewWindow;
    auto& window = preview._previewWrapper->transform();
    const bool open = preview.windowOpen();
    const bool portrait = appState().screenState.isPortrait;
    // Any other value, in landscape, is handled as the opposite side.
    const bool landscapeLeft = engine::Screen::orientation() == engine::ScreenOrientation::LandscapeLeft;
    switch (engine::Application::platform()) {
    case Platform::Android:
        // On Android the open window and its close button are placed together, while a closed one
        // has only its preview button moved.
        if (portrait) {
            if (open) {
                turn(window, 90);
                place(window, {0, 420});
                place(preview._btnClose->transform(), {-5, 235});
            } else {
                place(preview._btnPreview->transform(), {40, 210});
            }
        } else if (landscapeLeft) {
            turn(window, 180);
            if (open) {
                place(window, {-660, 0});
                place(preview._btnClose->transform(), {-5, 5});
            } else {
                place(preview._btnPreview->transform(), {-500, -280});
            }
        } else {
            if (open) {
                turn(window, 0);
                place(window, {-230, -200});
                place(preview._btnClose->transform(), {-415, 235});
            } else {
                place(preview._btnPreview->transform(), {-500, -280});
            }
        }
        break;
    case Platform::IPhone: {
        // Here the window is turned and placed whether it is open or not, and the buttons are left
        // alone.
        const Placement placement = portrait        ? Placement{-90, {-220, 0}}
                                    : landscapeLeft ? Placement{0, {-120, -220}}
                                                    : Placement{-180, {-540, 0}};
        turn(window, placement.rotation);
        place(window, placement.position);
        break;
    }
    case Platform::Editor:
        break;
    }
    // Runs on every platform, including the editor, where nothing was moved.
    if (onPreviewPlaced)
        onPreviewPlaced();
}

void GlobalManager::FixOrientation() {
    engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
    // Stops watchOrientation, so the store keeps the isPortrait it had when the lock began.
    appState().screenState.orientationFixed = true;
    // Asking for the orientation the screen already has pins it there.
    engine::Screen::setOrientation(engine::Screen::orientation());
}

void GlobalManager::AutoOrientation() {
    engine::Screen::setSleepTimeout(engine::SleepTimeout::SystemSetting);
    // The next update compares again and reports a turn made in the meantime.
    appState().screenState.orientationFixed = false;
    engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
}

void GlobalManager::TurnOnLight() {
    if (_light)
        _light->setActive(true);
}

void GlobalManager::TurnOffLight() {
    if (_light)
        _light->setActive(false);
}

bool GlobalManager::IsLandscape() const {
    // Asks the screen and not the store, so it can differ from isPortrait while the orientation is
    // fixed.
    return engine::Screen::height() < engine::Screen::width();
}

PermissionManager& PermissionManager::Instance() {
    static PermissionManager instance;
    return instance;
}

Routine PermissionManager::CheckPermission(bool reCheck) {
    // Ends without asking anything off Android or when `reCheck` is true; start passes false.
    if (reCheck || engine::Application::platform() != Platform::Android)
        co_return;
    // A refusal is final on this platform, so the wait ends there instead of lasting for ever.
    const auto askFor = [](Permission permission) {
        if (!permissionGranted(permission))
            requestPermission(permission);
        return permissionGranted(permission);
    };
    if (!askFor(Permission::Camera)) {
        log::warning("The camera permission was refused");
        co_return;
    }
    if (!askFor(Permission::Microphone))
        log::warning("The microphone permission was refused");
}

} // namespace pelmora::scene
