/*
 * Compiles recipe text in passes over its lines. The first pass sorts the lines by command and
 * gives each new parameter name an index; the next ones fill in the weights, attach the modifiers
 * and resolve the targets through the locator. The order matters, because each pass uses the
 * indices, types or arrays that an earlier one set up. A malformed line is mostly logged and
 * skipped, while an unknown parameter or a bad number throws and ends the compile.
 */
#include <charconv>
#include <cmath>
#include <map>

#include "facetrack/recipe.h"
#include "platform/base/log.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {

using engine::Quaternion;
using engine::Vector3;

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns a view into the same text, which has to outlive it; text of nothing but spaces gives an
// empty view.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits at every run of the separators; empty pieces are dropped.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        // Adjacent separators such as "\r\n" give end == start, and then no piece is added.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Rebuilds a line for messages with one space between tokens; its comment and its own spacing are
// gone by then.
std::string joined(const std::vector<std::string_view>& tokens) {
    std::string text;
    for (const auto token : tokens) {
        if (!text.empty())
            text += ' ';
        text += token;
    }
    return text;
}

void unrecognized(std::string_view line) {
    log::error("Unrecognized line: " + std::string(line));
}

using Tokens = std::vector<std::string_view>;

// Good for one run, since run() moves the finished recipe out. It keeps references to the options
// and the locator, and its token lists are views into the recipe text, so all three have to
// outlive the run.
class Compiler {
public:
    Compiler(const RecipeOptions& options, TargetLocator& locator) : options_(options), locator_(locator) {}

    CompiledRecipe run(std::string_view text);

private:
    // Finds sources only, so a parameter made by one weight line cannot feed another.
    int source(std::string_view name) const {
        const auto found = sourceMap_.find(name);
        if (found == sourceMap_.end())
            throw RecipeError("the recipe names " + std::string(name) + ", which is no source parameter");
        return found->second;
    }
    // Finds the sources as well as the names that weight lines introduce, because derivedMap_
    // holds both.
    int derived(std::string_view name) const {
        const auto found = derivedMap_.find(name);
        if (found == derivedMap_.end())
            throw RecipeError("the recipe names " + std::string(name) + ", which is no parameter");
        return found->second;
    }
    void linePass(std::string_view text);
    void weightPass();
    void modifierPass();
    void targetPass();
    float number(const Tokens& tokens, std::size_t index) const;
    BlendShapeTarget& blendShapeTarget(engine::SkinnedMeshRenderer& renderer, int index);
    template <class Target>
    Target& jointTarget(std::vector<Target>& targets, std::map<std::string, std::size_t, std::less<>>& byKey,
                        engine::Transform& joint, std::string_view path);

    const RecipeOptions& options_;
    TargetLocator& locator_;
    CompiledRecipe recipe_;
    std::map<std::string, int, std::less<>> sourceMap_;
    std::map<std::string, int, std::less<>> derivedMap_;
    std::vector<Tokens> weightLines_;
    std::vector<Tokens> modifierLines_;
    std::vector<Tokens> targetLines_;
    // The three maps store positions and not pointers, because the target vectors move their
    // elements as they grow.
    std::map<std::pair<const void*, int>, std::size_t> blendShapeTargets_;
    std::map<std::string, std::size_t, std::less<>> translationTargets_;
    std::map<std::string, std::size_t, std::less<>> rotationTargets_;
};

// The index counts the command as token 0, so 2 is the number of a weight line.
float Compiler::number(const Tokens& tokens, std::size_t index) const {
    if (index >= tokens.size())
        throw RecipeError("the line \"" + joined(tokens) + "\" lacks a number");
    return parseRecipeNumber(tokens[index]);
}

