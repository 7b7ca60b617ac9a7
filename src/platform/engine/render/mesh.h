// A mesh: vertices with normals, texture coordinates, colours, bone weights and blend shapes, and
// one triangle list per sub-mesh.
//
// Fill the fields, then call markChanged(): the GPU copy is remade at the next draw (that makes
// new GPU objects, which a steady frame never does). Shared by handle; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/vector.h"

namespace pelmora::engine {

// Up to four bones per vertex; the weights add up to 1.
struct BoneWeight {
    std::array<std::uint16_t, 4> bones{};
    std::array<float, 4> weights{};
};

// Offsets of every vertex at full weight (100).
struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals; // empty, or one per vertex
};

struct Bounds {
    Vector3 center;
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
};

namespace detail {
struct GpuMesh;
}

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    static std::shared_ptr<Mesh> create() { return std::make_shared<Mesh>(); }

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;        // empty: made by recalculateNormals() at markChanged()
    std::vector<Vector2> uv;             // empty or one per vertex
    std::vector<Color> colors;           // empty or one per vertex
    std::vector<BoneWeight> boneWeights; // empty or one per vertex
    std::vector<Matrix4x4> bindPoses;    // one per bone: world to bone space at rest
    std::vector<BlendShape> blendShapes;
    std::vector<std::vector<std::uint32_t>> subMeshes; // triangles, three indices each

    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    const std::string& getBlendShapeName(int index) const;
    int getBlendShapeIndex(std::string_view name) const; // -1 when none has it

    void recalculateNormals();
    void recalculateBounds();
    Bounds bounds;

    // Checks the fields against each other (throws std::invalid_argument naming the fault: an index
    // or bone out of range, a list of the wrong length), fills missing normals and bounds, and
    // makes the GPU copy stale.
    void markChanged();
    std::uint64_t version() const { return version_; }

    detail::GpuMesh& gpu();

private:
    std::uint64_t version_ = 1;
    std::unique_ptr<detail::GpuMesh> gpu_;
};

} // namespace pelmora::engine
