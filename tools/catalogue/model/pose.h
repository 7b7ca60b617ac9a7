// Posing a model in the catalogue's own terms: blend-shape weights and local turns of named nodes,
// applied node by node, for measuring where things lie (framing, sockets, fit).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

struct Pose {
    std::map<std::string, float> weights;          // blend shape name -> 0..1, on every mesh that has it
    std::map<std::string, glm::quat> rotations;    // node name -> local rotation
    std::map<std::string, glm::vec3> translations; // node name -> local position
};

// The pose in which a face that looks into the camera leaves a character: the head upright, for the
// app turns it down by 15 degrees and the model's rest pose turns it up as much.
Pose lookingAtViewer();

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

// The box that the posed model's vertices fill, in world space.
struct Bounds {
    glm::vec3 low{1e9f};
    glm::vec3 high{-1e9f};
    glm::vec3 centre() const { return (low + high) * 0.5f; }
    glm::vec3 size() const { return high - low; }
};
Bounds boundsOf(const Model& model, const glm::mat4& world = glm::mat4(1), const Pose& pose = {});

} // namespace pelmora::catalogue
