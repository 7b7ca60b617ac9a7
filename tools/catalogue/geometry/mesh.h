// Triangle meshes as the catalogue builds them: positions in metres, one colour per vertex and
// optional morph targets that move the same vertices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace pelmora::catalogue {

struct MorphTarget {
    std::string name;
    std::vector<glm::vec3> positionDeltas;
    std::vector<glm::vec3> normalDeltas;
};

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colours;
    std::vector<glm::vec2> uvs; // empty, or one per vertex
    std::vector<std::uint32_t> indices;
    std::vector<MorphTarget> morphs;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    // Appends another mesh's vertices and triangles; morph targets are not carried.
    void append(const Mesh& other);
    void paint(glm::vec4 colour);
    void transform(const glm::mat4& matrix);
    // Normals from the triangles, weighted by their area.
    void computeNormals();
    glm::vec3 minimum() const;
    glm::vec3 maximum() const;
    // Adds a morph target whose vertices are the given ones; normals follow the moved triangles.
    void addMorph(std::string name, const std::vector<glm::vec3>& moved);
    const MorphTarget* morph(const std::string& name) const;
};

} // namespace pelmora::catalogue
