// The scene loader: turns the preset on the avatar (the store's last preset) into objects of the
// 3D scene. It loads the scene, the body, the character and then the accessories and make-up from
// their bundles, places each for the screen's orientation, sets the ambient lighting, points the
// main camera and hands the camera settings to the avatar's face retargeter. While a model loads,
// face tracking is paused and a loading dialog covers the interface.
//
// Every load opens a dialog of its own and closes that very one when it ends, however it ends. A
// load that a newer reload or a newer pass over the slots has superseded is released when it
// completes and goes no further; one that takes longer than `loadTimeoutSeconds` counts as failed
// (its dialog closes, tracking resumes, the chain goes on) and is released should it arrive later.
// A failed step is logged and the rest of the avatar still loads.
//
// One per scene, reached through the global manager. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/catalogue.h"
#include "core/models/preset.h"
#include "core/store/services.h"
#include "platform/base/ordered_map.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"

namespace pelmora::engine {
class Camera;
class Material;
} // namespace pelmora::engine
namespace pelmora::facetrack {
class QuorvelController;
}

namespace pelmora::scene {

class ARManager final : public engine::Component {
public:
    using Callback = std::function<void()>;

    ARManager();
    ~ARManager() override;

    // Scene references, given by the scene set-up.
    engine::Ref<facetrack::QuorvelController> quorvelController;
    // The camera that draws the camera picture behind the avatar; switched off while a background
    // scene covers it. May be empty.
    engine::Ref<engine::Camera> arCamera;
    std::shared_ptr<core::Dialogs> dialogs;
    double loadTimeoutSeconds = 20;
    // Called after a model has set the ambient lighting, for the scene set-up to bring the rest of
    // the render settings (the sky) in step with it.
    std::function<void(const core::EnvironmentLighting&)> onLightingApplied;

    // The main camera's transform, taken again by every MoveCamera.
    engine::Ref<engine::Transform> cameraTransform;

    void LoadDefault();
    void LoadAll();
    void Reload() { LoadAll(); }
    void LoadOtherSlots();
    void LoadBegin();
    void LoadEnd();
    void PauseQuorvel();
    void ResumeQuorvel();

    void ClearAssets();
    void LoadScene(Callback callBack);
    void LoadBody();
    void LoadCharacter();
    void LoadAsset(const core::Ref<core::UserAsset>& userAsset, Callback callBack);

    void MoveCamera(const core::UserAsset& userAsset);
    engine::Vector3 CurrentCameraPosition() const;

    // Applies a picked catalogue item to the preset on the avatar, in place; loads nothing.
    void UpdatePresets(int selectTabType, const core::Ref<core::Asset>& asset);

    // The models loaded and not yet released, by key.
    const OrderedMap<std::string, engine::Ref<engine::GameObject>>& gameObjects() const {
        return gameObjects_;
    }
    // Model loads not yet ended and materials not yet arrived.
    std::size_t pendingLoads() const { return pending_.size() + materialsArriving_; }

    // The key under which a model of the node is stored.
    static std::string keyOf(const core::UserAsset& node);
    // The voice effect of a preset that has none.
    static core::Ref<core::AudioEffect> defaultVoiceEffect();

protected:
    void onDestroy() override;

private:
    struct PendingLoad;
    struct Ticket {
        std::uint64_t chain = 0;
        std::optional<std::uint64_t> pass; // loads of a pass over the other slots
    };

    core::UserAsset& rootAsset() const;
    bool current(const Ticket& ticket) const;
    void loadAsset(const core::Ref<core::UserAsset>& node, Callback callBack, Ticket ticket);
    void completeModel(const std::shared_ptr<PendingLoad>& load,
                       const engine::Ref<engine::GameObject>& object, const std::exception_ptr& failure);
    void completeMaterial(const core::Ref<core::UserAsset>& node, Ticket ticket,
                          const std::shared_ptr<engine::Material>& material);
    void place(engine::GameObject& object, const core::UserAsset& node);
    void endLoad(PendingLoad& load);
    void release(const std::string& key);
    void updateCameraBackground();
    core::Ref<core::Asset> withSlot(const core::Ref<core::Asset>& asset) const;
    void pickCharacter(const core::Asset& asset);
    void pickSceneOrBody(int selectTabType, const core::Ref<core::Asset>& picked);
    void pickItem(const core::Ref<core::Asset>& picked);

    OrderedMap<std::string, engine::Ref<engine::GameObject>> gameObjects_;
    std::map<std::uint64_t, std::shared_ptr<PendingLoad>> pending_;
    std::vector<std::unique_ptr<core::LoadingDialog>> begun_; // opened by LoadBegin
    std::uint64_t chain_ = 0;
    std::uint64_t pass_ = 0;
    std::uint64_t lastLoad_ = 0;
    std::size_t materialsArriving_ = 0;
};

} // namespace pelmora::scene