CompiledRecipe Compiler::run(std::string_view text) {
    const auto& names = options_.blendShapeNames;
    const int count = static_cast<int>(names.size());
    // The three extra sources are the head and the two eyes, placed after the shapes. With 49
    // shapes the head is 49, the eyes are 50 and 51, and the first new name in the recipe gets 52.
    recipe_.sourceParams.assign(static_cast<std::size_t>(count) + 3, Param{});
    const auto addSource = [&](const std::string& name, int index, ParamType type) {
        // Also catches a model shape that is itself called HeadPose, LeftEyePose or RightEyePose.
        if (!sourceMap_.emplace(name, index).second)
            throw RecipeError("the tracker model names the parameter " + name + " twice");
        // A source has the same index among the derived parameters, which lets headPoseIndex serve
        // for both arrays.
        derivedMap_.emplace(name, index);
        recipe_.sourceParams[index].type = type;
    };
    for (int i = 0; i < count; ++i)
        addSource(names[i], i, ParamType::Scalar);
    recipe_.headPoseIndex = count;
    recipe_.leftEyePoseIndex = count + 1;
    recipe_.rightEyePoseIndex = count + 2;
    addSource("HeadPose", count, ParamType::Transform);
    addSource("LeftEyePose", count + 1, ParamType::Transform);
    addSource("RightEyePose", count + 2, ParamType::Transform);

    linePass(text);

    // Taken after linePass(), which is where the recipe's own names join the map.
    const std::size_t derivedCount = derivedMap_.size();
    recipe_.derivedParams.assign(derivedCount, Param{});
    recipe_.derivedParamRecipes.assign(derivedCount, {});
    recipe_.derivedNames.assign(derivedCount, {});
    for (const auto& [name, index] : derivedMap_)
        recipe_.derivedNames[index] = name;
    // Each source starts as a derived parameter of its own with weight 1, so targets and modifiers
    // can name it without a weight line.
    for (std::size_t i = 0; i < recipe_.sourceParams.size(); ++i) {
        recipe_.derivedParamRecipes[i] = {{static_cast<int>(i), 1.0f}};
        recipe_.derivedParams[i].type = recipe_.sourceParams[i].type;
    }

    weightPass();
    modifierPass();
    // A scalar without a clamp of its own gets one to 0 … 1 at the end of its list. A clamp line
    // anywhere in the recipe replaces this default, so "clamp Jaw 2" lets Jaw reach 2.
    for (std::size_t i = 0; i < derivedCount; ++i) {
        if (recipe_.derivedParams[i].type != ParamType::Scalar)
            continue;
        auto& list = recipe_.modifiers[i];
        const bool clamped =
            std::any_of(list.begin(), list.end(), [](const std::unique_ptr<Modifier>& modifier) {
                return dynamic_cast<const Clamp*>(modifier.get()) != nullptr;
            });
        if (!clamped)
            list.push_back(std::make_unique<Clamp>(1.0f, 0.0f));
    }
    // Comes after weightPass(), since the parameter's type decides how the numbers of a joint line
    // are read.
    targetPass();
    // The move is needed: the recipe holds unique_ptr modifiers and cannot be copied, and a member
    // is not moved out implicitly.
    return std::move(recipe_);
}

