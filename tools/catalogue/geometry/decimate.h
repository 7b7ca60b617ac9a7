// Reduces a closed triangle mesh to about a given number of triangles by collapsing the edges whose
// removal changes the shape least (quadric error), keeping the surface closed and its triangles
// facing the way they did. Only positions and indices are kept; other attributes are dropped.
#pragma once

#include <functional>

#include "geometry/mesh.h"

namespace pelmora::catalogue {

using ColourAt = std::function<glm::vec4(glm::vec3)>;

// With a colour, collapsing an edge also costs by how much the colour changes along it, so that
// vertices gather along colour edges instead of smearing them over large triangles.
void decimate(Mesh& mesh, std::size_t targetTriangles, const ColourAt& colour = {});

} // namespace pelmora::catalogue
