/*
 * Makes bones trail behind their parent's movement by blending last frame's world rotation with
 * the modelled one. The root's lateUpdate() starts UpdateBone(), which handles its own bone and
 * then recurses through m_Bones, the list start() fills. What passes from frame to frame is
 * m_LastRot and m_LastPos, both in world space.
 */
#include "scene/swing_bone.h"

#include <algorithm>

#include "platform/base/json.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::scene {
namespace {

using engine::Quaternion;
using engine::Vector3;

bool sameRotation(Quaternion a, Quaternion b) {
    // The dot product is the cosine of half the angle between them, so this accepts about 0.16
    // degrees.
    return Quaternion::dot(a, b) > 0.999999f;
}

bool samePosition(Vector3 a, Vector3 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}

// The test is exact because UpdateBone() takes an all-zero m_LastPos to mean that there is no
// earlier position.
bool isZero(Vector3 v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

void SwingBone::applySettings(std::string_view settingsJson) {
    if (settingsJson.empty())
        return;
    const Json settings = Json::parse(settingsJson);
    if (!settings.is_object())
        return;
    // A missing key keeps the field's present value.
    drag = settings.value("drag", drag);
    angelDrag = settings.value("angelDrag", angelDrag);
    affectChild = settings.value("affectChild", affectChild);
}

void SwingBone::remapReferences(const engine::CloneMap& map) {
    baseTransform = map.map(baseTransform);
    for (auto& bone : m_Bones)
        bone = map.map(bone);
}

void SwingBone::start() {
    baseTransform = engine::Ref<engine::Transform>(transform());
    m_InitRot = transform().localRotation();
    m_InitPos = transform().localPosition();
    m_Bones.clear();
    for (const auto& child : transform().children()) {
        auto bone = child->gameObject().getComponent<SwingBone>();
        if (!bone) {
            bone = child->gameObject().addComponent<SwingBone>();
            bone->drag = drag;
            bone->angelDrag = angelDrag;
        }
        // A child left as root would also update itself from its own lateUpdate(), twice a frame
        // in all.
        bone->IsRoot = false;
        m_Bones.push_back(bone);
    }
}

void SwingBone::lateUpdate() {
    m_DeltaTime = engine::Time::deltaTime();
    if (IsRoot)
        UpdateBone();
}

void SwingBone::UpdateBone() {
    if (!baseTransform)
        return;
    auto& bone = *baseTransform;
    // Back to the modelled pose, carried by the parent as it is now: the lag below is measured
    // from there, and none of the last frame's lag stays in the bone.
    bone.setLocalRotation(m_InitRot);

    // The blend depends on frame time: 50 at 1/60 s gives 0.83 of the way to the modelled pose,
    // and from 0.02 s up the clamp gives 1, no lag.
    if (!sameRotation(m_LastRot, Quaternion::identity()))
        bone.setRotation(Quaternion::lerp(m_LastRot, bone.rotation(), clamp01(angelDrag * m_DeltaTime)));

    const Quaternion rotation = bone.rotation();
    if (!sameRotation(m_LastRot, rotation)) {
        const Vector3 position = bone.position();
        if (!isZero(m_LastPos) && !samePosition(m_LastPos, position)) {
            const Vector3 pivot = bone.parent() ? bone.parent()->position() : Vector3::zero();
            // The turn that swings the bone's direction from its parent back to where it pointed
            // last frame.
            const Quaternion turn = Quaternion::fromToRotation(position - pivot, m_LastPos - pivot);
            const Quaternion target = turn * rotation;
            m_LastRot = target;
            bone.setRotation(Quaternion::lerp(target, rotation, clamp01(drag * m_DeltaTime)));
        } else {
            m_LastRot = rotation;
        }
    }
    m_LastPos = bone.position();

    // Children come after their parent's rotation is set, since their world pose is read through
    // it.
    for (auto& child : m_Bones) {
        if (!child)
            continue;
        if (affectChild) {
            child->affectChild = affectChild;
            child->drag = drag;
            child->angelDrag = angelDrag;
        }
        child->UpdateBone();
    }
}

} // namespace pelmora::scene