void Compiler::linePass(std::string_view text) {
    for (const auto raw : split(text, "\r\n|")) {
        std::string_view line = raw;
        if (const auto comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = trim(line);
        if (line.empty())
            continue;
        Tokens tokens = split(line, "\t ");
        if (tokens.size() < 2) {
            unrecognized(raw);
            continue;
        }
        const auto command = tokens[0];
        if (command == "weight") {
            // Names are registered while lines are still being sorted, so a modifier or target
            // line may stand above the weight line that introduces its parameter. The map's size
            // is the next free index, as indices are given without gaps.
            if (tokens.size() >= 4 && !derivedMap_.contains(tokens[3]))
                derivedMap_.emplace(std::string(tokens[3]), static_cast<int>(derivedMap_.size()));
            weightLines_.push_back(std::move(tokens));
        } else if (command == "clamp" || command == "switch" || command == "add") {
            modifierLines_.push_back(std::move(tokens));
        } else if (command == "blend_shape" || command == "translate" || command == "rotate") {
            targetLines_.push_back(std::move(tokens));
        } else {
            unrecognized(raw);
        }
    }
}

void Compiler::weightPass() {
    for (const auto& tokens : weightLines_) {
        if (tokens.size() < 3) {
            unrecognized(joined(tokens));
            continue;
        }
        const float weight = number(tokens, 2);
        const int from = source(tokens[1]);
        // Without a fourth token the line applies to the source's own parameter: "weight JawOpen
        // 0.5" changes the initial weight of 1 to 0.5.
        const int to = derived(tokens.size() >= 4 ? tokens[3] : tokens[1]);
        if (recipe_.sourceParams[from].type == ParamType::Transform) {
            log::error("weight command should be applied to a scalar source parameter:" + joined(tokens));
            continue;
        }
        auto& entries = recipe_.derivedParamRecipes[to];
        const auto existing = std::find_if(entries.begin(), entries.end(),
                                           [&](const RecipeEntry& entry) { return entry.source == from; });
        // One entry per source: when a pair of source and parameter is repeated, the last line
        // wins and the weights are not added up.
        if (existing != entries.end())
            existing->weight = weight;
        else
            entries.push_back({from, weight});
        recipe_.derivedParams[to].type = recipe_.sourceParams[from].type;
    }
}

void Compiler::modifierPass() {
    recipe_.modifiers.clear();
    // One list per derived parameter, even if it stays empty, because run() indexes the lists by
    // parameter afterwards.
    recipe_.modifiers.resize(recipe_.derivedParams.size());
    for (const auto& tokens : modifierLines_) {
        const auto command = tokens[0];
        // Counts the command and the name: a switch can do without numbers, while clamp and add
        // need at least one.
        const std::size_t needed = command == "switch" ? 2 : 3;
        if (tokens.size() < needed) {
            unrecognized(joined(tokens));
            continue;
        }
        const int index = derived(tokens[1]);
        auto& list = recipe_.modifiers[index];
        // The maximum comes first and the minimum defaults to 0, so "clamp Jaw 0.8" holds Jaw
        // within 0 … 0.8. For a switch the low edge comes first.
        if (command == "clamp")
            list.push_back(
                std::make_unique<Clamp>(number(tokens, 2), tokens.size() > 3 ? number(tokens, 3) : 0.0f));
        else if (command == "switch")
            list.push_back(std::make_unique<Switch>(tokens.size() > 2 ? number(tokens, 2) : 0.33f,
                                                    tokens.size() > 3 ? number(tokens, 3) : 0.67f));
        else
            list.push_back(std::make_unique<Add>(number(tokens, 2)));
    }
}

// Lines that drive the same shape of the same renderer share one target and add their parameters
// to it. The reference returned is valid only until the next target is added.
BlendShapeTarget& Compiler::blendShapeTarget(engine::SkinnedMeshRenderer& renderer, int index) {
    const auto key = std::make_pair(static_cast<const void*>(&renderer), index);
    if (const auto found = blendShapeTargets_.find(key); found != blendShapeTargets_.end())
        return recipe_.blendShapeTargets[found->second];
    // The size before the push is the position that the new target will have.
    blendShapeTargets_.emplace(key, recipe_.blendShapeTargets.size());
    recipe_.blendShapeTargets.push_back(
        {.target = engine::Ref<engine::SkinnedMeshRenderer>(renderer), .blendShapeIndex = index});
    return recipe_.blendShapeTargets.back();
}

template <class Target>
Target& Compiler::jointTarget(std::vector<Target>& targets,
                              std::map<std::string, std::size_t, std::less<>>& byKey,
                              engine::Transform& joint, std::string_view path) {
    // Keyed by joint, "Head" and another path to the same joint share a target; keyed by path,
    // they get one each.
    const std::string key =
        locator_.jointTargetsByJoint() ? std::to_string(joint.instanceId()) : std::string(path);
    if (const auto found = byKey.find(key); found != byKey.end())
        return targets[found->second];
    byKey.emplace(key, targets.size());
    Target target;
    target.target = engine::Ref<engine::Transform>(joint);
    // The joint's local pose at compile time becomes the reference, so compiling again while the
    // avatar is moved takes the moved pose.
    if constexpr (std::is_same_v<Target, TranslationTarget>)
        target.referenceValue = joint.localPosition();
    else
        target.referenceValue = joint.localRotation();
    targets.push_back(std::move(target));
    return targets.back();
}

void Compiler::targetPass() {
    const Vector3 left = Vector3::left();
    const Vector3 up = Vector3::up();
    const Vector3 forward = Vector3::forward();
    for (const auto& tokens : targetLines_) {
        const auto command = tokens[0];
        if (command == "blend_shape") {
            if (tokens.size() < 4) {
                unrecognized(joined(tokens));
                continue;
            }
            for (const auto& found : locator_.findBlendShapes(tokens[2], tokens[3])) {
                auto& target = blendShapeTarget(*found.renderer, found.index);
                target.derivedParamIndices.push_back(derived(tokens[1]));
                // The multiplier goes by the parameter's name as written in the line, and stays
                // parallel to derivedParamIndices.
                target.multipliers.push_back(tokens[1] == "Puff" ? options_.puffMultiplier : 100.0f);
            }
            continue;
        }
        if (tokens.size() < 3) {
            unrecognized(joined(tokens));
            continue;
        }
        // Looked up before the joints, so an unknown name throws even if the path finds nothing.
        const int index = derived(tokens[1]);
        const bool scalar = recipe_.derivedParams[index].type == ParamType::Scalar;
        if (command == "translate") {
            // Only lines that name HeadPose itself are dropped; other parameters may still move
            // the same joint.
            if (options_.fixHeadPosition && index == recipe_.headPoseIndex)
                continue;
            for (auto* joint : locator_.findJoints(tokens[2])) {
                auto& target =
                    jointTarget(recipe_.translationTargets, translationTargets_, *joint, tokens[2]);
                Vector3 vector;
                // The numbers run along left, up and forward. With a scaleUnit of 1000, "0 -10 0"
                // becomes 0.01 downwards. For a transform parameter they are not read and the
                // vector keeps its default.
                if (scalar)
                    vector =
                        (left * number(tokens, 3) + up * number(tokens, 4) + forward * number(tokens, 5)) /
                        options_.scaleUnit;
                target.derivedParamIndices.push_back(index);
                target.vectors.push_back(vector);
            }
        } else {
            for (auto* joint : locator_.findJoints(tokens[2])) {
                auto& target = jointTarget(recipe_.rotationTargets, rotationTargets_, *joint, tokens[2]);
                Quaternion rotation;
                // An angle in degrees, then the axis: "20 1 0 0" turns by 20 about left. The axis
                // is normalized, so "0 2 0" means the same as "0 1 0".
                if (scalar) {
                    const float angle = number(tokens, 3);
                    const Vector3 axis =
                        (left * number(tokens, 4) + up * number(tokens, 5) + forward * number(tokens, 6))
                            .normalized();
                    rotation = Quaternion::angleAxis(angle, axis);
                }
                target.derivedParamIndices.push_back(index);
                target.rotations.push_back(rotation);
            }
        }
    }
}

} // namespace

