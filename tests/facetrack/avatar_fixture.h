// A small avatar: a face mesh with blend shapes and a few joints, under one root.
//
//   Avatar
//     Body       (skinned: "Face.JawOpen", "smile", "Other.Smile", "Puff", "puff_wide")
//     Armature
//       Head
//         Jaw
//     Extra
//       jaw
#pragma once

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack::testing {

// Builds the whole tree in its constructor and keeps references to the parts. "Jaw" and "jaw"
// differ only in case, and the blend shapes mix prefixes and case, so a search by name meets
// several near matches.
struct Avatar {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::SkinnedMeshRenderer> body;
    engine::Ref<engine::Transform> head;
    engine::Ref<engine::Transform> jaw;
    engine::Ref<engine::Transform> extraJaw;

    Avatar() {
        root = engine::GameObject::create("Avatar");
        // Creates an object under the given parent and returns its transform, so that a result can
        // serve as the next parent.
        auto child = [](engine::Transform& parent, const char* name) {
            auto object = engine::GameObject::create(name);
            object->transform().setParent(&parent, false);
            return engine::Ref<engine::Transform>(object->transform());
        };
        auto bodyTransform = child(root->transform(), "Body");
        auto mesh = engine::Mesh::create();
        mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->subMeshes = {{0, 1, 2}};
        // Each shape carries three deltas, one for each vertex of the single triangle; the two
        // counts have to stay equal.
        for (const char* name : {"Face.JawOpen", "smile", "Other.Smile", "Puff", "puff_wide"})
            mesh->blendShapes.push_back({name, std::vector<engine::Vector3>(3), {}});
        body = bodyTransform->gameObject().addComponent<engine::SkinnedMeshRenderer>();
        body->setSharedMesh(mesh);
        auto armature = child(root->transform(), "Armature");
        head = child(*armature, "Head");
        head->setLocalPosition({0, 1.5f, 0});
        jaw = child(*head, "Jaw");
        // The position is relative to the head, so the jaw sits at height 1.5 - 0.1 = 1.4 above
        // the unmoved armature.
        jaw->setLocalPosition({0, -0.1f, 0.05f});
        auto extra = child(root->transform(), "Extra");
        extraJaw = child(*extra, "jaw");
    }
};

} // namespace pelmora::facetrack::testing
