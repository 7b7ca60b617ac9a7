// Turns a signed distance field into a closed, smooth triangle mesh (surface nets on a regular
// grid, then relaxed and pulled back onto the surface). The cell size sets the mesh's density and
// so its triangle count.
#pragma once

#include "geometry/decimate.h"
#include "geometry/field.h"
#include "geometry/mesh.h"

namespace pelmora::catalogue {

struct MeshingOptions {
    float cellSize = 0.01f;
    int relaxations = 3;
    std::size_t targetTriangles = 0; // above 0: the mesh is reduced to about this many triangles
    // The colour that will be painted at each point, if known: the reduction then keeps the
    // triangles along colour edges, so that the edges stay crisp, and thins out plain areas.
    ColourAt colour;
};

// Meshes the part of the shape inside the box; the shape should lie wholly within it.
Mesh meshField(const Field& shape, glm::vec3 low, glm::vec3 high, const MeshingOptions& options);

} // namespace pelmora::catalogue
