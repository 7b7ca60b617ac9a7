// Retargeting recipes: the text that tells a character's retargeter how the tracker's blend
// shapes, head pose and gaze move its blend shapes and joints.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pelmora::catalogue {

// One line per call; vectors and axes are in the joint's parent space (metres, app space) and are
// written in the recipe's own terms (left, up, forward; thousandths of a unit).
class RecipeWriter {
public:
    RecipeWriter& comment(const std::string& text);
    RecipeWriter& weight(const std::string& source, float weight, const std::string& destination = {});
    RecipeWriter& clamp(const std::string& parameter, float max, float min);
    RecipeWriter& clamp(const std::string& parameter, float max);
    RecipeWriter& toggle(const std::string& parameter, float low, float high);
    RecipeWriter& add(const std::string& parameter, float value);
    RecipeWriter& blendShape(const std::string& parameter, const std::string& path, const std::string& shape);
    RecipeWriter& translate(const std::string& parameter, const std::string& path, glm::vec3 metres);
    RecipeWriter& translatePose(const std::string& parameter, const std::string& path);
    RecipeWriter& rotate(const std::string& parameter, const std::string& path, float degrees,
                         glm::vec3 axis);
    RecipeWriter& rotatePose(const std::string& parameter, const std::string& path);

    std::string text() const;

private:
    std::vector<std::string> lines_;
};

struct FaceRecipeOptions {
    std::string headPath = "Avatar/Neck/Head";
    float jaw = 1.0f;        // how far the jaw follows
    float gazeSideways = 28; // degrees
    float gazeUpDown = 20;
    float tongueReach = 0.03f; // metres
    float restingSmile = 0;    // added to both smiles
    float headTurnLimit = 0;   // degrees; 0 for none
};

// Maps all of the tracker's blend shapes, its head pose and gaze onto the face's blend shapes
// (see faceShapeNames) and the joints Head, Eye_L, Eye_R and Tongue.
std::string faceRecipe(const FaceRecipeOptions& options);

// The face's blend shapes that the recipes drive, by the parameter that drives each: the common
// names (blink_L, jawOpen, smile_L ...) that the catalogue's faces use.
const std::vector<std::pair<std::string, std::string>>& faceShapeTargets();

// A face made in a modelling tool, as its bundle shows it: what the recipe may drive. Space is the
// app's; the face looks towards -z, at the viewer, as glTF's +z front comes out of the bundle loader.
struct ModelledFace {
    std::set<std::string> shapes; // lower case, the part after the last "."
    std::string headPath;         // the joint that the head pose turns; empty for none
    struct Eye {
        std::string path;
        glm::quat parentRotation; // of the eye's parent, in the world, when the face looks ahead
    };
    std::array<std::optional<Eye>, 2> eyes; // Eye_L, Eye_R
};

// The same mixes as faceRecipe, with a line for each of the face's shapes among faceShapeTargets,
// the head pose on the head joint and the gaze on each eye; whatever the face lacks is left out.
std::string modelledFaceRecipe(const ModelledFace& face);

std::string lowerCase(std::string text);

} // namespace pelmora::catalogue
