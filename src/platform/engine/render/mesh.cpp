/*
 * Prepares a mesh's CPU-side lists for drawing. Callers fill the public fields and then call
 * markChanged(), which checks the lists against the vertex count, derives what is missing and
 * raises the version. The two recalculate methods can also be called alone, before any check has
 * run. The GPU side is an object made on first use and owned by the mesh.
 */
#include "platform/engine/render/mesh.h"

#include <fmt/format.h>
#include <stdexcept>

#include "platform/engine/render/gpu.h"

namespace pelmora::engine {

// Defined here, where gpu.h is included, because the unique_ptr member needs the full GpuMesh type
// to destroy it; the header only declares that type.
Mesh::Mesh() = default;
Mesh::~Mesh() = default;

const std::string& Mesh::getBlendShapeName(int index) const {
    if (index < 0 || index >= blendShapeCount())
        throw std::out_of_range(fmt::format("blend shape {} of a mesh with {}", index, blendShapeCount()));
    return blendShapes[static_cast<std::size_t>(index)].name;
}

// A linear search, so when two shapes share a name the first one wins.
int Mesh::getBlendShapeIndex(std::string_view shapeName) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName)
            return static_cast<int>(i);
    return -1;
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (const auto& triangles : subMeshes)
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            // Indices may not have been checked yet, so a triangle that names a missing vertex is
            // skipped rather than read out of bounds.
            const auto a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
                continue;
            // The cross product is left unnormalized: its length is twice the triangle's area, so
            // larger faces pull a shared vertex's normal harder. Legs of length 1 add a vector of
            // length 1, legs of length 2 one of length 4.
            const Vector3 face = Vector3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    for (auto& normal : normals)
        normal = normal.normalized();
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box. With x running from 1 to 5, the
    // centre is 3 and the extent 2.
    Vector3 low = vertices.front(), high = vertices.front();
    for (const auto& vertex : vertices) {
        low = Vector3::min(low, vertex);
        high = Vector3::max(high, vertex);
    }
    bounds = {(low + high) * 0.5f, (high - low) * 0.5f};
}

// Every check comes before the first change, so a throw leaves normals, bounds and version as they
// were.
void Mesh::markChanged() {
    const std::size_t count = vertices.size();
    const auto checkLength = [&](std::size_t length, const char* what) {
        if (length != 0 && length != count)
            throw std::invalid_argument(
                fmt::format("mesh \"{}\" has {} {} for {} vertices", name, length, what, count));
    };
    checkLength(normals.size(), "normals");
    checkLength(uv.size(), "texture coordinates");
    checkLength(colors.size(), "colours");
    checkLength(boneWeights.size(), "bone weights");
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        if (subMeshes[s].size() % 3 != 0)
            throw std::invalid_argument(
                fmt::format("sub-mesh {} of \"{}\" is not a list of triangles", s, name));
        for (auto index : subMeshes[s])
            if (index >= count)
                throw std::invalid_argument(
                    fmt::format("sub-mesh {} of \"{}\" names vertex {} of {}", s, name, index, count));
    }
    if (bindPoses.size() > static_cast<std::size_t>(detail::kMaxBones))
        throw std::invalid_argument(fmt::format("mesh \"{}\" has {} bones", name, bindPoses.size()));
    // Slots with weight 0 may hold any bone index. With two bind poses, a weighted slot may name
    // bone 0 or 1, and 2 throws.
    for (const auto& weight : boneWeights)
        for (int k = 0; k < 4; ++k)
            if (weight.weights[k] != 0 && weight.bones[k] >= bindPoses.size())
                throw std::invalid_argument(
                    fmt::format("mesh \"{}\" weighs bone {} of {}", name, weight.bones[k], bindPoses.size()));
    for (const auto& shape : blendShapes) {
        if (shape.deltaVertices.size() != count)
            throw std::invalid_argument(
                fmt::format("blend shape \"{}\" of \"{}\" has {} offsets for {} vertices", shape.name, name,
                            shape.deltaVertices.size(), count));
        checkLength(shape.deltaNormals.size(), "normal offsets");
    }
    // Normals already present are kept even if the vertices moved; clear them or call
    // recalculateNormals() to get new ones. Bounds are always replaced.
    if (normals.empty())
        recalculateNormals();
    recalculateBounds();
    ++version_;
}

detail::GpuMesh& Mesh::gpu() {
    if (!gpu_)
        gpu_ = std::make_unique<detail::GpuMesh>();
    return *gpu_;
}

} // namespace pelmora::engine
