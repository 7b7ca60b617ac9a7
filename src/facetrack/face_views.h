// Two views of a tracked face that follow it like any retargeter: the 3D landmarks as small
// spheres, and the live face mesh, optionally textured with the camera picture. Both copy the head
// pose into their object's local placement and park it at (0, 0, -100) when their face has no
// pose. The landmark view needs the controller's returnLandmarks3D, the mesh view its
// returnVertices; a pose without the array counts as no pose. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "facetrack/retargeter_base.h"

namespace pelmora::engine {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
} // namespace pelmora::engine

namespace pelmora::facetrack {

class QuorvelLandmarkRetargeter : public QuorvelRetargeterBase {
public:
    std::shared_ptr<engine::Material> material;
    const std::vector<engine::Ref<engine::GameObject>>& landmarkSpheres() const { return landmarkSpheres_; }

    bool initialize() override;

protected:
    void retarget(const PoseHandle& pose) override;
    // No once-per-frame guard, no stored pose and no hide test: each tracker update places it.
    void lateUpdate() override;

private:
    std::vector<engine::Ref<engine::GameObject>> landmarkSpheres_;
    int numLandmarks_ = 0;
};

// The tracker model's canonical face mesh, which the mesh view starts from: one texture coordinate
// per vertex, and three vertex indices a triangle, wound for a right-handed space.
struct QuorvelFaceMesh {
    static const std::span<const std::array<float, 3>> Vertices;
    static const std::span<const std::array<float, 2>> UVs;
    static const std::span<const int> Triangles;
};

class QuorvelMeshRetargeter : public QuorvelRetargeterBase {
public:
    bool faceTextureOn = false;

    bool initialize() override;
    const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }

protected:
    void awake() override;
    void retarget(const PoseHandle& pose) override;

private:
    engine::Ref<engine::MeshFilter> meshFilter_;
    engine::Ref<engine::MeshRenderer> meshRenderer_;
    std::shared_ptr<engine::Mesh> mesh_;
    int numVertices_ = 0;
};

} // namespace pelmora::facetrack
