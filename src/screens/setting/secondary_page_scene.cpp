/*
 * Holds the one scene shared by all secondary pages and turns a page's opening and closing into
 * calls on it, or into nothing when no scene is set.
 */
#include "screens/setting/secondary_page_scene.h"

namespace pelmora::screens {
namespace {

std::shared_ptr<SecondaryPageScene>& current() {
    static std::shared_ptr<SecondaryPageScene> scene;
    return scene;
}

} // namespace

void useSecondaryPageScene(std::shared_ptr<SecondaryPageScene> scene) {
    current() = std::move(scene);
}

// A borrowed pointer: replacing the scene may destroy the old one, so fetch it anew for each use.
SecondaryPageScene* secondaryPageScene() {
    return current().get();
}

void enterSecondaryPage() {
    if (auto* scene = secondaryPageScene()) {
        scene->openGaussianFilter();
        scene->hidePreview();
        scene->holdPortrait();
    }
}

void leaveSecondaryPage() {
    if (auto* scene = secondaryPageScene()) {
        scene->closeGaussianFilter();
        scene->showPreview();
        scene->followDevice();
    }
}

} // namespace pelmora::screens
