// A bundle in memory: what instantiating it makes, with the meshes and textures that every
// instance shares. Parsed on the worker thread; its materials are made on the main thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine {

class LoadedBundle {
public:
    struct Component {
        std::string type;
        std::string settings; // JSON text
    };
    struct Node {
        std::string name;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
        std::vector<int> children;
        int mesh = -1;
        int skin = -1;
        std::vector<Component> components;
    };
    struct MeshEntry {
        std::shared_ptr<Mesh> mesh;
        std::vector<int> materials; // one per sub-mesh; -1 for the default material
    };
    struct Skin {
        std::vector<int> joints;
        int skeleton = -1;
    };
    struct MaterialEntry {
        std::string name;
        Color color = Color::white();
        Color emission = Color::black(); // added to the lit colour; sRGB, as colours are
        int texture = -1;
        SurfaceMode surface = SurfaceMode::Opaque;
        float cutoff = 0.5f;
        bool doubleSided = false;
        bool unlit = false;
    };

    std::string label; // for messages
    std::string name;  // of the object that holds several roots
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<MeshEntry> meshes;
    std::vector<Skin> skins;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<MaterialEntry> materialEntries;

    // Main thread.
    std::shared_ptr<Material> material(int index) const;

private:
    mutable std::vector<std::shared_ptr<Material>> materials_;
    mutable std::shared_ptr<Material> defaultMaterial_;
};

// Throws BundleError.
std::shared_ptr<LoadedBundle> parseGlb(std::span<const std::byte> bytes, std::string_view label);

} // namespace pelmora::engine
