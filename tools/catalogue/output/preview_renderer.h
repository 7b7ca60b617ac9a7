// A small software renderer that draws a model into a picture, for the catalogue's preview pictures
// and for looking at models while making them. It poses the model by blend-shape weights and by
// local rotations of named nodes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

struct PreviewCamera {
    glm::vec3 position{0, 0, -1};
    glm::quat rotation{1, 0, 0, 0}; // the camera looks along its +z
    float verticalFov = 30;         // degrees
    int width = 256;
    int height = 256;
};

struct Pose {
    std::map<std::string, float> weights;          // blend shape name -> 0..1, on every mesh that has it
    std::map<std::string, glm::quat> rotations;    // node name -> local rotation
    std::map<std::string, glm::vec3> translations; // node name -> local position
};

struct PreviewLight {
    glm::vec3 towardsLight = glm::normalize(glm::vec3(-0.45f, 0.75f, -0.6f));
    float key = 0.62f;
    glm::vec3 ambient{0.62f, 0.62f, 0.66f};
    bool systemLight = true;
};

// One model placed in the picture.
struct Placement {
    const Model* model = nullptr;
    glm::mat4 world{1};
    Pose pose;
};

// The pose in which a face that looks into the camera leaves a character: the head upright, for the
// app turns it down by 15 degrees and the model's rest pose turns it up as much.
Pose lookingAtViewer();

// Blend-shape weights and joint poses applied, in the model's own space, node by node.
struct PosedMesh {
    const Mesh* mesh;
    const Material* material;
    glm::mat4 world;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
};
std::vector<PosedMesh> poseModel(const Model& model, const glm::mat4& world, const Pose& pose);

// Where a named node of the posed model lies; the identity when there is no such node.
glm::mat4 nodeWorld(const Model& model, const glm::mat4& world, const Pose& pose, const std::string& name);

// Pixels are RGBA, rows from the top down.
Image renderPreview(const std::vector<Placement>& placements, const PreviewCamera& camera,
                    const PreviewLight& light, glm::vec4 background = glm::vec4(0.93f, 0.94f, 0.97f, 1));

} // namespace pelmora::catalogue
