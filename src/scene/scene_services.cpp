/*
 * Turns the store's scene calls into calls on live scene objects. Label and preview calls go to
 * the global manager, loading calls to the AR manager it refers to. Both are looked up again on
 * every call, so nothing here holds a scene object between calls and a replaced manager is picked
 * up by the next one.
 */
#include "scene/scene_services.h"

#include "facetrack/components.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/screen.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"
#include "scene/swing_bone.h"

namespace pelmora::scene {
namespace {

GlobalManager* global() {
    return GlobalManager::Instance().get();
}

// Null when there is no global manager or when its AR manager reference is empty, so one test in
// the caller covers both.
ARManager* loader() {
    auto* manager = global();
    return manager ? manager->getARManager().get() : nullptr;
}

} // namespace

void GlobalManagerServices::setUserNameLabel(const std::string& text) {
    if (auto* manager = global(); manager && manager->txtUserName)
        manager->txtUserName->setText(text);
}

// The manager alone is not enough here: its preview window must be set too.
void GlobalManagerServices::hidePreview() {
    if (auto* manager = global(); manager && manager->_previewWindow)
        manager->HidePreview();
}

void GlobalManagerServices::showPreview() {
    if (auto* manager = global(); manager && manager->_previewWindow)
        manager->ShowPreview();
}

void GlobalManagerServices::reloadCameraPreview() {
    if (auto* manager = global(); manager && manager->_previewWindow)
        manager->ReloadCameraPreview();
}

void GlobalManagerServices::updatePresets(int selectTabType, const core::Ref<core::Asset>& asset) {
    if (auto* each = loader())
        each->UpdatePresets(selectTabType, asset);
}

void GlobalManagerServices::loadAll() {
    if (auto* each = loader())
        each->LoadAll();
}

void GlobalManagerServices::reload() {
    if (auto* each = loader())
        each->Reload();
}

void GlobalManagerServices::loadOtherSlots() {
    if (auto* each = loader())
        each->LoadOtherSlots();
}

std::string GlobalManagerServices::screenOrientationName() {
    switch (engine::Screen::orientation()) {
    case engine::ScreenOrientation::Portrait:
        return "Portrait";
    case engine::ScreenOrientation::PortraitUpsideDown:
        return "PortraitUpsideDown";
    case engine::ScreenOrientation::LandscapeLeft:
        return "LandscapeLeft";
    case engine::ScreenOrientation::LandscapeRight:
        return "LandscapeRight";
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // listed ones.
    case engine::ScreenOrientation::AutoRotation:
        break;
    }
    return "AutoRotation";
}

void registerComponents() {
    facetrack::registerComponents();
    // The string is the name bundles use for the type, so it must stay as they have it.
    engine::component_registry::add<SwingBone>("SwingBone");
}

} // namespace pelmora::scene
