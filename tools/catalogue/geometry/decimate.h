// Reduces a closed triangle mesh to about a given number of triangles by collapsing the edges whose
// removal changes the shape least (quadric error), keeping the surface closed and its triangles
// facing the way they did. Only positions and indices are kept; other attributes are dropped.
#pragma once

#include "geometry/mesh.h"

namespace pelmora::catalogue {

void decimate(Mesh& mesh, std::size_t targetTriangles);

} // namespace pelmora::catalogue
