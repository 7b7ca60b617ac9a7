// Retargeting recipes: a plain text that mixes the tracker's outputs (blend-shape weights, the head
// pose and the two eye poses) into named parameters, post-processes them and drives an avatar's
// blend shapes and joints. The compiler turns the text into arrays and target lists once; the
// evaluator runs them every frame with array indices only and allocates nothing.
//
// A line is a command and its arguments; "#" starts a comment and "|" ends a line as a line break
// does, inside a comment too:
//
//     weight  JawOpen 0.5 Jaw          # Jaw = 0.5 × JawOpen
//     clamp   Jaw 0.8 | switch Blink   # a modifier each
//     blend_shape Jaw  Body/Face  jawOpen
//     rotate  HeadPose Head
//     rotate  Jaw  Head/Jaw  20  1 0 0
//
// Both retargeters compile and evaluate recipes through this one code; what they differ in is how
// a path finds joints and blend shapes (TargetLocator) and a few options. Main thread only.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/scene/object.h"

namespace pelmora::engine {
class SkinnedMeshRenderer;
class Transform;
} // namespace pelmora::engine

namespace pelmora::facetrack {

// A recipe that cannot be compiled. Lines that are only skipped are logged instead.
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recipe's numbers: an optional sign, digits with "," allowed between those before the point,
// an optional "." and fraction and an optional exponent. Anything else, and a value that is not
// finite, throws RecipeError.
float parseRecipeNumber(std::string_view text);

enum class ParamType { Scalar = 0, Transform = 1 };

struct Param {
    ParamType type = ParamType::Scalar;
    float scalar = 0;
    engine::Vector3 translation;
    engine::Quaternion rotation;
};

class Modifier {
public:
    virtual ~Modifier() = default;
    virtual void apply(Param& param) = 0;
    virtual void clear() {}
};

// A scalar is held within min … max. A transform's rotation angle is wrapped into -180 … 180 and
// held within -max … max about the same axis.
class Clamp final : public Modifier {
public:
    Clamp(float maxThreshold, float minThreshold) : maxThreshold(maxThreshold), minThreshold(minThreshold) {}
    void apply(Param& param) override;
    float maxThreshold;
    float minThreshold;
};

// On above the high edge, off again below the low edge: 1 or 0.
class Switch final : public Modifier {
public:
    Switch(float lowEdge, float highEdge) : lowEdge(lowEdge), highEdge(highEdge) {}
    void apply(Param& param) override;
    void clear() override { isOn = false; }
    float lowEdge;
    float highEdge;
    bool isOn = false;
};

class Add final : public Modifier {
public:
    explicit Add(float value) : value(value) {}
    void apply(Param& param) override { param.scalar += value; }
    float value;
};

struct RecipeEntry {
    int source = 0;
    float weight = 0;
};

struct BlendShapeTarget {
    engine::Ref<engine::SkinnedMeshRenderer> target;
    int blendShapeIndex = 0;
    std::vector<int> derivedParamIndices;
    std::vector<float> multipliers;
};

struct TranslationTarget {
    engine::Ref<engine::Transform> target;
    std::vector<int> derivedParamIndices;
    std::vector<engine::Vector3> vectors;
    engine::Vector3 referenceValue;
};

struct RotationTarget {
    engine::Ref<engine::Transform> target;
    std::vector<int> derivedParamIndices;
    std::vector<engine::Quaternion> rotations;
    engine::Quaternion referenceValue;
};

struct CompiledRecipe {
    std::vector<Param> sourceParams;
    std::vector<std::string> derivedNames;
    std::vector<Param> derivedParams;
    std::vector<std::vector<RecipeEntry>> derivedParamRecipes; // in insertion order
    std::vector<std::vector<std::unique_ptr<Modifier>>> modifiers;
    int headPoseIndex = 0;
    int leftEyePoseIndex = 0;
    int rightEyePoseIndex = 0;
    std::vector<BlendShapeTarget> blendShapeTargets;
    std::vector<TranslationTarget> translationTargets;
    std::vector<RotationTarget> rotationTargets;

    int derivedIndex(std::string_view name) const; // -1 when none
};

// How a recipe path reaches the avatar. Each logs what it cannot find.
class TargetLocator {
public:
    struct BlendShape {
        engine::SkinnedMeshRenderer* renderer = nullptr;
        int index = 0;
    };
    virtual ~TargetLocator() = default;
    virtual std::vector<BlendShape> findBlendShapes(std::string_view path, std::string_view name) = 0;
    virtual std::vector<engine::Transform*> findJoints(std::string_view path) = 0;
    // Whether lines with different path texts that reach the same joint share a target.
    virtual bool jointTargetsByJoint() const = 0;
};

struct RecipeOptions {
    std::vector<std::string> blendShapeNames; // the tracker model's, in its order
    float scaleUnit = 1000;
    bool fixHeadPosition = true;
    float puffMultiplier = 100;
};

// Compiles a recipe; throws RecipeError. A recipe whose trimmed text begins with "{" compiles to
// nothing (no parameters, no targets).
CompiledRecipe compileRecipe(std::string_view text, const RecipeOptions& options, TargetLocator& locator);

// Every frame, once the sources are filled: the derived parameters with their modifiers, then
// the targets. With `resetEmotion` every blend shape is driven towards 0. `blend` below 1 moves
// each target by that fraction of the way.
void evaluateRecipe(CompiledRecipe& recipe, float blend, bool resetEmotion);

} // namespace pelmora::facetrack
