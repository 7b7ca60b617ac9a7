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

SecondaryPageScene* secondaryPageScene() {
    return current().get();
}

} // namespace pelmora::screens
