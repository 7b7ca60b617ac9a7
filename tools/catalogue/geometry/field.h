// Signed distance fields: negative inside, positive outside, roughly the distance to the surface.
// Shapes are built from rounded primitives joined with smooth blends, then turned into meshes by
// the surface mesher.
#pragma once

#include <algorithm>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pelmora::catalogue {

using Field = std::function<float(glm::vec3)>;

namespace field {

Field sphere(glm::vec3 centre, float radius);
// Close to the true distance near the surface, which is all the mesher needs.
Field ellipsoid(glm::vec3 centre, glm::vec3 radii);
Field roundBox(glm::vec3 centre, glm::vec3 halfSize, float rounding);
Field capsule(glm::vec3 a, glm::vec3 b, float radius);
// A capsule whose radius runs from ra at a to rb at b.
Field roundCone(glm::vec3 a, glm::vec3 b, float ra, float rb);
// A ring about the y axis through the centre.
Field torus(glm::vec3 centre, float ringRadius, float tubeRadius);
Field cylinder(glm::vec3 centre, float radius, float halfHeight, float rounding);

Field smoothUnion(const Field& a, const Field& b, float k);
Field smoothSubtract(const Field& from, const Field& cut, float k);
Field smoothIntersect(const Field& a, const Field& b, float k);
Field unite(const Field& a, const Field& b);
Field subtract(const Field& from, const Field& cut);
Field intersect(const Field& a, const Field& b);
// The shape seen in a frame turned by `rotation` about `pivot`.
Field rotated(const Field& shape, glm::vec3 pivot, glm::quat rotation);
// The shape and its mirror image across x = 0.
Field mirroredX(const Field& shape);
// Grows (positive) or shrinks the shape by a distance.
Field offset(const Field& shape, float distance);
// A thin shell around the surface.
Field shell(const Field& shape, float thickness);
// Keeps the side of a plane through `point` that `normal` points away from (the "behind" side).
Field halfSpace(glm::vec3 point, glm::vec3 normal);

float smoothMin(float a, float b, float k);

// 0 below edge0, 1 above edge1, and an S-curve between.
inline float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

glm::vec3 gradient(const Field& shape, glm::vec3 p, float step = 1e-4f);
// The first point on the ray inside the shape's surface, or the start when the ray misses.
glm::vec3 castRay(const Field& shape, glm::vec3 origin, glm::vec3 direction, float maxDistance);

} // namespace field
} // namespace pelmora::catalogue
