// Ready-made meshes and objects: a unit sphere (radius 0.5), a unit quad in the x-y plane facing
// -z (towards a camera that looks along +z), and a unit cube. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/render/mesh.h"
#include "platform/engine/scene/game_object.h"

namespace pelmora::engine {

enum class PrimitiveType { Sphere, Quad, Cube };

// Shared by every caller; do not change it.
std::shared_ptr<Mesh> primitiveMesh(PrimitiveType type);
// An object with a MeshFilter and a MeshRenderer with a Standard material of its own.
Ref<GameObject> createPrimitive(PrimitiveType type);

} // namespace pelmora::engine
