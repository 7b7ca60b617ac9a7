/*
 * Turns a compiled recipe's source parameters into blend-shape weights and joint transforms.
 * evaluateRecipe first mixes the sources into derived parameters and runs each one's modifiers on
 * it, then lets the targets combine the derived parameters they list. Targets read derived values
 * only, so the first stage has to finish before the second starts. A Switch keeps its state
 * between calls, so a result can depend on earlier evaluations.
 */
#include <algorithm>

#include "facetrack/recipe.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {

using engine::Quaternion;
using engine::Vector3;

void Clamp::apply(Param& param) {
    if (param.type == ParamType::Scalar) {
        if (param.scalar < minThreshold)
            param.scalar = minThreshold;
        else if (param.scalar > maxThreshold)
            param.scalar = maxThreshold;
        return;
    }
    float angle = 0;
    Vector3 axis;
    param.rotation.toAngleAxis(angle, axis);
    // Wraps the angle into -180 to 180 so the limit acts on the short way round. With a limit of
    // 30, 350 degrees becomes -10 and passes; clamped directly it would become 30, a turn the
    // other way.
    while (angle > 180)
        angle -= 360;
    while (angle < -180)
        angle += 360;
    // Rotations use maxThreshold for both sides, so it must not be negative: std::clamp needs its
    // low bound at or below its high one.
    angle = std::clamp(angle, -maxThreshold, maxThreshold);
    param.rotation = Quaternion::angleAxis(angle, axis);
}

void Switch::apply(Param& param) {
    // The edge depends on the current state: with lowEdge 0.4 and highEdge 0.6, an input of 0.5
    // leaves the switch as it was.
    isOn = param.scalar > (isOn ? lowEdge : highEdge);
    param.scalar = isOn ? 1.0f : 0.0f;
}

void evaluateRecipe(CompiledRecipe& recipe, float blend, bool resetEmotion) {
    const auto& sources = recipe.sourceParams;
    for (std::size_t i = 0; i < recipe.derivedParams.size(); ++i) {
        Param& param = recipe.derivedParams[i];
        const auto& entries = recipe.derivedParamRecipes[i];
        if (param.type == ParamType::Scalar) {
            float sum = 0;
            for (const auto& entry : entries)
                sum += sources[entry.source].scalar * entry.weight;
            param.scalar = sum;
        } else {
            Vector3 translation;
            Quaternion rotation = Quaternion::identity();
            for (const auto& entry : entries) {
                translation += sources[entry.source].translation * entry.weight;
                // Slerp from identity scales a turn by its weight, so 40 degrees at 0.5 adds 20.
                // The order of the entries matters, as quaternion products do not commute.
                rotation = rotation * Quaternion::slerp(Quaternion::identity(),
                                                        sources[entry.source].rotation, entry.weight);
            }
            param.translation = translation;
            param.rotation = rotation;
            param.scalar = 0;
        }
        for (const auto& modifier : recipe.modifiers[i])
            modifier->apply(param);
    }
    const auto& derived = recipe.derivedParams;

    for (auto& target : recipe.blendShapeTargets) {
        auto* renderer = target.target.get();
        if (!renderer)
            continue;
        float value = 0;
        if (!resetEmotion) {
            for (std::size_t k = 0; k < target.derivedParamIndices.size(); ++k)
                value += target.multipliers[k] * derived[target.derivedParamIndices[k]].scalar;
            // Limits the sum before blending: scalars 0.8 and 0.6 with multipliers 100 and 50 give
            // 110, cut to 100.
            value = std::clamp(value, 0.0f, 100.0f);
        }
        if (blend < 1)
            value = engine::mathf::lerp(renderer->getBlendShapeWeight(target.blendShapeIndex), value, blend);
        renderer->setBlendShapeWeight(target.blendShapeIndex, value);
    }

    for (auto& target : recipe.translationTargets) {
        auto* joint = target.target.get();
        if (!joint)
            continue;
        Vector3 offset;
        for (std::size_t k = 0; k < target.derivedParamIndices.size(); ++k) {
            const Param& param = derived[target.derivedParamIndices[k]];
            offset += param.type == ParamType::Scalar ? target.vectors[k] * param.scalar : param.translation;
        }
        // Built on the stored reference, not the joint's current position, so offsets do not pile
        // up from frame to frame.
        const Vector3 position = target.referenceValue + offset;
        joint->setLocalPosition(blend < 1 ? Vector3::lerp(joint->localPosition(), position, blend)
                                          : position);
    }

    for (auto& target : recipe.rotationTargets) {
        auto* joint = target.target.get();
        if (!joint)
            continue;
        Quaternion rotation = Quaternion::identity();
        for (std::size_t k = 0; k < target.derivedParamIndices.size(); ++k) {
            const Param& param = derived[target.derivedParamIndices[k]];
            rotation =
                rotation * (param.type == ParamType::Scalar
                                ? Quaternion::slerp(Quaternion::identity(), target.rotations[k], param.scalar)
                                : param.rotation);
        }
        const Quaternion goal = rotation * target.referenceValue;
        joint->setLocalRotation(blend < 1 ? Quaternion::slerp(joint->localRotation(), goal, blend) : goal);
    }
}

} // namespace pelmora::facetrack
