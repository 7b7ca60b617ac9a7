// The tracker's face mesh as constant data: its vertices at rest, one texture coordinate per vertex,
// its triangles, and how each vertex follows the tracked landmarks.
//
// The mesh is the canonical face's mesh with the mouth opened and its triangles split further. Every
// vertex lies on one triangle of tracked landmarks; the tracker places it there by its barycentric
// weights, so the live vertices and this table come from the same bindings. The table is generated
// by generator/generate_face_mesh.cpp from the model's canonical face.
//
// Positions are in head space (x towards the face's right, y to the top of the head, z out of the
// nose), in tenths of the canonical face's centimetres; u grows with x and v with y.
#pragma once

#include <array>
#include <span>

namespace pelmora::quorvel {

inline constexpr int kFaceMeshVertexCount = 1051;
inline constexpr int kFaceMeshTriangleCount = 2020;

struct FaceMeshBinding {
    std::array<int, 3> landmarks; // a triangle of the 468 mesh landmarks
    std::array<float, 3> weights; // barycentric, summing to 1
};

std::span<const std::array<float, 3>> faceMeshVertices();
std::span<const std::array<float, 2>> faceMeshUvs();
std::span<const std::array<int, 3>> faceMeshTriangles();
std::span<const FaceMeshBinding> faceMeshBindings();

} // namespace pelmora::quorvel
