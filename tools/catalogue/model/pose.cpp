/*
 * Walks a model's node tree, multiplying local matrices from parent to child, with a pose
 * replacing the turn or position of the nodes it names. One walk gathers every mesh with its blend
 * shapes applied, and the bounds are measured from that; another stops at a named node.
 */
#include "model/pose.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pelmora::catalogue {
namespace {

// A pose entry replaces the node's own value instead of adding to it; the scale always comes from
// the node.
glm::mat4 localMatrix(const Node& node, const Pose& pose) {
    glm::vec3 translation = node.translation;
    glm::quat rotation = node.rotation;
    if (auto found = pose.translations.find(node.name); found != pose.translations.end())
        translation = found->second;
    if (auto found = pose.rotations.find(node.name); found != pose.rotations.end())
        rotation = found->second;
    return glm::translate(glm::mat4(1), translation) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1), node.scale);
}

void collect(const Model& model, const Node& node, const glm::mat4& parent, const Pose& pose,
             std::vector<PosedMesh>& out) {
    const glm::mat4 world = parent * localMatrix(node, pose);
    if (node.mesh >= 0) {
        // The result points into the model's lists, so it is valid only while the model lives and
        // those lists do not grow. Positions and normals are copies and stay in the mesh's space.
        const Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        PosedMesh posed{.mesh = &mesh,
                        .material = node.material >= 0
                                        ? &model.materials[static_cast<std::size_t>(node.material)]
                                        : nullptr,
                        .world = world,
                        .positions = mesh.positions,
                        .normals = mesh.normals};
        for (const auto& target : mesh.morphs) {
            auto weight = pose.weights.find(target.name);
            if (weight == pose.weights.end() || weight->second == 0)
                continue;
            // Deltas of several shapes add up: 0.5 of 0.02 and 1 of 0.01 move a vertex by 0.02.
            // Each target needs a position and a normal delta for every vertex.
            for (std::size_t i = 0; i < posed.positions.size(); ++i) {
                posed.positions[i] += target.positionDeltas[i] * weight->second;
                posed.normals[i] += target.normalDeltas[i] * weight->second;
            }
        }
        out.push_back(std::move(posed));
    }
    for (const auto& child : node.children)
        collect(model, child, world, pose, out);
}

bool findWorld(const Node& node, const glm::mat4& parent, const Pose& pose, const std::string& name,
               glm::mat4& out) {
    const glm::mat4 world = parent * localMatrix(node, pose);
    if (node.name == name) {
        out = world;
        return true;
    }
    for (const auto& child : node.children)
        if (findWorld(child, world, pose, name, out))
            return true;
    return false;
}

} // namespace

Pose lookingAtViewer() {
    return Pose{.rotations = {{"Head", glm::quat(1, 0, 0, 0)}}};
}

std::vector<PosedMesh> poseModel(const Model& model, const glm::mat4& world, const Pose& pose) {
    std::vector<PosedMesh> out;
    collect(model, model.root, world, pose, out);
    return out;
}

glm::mat4 nodeWorld(const Model& model, const glm::mat4& world, const Pose& pose, const std::string& name) {
    // findWorld writes only on a match, so an unknown name leaves this identity, whatever world
    // was passed.
    glm::mat4 out(1);
    findWorld(model.root, world, pose, name, out);
    return out;
}

Bounds boundsOf(const Model& model, const glm::mat4& world, const Pose& pose) {
    // Without vertices the box stays inside out, with low above high.
    Bounds bounds;
    for (const auto& posed : poseModel(model, world, pose))
        for (const auto& p : posed.positions) {
            const glm::vec3 w = glm::vec3(posed.world * glm::vec4(p, 1));
            bounds.low = glm::min(bounds.low, w);
            bounds.high = glm::max(bounds.high, w);
        }
    return bounds;
}

} // namespace pelmora::catalogue
