// A model as a bundle holds it: a tree of nodes with meshes, materials and components. Space is the
// app's (left-handed: +x right, +y up, +z forward); the bundle writer converts to glTF's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "geometry/mesh.h"

namespace pelmora::catalogue {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// An opaque colour.
inline glm::vec4 rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

struct Material {
    std::string name;
    glm::vec4 baseColour{1};
    glm::vec3 emissive{0}; // light of its own, linear, added to the lit colour of the whole mesh
    float metallic = 0;
    float roughness = 0.7f;
    bool blend = false; // drawn with its alpha over what lies behind
    bool unlit = false; // shows its colours as they are, whatever the light: skies and backdrops
    std::optional<Image> texture;
};

// A component of a node, by registered type name, with its settings as a JSON object's text.
struct Component {
    std::string type;
    std::string settingsJson;
};

struct Node {
    std::string name;
    glm::vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    int mesh = -1;
    int material = -1;
    std::vector<Component> components;
    std::vector<Node> children;

    Node& add(Node child) { return children.emplace_back(std::move(child)); }
    // Depth first, this node included; null when no node has the name.
    Node* find(const std::string& wanted);
    const Node* find(const std::string& wanted) const;
};

struct Model {
    Node root;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;

    int addMesh(Mesh mesh);
    int addMaterial(Material material);
    // A node carrying the mesh with the material.
    Node meshNode(std::string name, Mesh mesh, Material material);
    std::size_t triangleCount() const;
};

glm::quat degreesAbout(float degrees, glm::vec3 axis);

} // namespace pelmora::catalogue
