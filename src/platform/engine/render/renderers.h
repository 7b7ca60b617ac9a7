// Components that draw meshes: MeshRenderer (with the MeshFilter beside it) and
// SkinnedMeshRenderer (bones and blend shapes).
//
// A renderer draws sub-mesh i with material i. Materials beyond the sub-mesh count draw the last
// sub-mesh again on top, one pass each, as an overlay; sub-meshes beyond the materials are not
// drawn. The object's layer decides which cameras see it (their culling mask). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::engine {

namespace detail {
struct GpuSkin;
// Holds GPU state that a copy of its owner must not share.
template <class T>
class Unshared {
public:
    Unshared() = default;
    Unshared(const Unshared&) {}
    Unshared& operator=(const Unshared&) { return *this; }
    ~Unshared();
    std::unique_ptr<T> value;
};
} // namespace detail

class Renderer : public Component {
public:
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void setMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    // The first material; setting it replaces the first (or adds one to an empty list).
    std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_.front(); }
    void setMaterial(std::shared_ptr<Material> material);
    bool castShadows = false;

protected:
    Renderer() = default;
    Renderer(const Renderer&) = default;

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

class MeshFilter final : public Cloneable<MeshFilter> {
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer final : public Cloneable<MeshRenderer, Renderer> {};

class SkinnedMeshRenderer final : public Cloneable<SkinnedMeshRenderer, Renderer> {
public:
    SkinnedMeshRenderer();
    SkinnedMeshRenderer(const SkinnedMeshRenderer& other);
    ~SkinnedMeshRenderer() override;

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);

    // One transform per bind pose of the mesh; a missing bone keeps its vertices at rest.
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // Weights from 0 to 100 (values beyond are kept: shapes may be overdriven). An index out of
    // range is ignored for setting and reads 0.
    float getBlendShapeWeight(int index) const;
    void setBlendShapeWeight(int index, float weight);
    const std::vector<float>& blendShapeWeights() const { return weights_; }

    void remapReferences(const CloneMap& map) override;

    detail::GpuSkin& gpu();

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<float> weights_;
    detail::Unshared<detail::GpuSkin> gpu_;
};

} // namespace pelmora::engine
