// Retargeting recipes: the text that tells a character's retargeter how the tracker's blend
// shapes, head pose and gaze move its blend shapes and joints.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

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

} // namespace pelmora::catalogue
