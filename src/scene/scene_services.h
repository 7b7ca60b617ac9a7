// The store's view of the avatar scene (core::SceneServices), over the global manager and the
// scene loader it references. Missing scene objects make the calls do nothing. Main thread.
#pragma once

#include <memory>
#include <string>

#include "core/store/services.h"

namespace pelmora::scene {

class GlobalManagerServices final : public core::SceneServices {
public:
    void setUserNameLabel(const std::string& text) override;
    void hidePreview() override;
    void showPreview() override;
    void reloadCameraPreview() override;
    void updatePresets(int selectTabType, const core::Ref<core::Asset>& asset) override;
    void loadAll() override;
    void reload() override;
    void loadOtherSlots() override;
    std::string screenOrientationName() override;
};

// Registers the component types that bundles may name: the swing bone here, and face tracking's.
void registerComponents();

} // namespace pelmora::scene
