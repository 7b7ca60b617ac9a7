/*
 * Joins, paints, transforms and morphs meshes whose vertices are spread over parallel arrays,
 * where one index means the same vertex in each. Normals come from a shared helper that serves
 * both the rest shape and the moved shape of a morph. Morphs are stored as differences from the
 * positions at the time of the addMorph call.
 */
#include "geometry/mesh.h"

#include <algorithm>
#include <limits>

namespace pelmora::catalogue {

void Mesh::append(const Mesh& other) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    // An empty mesh takes up the other's uvs, but one that has vertices and no uvs stays without
    // them. Once uvs are in use, vertices that lack them get -1 so that the array still matches
    // the positions.
    const bool withUvs = !uvs.empty() || (positions.empty() && !other.uvs.empty());
    if (withUvs && uvs.size() < positions.size())
        uvs.resize(positions.size(), glm::vec2(-1));
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    colours.insert(colours.end(), other.colours.begin(), other.colours.end());
    if (withUvs) {
        if (other.uvs.empty())
            uvs.resize(positions.size(), glm::vec2(-1));
        else
            uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    }
    // Indices shift by the earlier vertex count: after 10 vertices, the other mesh's index 2
    // becomes 12.
    for (auto index : other.indices)
        indices.push_back(base + index);
    // Zero deltas keep the appended vertices still when an existing morph is applied.
    for (auto& target : morphs) {
        target.positionDeltas.resize(positions.size(), glm::vec3(0));
        target.normalDeltas.resize(positions.size(), glm::vec3(0));
    }
}

void Mesh::paint(glm::vec4 colour) {
    colours.assign(positions.size(), colour);
}

void Mesh::transform(const glm::mat4& matrix) {
    // The inverse transpose keeps normals perpendicular under uneven scaling, so the matrix must
    // be invertible. Stretching x by 2 turns the normal direction (1, 1, 0) into (0.5, 1, 0)
    // before it is normalised.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    for (auto& p : positions)
        p = glm::vec3(matrix * glm::vec4(p, 1));
    for (auto& n : normals)
        n = glm::normalize(normalMatrix * n);
    // Mirroring turns the triangles inside out; swapping two corners restores the side they face.
    const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0;
    if (mirrored)
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
}

namespace {

std::vector<glm::vec3> normalsOf(const std::vector<glm::vec3>& positions,
                                 const std::vector<std::uint32_t>& indices) {
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Left unnormalised on purpose: its length is twice the triangle's area, which gives the
        // weighting.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        // Vertices without triangles, or whose normals cancel out, get a fixed upward normal
        // instead of a division by zero.
        n = length > 1e-12f ? n / length : glm::vec3(0, 1, 0);
    }
    return normals;
}

} // namespace

void Mesh::computeNormals() {
    normals = normalsOf(positions, indices);
}

glm::vec3 Mesh::minimum() const {
    // A mesh without vertices returns this starting value, so its minimum lies above its maximum.
    glm::vec3 low(std::numeric_limits<float>::max());
    for (const auto& p : positions)
        low = glm::min(low, p);
    return low;
}

glm::vec3 Mesh::maximum() const {
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const auto& p : positions)
        high = glm::max(high, p);
    return high;
}

// `moved` needs one position per vertex, in the same order as the mesh.
void Mesh::addMorph(std::string name, const std::vector<glm::vec3>& moved) {
    MorphTarget target{.name = std::move(name)};
    target.positionDeltas.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        target.positionDeltas[i] = moved[i] - positions[i];
    // Only the normals of vertices that moved, or whose neighbours moved, change; the others keep
    // an exact zero so that the shape stays sparse.
    const auto restNormals = normalsOf(positions, indices);
    const auto movedNormals = normalsOf(moved, indices);
    target.normalDeltas.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        glm::vec3 delta = movedNormals[i] - restNormals[i];
        if (glm::dot(delta, delta) < 1e-8f)
            delta = glm::vec3(0);
        target.normalDeltas[i] = delta;
    }
    morphs.push_back(std::move(target));
}

// The pointer leads into the morphs vector, so adding another morph may invalidate it.
const MorphTarget* Mesh::morph(const std::string& name) const {
    auto found = std::ranges::find(morphs, name, &MorphTarget::name);
    return found == morphs.end() ? nullptr : &*found;
}

} // namespace pelmora::catalogue
