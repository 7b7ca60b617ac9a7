/*
 * Adds meshes and materials to a model's lists, where nodes refer to them by index, and looks
 * nodes up by name through the tree.
 */
#include "model/model.h"

namespace pelmora::catalogue {

Node* Node::find(const std::string& wanted) {
    if (name == wanted)
        return this;
    for (auto& child : children)
        if (auto* found = child.find(wanted))
            return found;
    return nullptr;
}

const Node* Node::find(const std::string& wanted) const {
    // The const_cast lets both overloads share one search; that search changes nothing, and the
    // result is const again on return.
    return const_cast<Node*>(this)->find(wanted);
}

int Model::addMesh(Mesh mesh) {
    meshes.push_back(std::move(mesh));
    return static_cast<int>(meshes.size()) - 1;
}

int Model::addMaterial(Material material) {
    materials.push_back(std::move(material));
    return static_cast<int>(materials.size()) - 1;
}

Node Model::meshNode(std::string name, Mesh mesh, Material material) {
    Node node{.name = std::move(name)};
    // Each call appends its own mesh and material, and the node still has to be added to the tree
    // by the caller.
    node.mesh = addMesh(std::move(mesh));
    node.material = addMaterial(std::move(material));
    return node;
}

std::size_t Model::triangleCount() const {
    std::size_t total = 0;
    for (const auto& mesh : meshes)
        total += mesh.triangleCount();
    return total;
}

glm::quat degreesAbout(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

} // namespace pelmora::catalogue
