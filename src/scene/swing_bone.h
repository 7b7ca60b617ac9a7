// Swing bones: a lagging secondary motion for a chain or tree of avatar bones (ears, fins). When
// the model turns, the bones below the marked one trail behind and swing back. One component on
// the top bone drives the whole tree: at start it adds a component to each child that lacks one.
//
// Each step first puts the bone back in its modelled pose, so that the lag written into the bone
// in one frame is never carried into the next: however long the head turns, the bones settle
// where they were modelled. The work runs after every frame's update. Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/scene/component.h"

namespace pelmora::scene {

class SwingBone final : public engine::Cloneable<SwingBone> {
public:
    bool IsRoot = true;
    engine::Ref<engine::Transform> baseTransform;
    engine::Vector3 m_LastPos;
    engine::Quaternion m_LastRot = engine::Quaternion::identity();
    std::vector<engine::Ref<SwingBone>> m_Bones;
    float drag = 50;
    float angelDrag = 50;
    bool affectChild = true;
    // The bone's modelled local pose, taken at start.
    engine::Quaternion m_InitRot = engine::Quaternion::identity();
    engine::Vector3 m_InitPos;
    float m_LastTime = 0;
    float m_DeltaTime = 0;

    // Reads a bundle node's settings: {"drag": 30, "angelDrag": 40, "affectChild": false}.
    void applySettings(std::string_view settingsJson);

    void UpdateBone();

    void remapReferences(const engine::CloneMap& map) override;

protected:
    void start() override;
    void lateUpdate() override;
};

} // namespace pelmora::scene