// Checks the form by hand while copying the accepted characters to a buffer, then converts that
// buffer with from_chars, which does not depend on the locale.
float parseRecipeNumber(std::string_view text) {
    std::string digits;
    std::size_t i = 0;
    // Declared to return float although it always throws, so that callers can write "return
    // fail()".
    const auto fail = [&]() -> float {
        throw RecipeError("the recipe number \"" + std::string(text) + "\" does not parse");
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        digits += text[i++];
    bool mantissa = false;
    // Commas are dropped wherever they stand before the point: "1,234.5" is read as 1234.5. The
    // cast to unsigned char is needed because isdigit is undefined for negative values.
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ','); ++i)
        if (text[i] != ',') {
            digits += text[i];
            mantissa = true;
        }
    if (i < text.size() && text[i] == '.') {
        digits += text[i++];
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits += text[i];
            mantissa = true;
        }
    }
    // Asks for a digit on either side of the point: ".5" and "5." pass, "-" and "." do not.
    if (!mantissa)
        return fail();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        digits += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            digits += text[i++];
        bool exponent = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits += text[i];
            exponent = true;
        }
        if (!exponent)
            return fail();
    }
    // Refuses trailing text such as the unit in "20deg".
    if (i != text.size())
        return fail();
    // from_chars takes a leading minus but no leading plus, so the plus is stepped over.
    const char* begin = digits.data() + (digits.front() == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return fail();
    // "1e39" fits a double but not a float, and is refused here.
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single))
        return fail();
    return single;
}

// A linear search that finds sources too, since they fill the first indices; names are unique, so
// there is at most one match.
int CompiledRecipe::derivedIndex(std::string_view name) const {
    for (std::size_t i = 0; i < derivedNames.size(); ++i)
        if (derivedNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

CompiledRecipe compileRecipe(std::string_view text, const RecipeOptions& options, TargetLocator& locator) {
    text = trim(text);
    // Returns before any source is created. Blank text differs: it runs through the compiler and
    // yields the sources without targets.
    if (!text.empty() && text.front() == '{')
        return {};
    return Compiler(options, locator).run(text);
}

} // namespace pelmora::facetrack
