/*
 * Shows a tracked face as landmark spheres or as a deforming mesh. Each view builds its objects
 * once, when the controller's driver is open and can tell the counts, and then only moves them.
 * Points stay in the head's own space, and the view's transform carries the head position and
 * rotation.
 */
#include "facetrack/face_views.h"

#include "modules/quorvel/face_mesh/face_mesh.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {

// The spans only view the tables of the face mesh module; nothing is copied here.
const std::span<const std::array<float, 3>> QuorvelFaceMesh::Vertices = quorvel::faceMeshVertices();
const std::span<const std::array<float, 2>> QuorvelFaceMesh::UVs = quorvel::faceMeshUvs();
// The triangles' three indices lie next to each other, one triangle after the other.
const std::span<const int> QuorvelFaceMesh::Triangles{quorvel::faceMeshTriangles().front().data(),
                                                      quorvel::faceMeshTriangles().size() * 3};

using engine::Vector2;
using engine::Vector3;

namespace {
const Vector3 kParked{0, 0, -100};
} // namespace

// Returns false until the controller is open, because the landmark count comes from its driver. A
// later call can then succeed, and once it has, further calls change nothing.
bool QuorvelLandmarkRetargeter::initialize() {
    if (initialized_)
        return true;
    if (!controllerIsOpen(quorvelController))
        return false;
    numLandmarks_ = quorvelController->driver()->numFaceLandmarks();
    // The clamp keeps a negative count from turning into a huge size in the cast.
    landmarkSpheres_.assign(static_cast<std::size_t>(std::max(numLandmarks_, 0)), {});
    // One sphere is set up completely and then copied, so the copies take over its scale and
    // material.
    const auto sphere = engine::createPrimitive(engine::PrimitiveType::Sphere);
    sphere->setName("Landmark");
    sphere->transform().setParent(&transform(), false);
    sphere->transform().setLocalScale({0.003f, 0.003f, 0.003f});
    sphere->transform().setLocalPosition(Vector3::zero());
    if (const auto renderer = sphere->getComponent<engine::MeshRenderer>(); renderer && material)
        renderer->setMaterials({material});
    for (auto& copy : landmarkSpheres_)
        copy = engine::instantiate(*sphere, &transform(), false);
    transform().setLocalPosition(kParked);
    initialized_ = true;
    return true;
}

void QuorvelLandmarkRetargeter::lateUpdate() {
    if (!initialized_ || !quorvelController || !quorvelController->didUpdate())
        return;
    retarget(fetchPose());
}

void QuorvelLandmarkRetargeter::retarget(const PoseHandle& pose) {
    // The size test also keeps the loop below inside the landmark array.
    if (!pose || pose->faceLandmarks3D.size() < static_cast<std::size_t>(numLandmarks_)) {
        transform().setLocalPosition(kParked);
        return;
    }
    for (int i = 0; i < numLandmarks_; ++i)
        if (landmarkSpheres_[i])
            landmarkSpheres_[i]->transform().setLocalPosition(pose->faceLandmarks3D[i]);
    transform().setLocalPosition(pose->headPosition);
    transform().setLocalRotation(pose->headRotation);
}

void QuorvelMeshRetargeter::awake() {
    meshFilter_ = getComponent<engine::MeshFilter>();
    meshRenderer_ = getComponent<engine::MeshRenderer>();
}

bool QuorvelMeshRetargeter::initialize() {
    if (initialized_)
        return true;
    if (!controllerIsOpen(quorvelController))
        return false;
    // The components are looked up again here in case awake found none or has not run yet.
    if (!meshFilter_)
        meshFilter_ = getComponent<engine::MeshFilter>();
    if (!meshRenderer_)
        meshRenderer_ = getComponent<engine::MeshRenderer>();
    mesh_ = engine::Mesh::create();
    mesh_->name = "Face mesh";
    for (const auto& vertex : QuorvelFaceMesh::Vertices)
        mesh_->vertices.push_back({vertex[0], vertex[1], vertex[2]});
    for (const auto& uv : QuorvelFaceMesh::UVs)
        mesh_->uv.push_back({uv[0], uv[1]});
    auto& triangles = mesh_->subMeshes.emplace_back();
    // The engine's front faces wind the other way round from the table's.
    const auto& table = QuorvelFaceMesh::Triangles;
    // Swapping the last two indices reverses the winding: a table triangle 0, 1, 2 is stored as 0,
    // 2, 1. The bound first + 2 leaves out an incomplete triangle at the end.
    for (std::size_t first = 0; first + 2 < table.size(); first += 3)
        for (const int index : {table[first], table[first + 2], table[first + 1]})
            triangles.push_back(static_cast<std::uint32_t>(index));
    mesh_->markChanged();
    if (meshFilter_)
        meshFilter_->mesh = mesh_;
    transform().setLocalPosition(kParked);
    numVertices_ = quorvelController->driver()->getFaceMeshNumVertices();
    initialized_ = true;
    return true;
}

void QuorvelMeshRetargeter::retarget(const PoseHandle& pose) {
    // The vertex count has to equal the mesh's own, since the triangle indices and texture
    // coordinates made in initialize are kept.
    if (!pose || pose->faceMeshVertices.size() != mesh_->vertices.size() || hidePoseByThreshold(*pose)) {
        transform().setLocalPosition(kParked);
        return;
    }
    mesh_->vertices = pose->faceMeshVertices;
    // Normals from an earlier shape would not fit the new vertices.
    mesh_->normals.clear();
    if (faceTextureOn && quorvelController->arScreen) {
        if (meshRenderer_)
            meshRenderer_->setMaterials(quorvelController->arScreen->materials());
        const auto& screen = quorvelController->arScreen->transform();
        const int count = std::min(numVertices_, static_cast<int>(mesh_->vertices.size()));
        for (int i = 0; i < count; ++i) {
            // The vertex is taken out of head space first, because the projection onto the camera
            // picture starts from the tracker's space. Each vertex thus gets the spot of the
            // picture that it covers, and the mesh wears the face as filmed.
            const Vector3 world = pose->headPosition + pose->headRotation * pose->faceMeshVertices[i];
            mesh_->uv[i] = QuorvelController::convertWorld3DToUV(screen, world);
        }
    }
    mesh_->markChanged();
    transform().setLocalPosition(pose->headPosition);
    transform().setLocalRotation(pose->headRotation);
}

} // namespace pelmora::facetrack
