/*
 * Builds signed distance functions as closures and samples them. Primitives capture their
 * parameters by value and combinators capture copies of their operands, so a composed shape owns
 * its whole tree and does not depend on the fields it was made from. Evaluating a point passes it
 * down that tree and combines the distances on the way back. The smooth blends share smoothMin,
 * with signs flipped for subtraction and intersection.
 */
#include "geometry/field.h"

#include <algorithm>
#include <cmath>

namespace pelmora::catalogue::field {

Field sphere(glm::vec3 centre, float radius) {
    return [=](glm::vec3 p) { return glm::length(p - centre) - radius; };
}

Field ellipsoid(glm::vec3 centre, glm::vec3 radii) {
    return [=](glm::vec3 p) {
        const glm::vec3 q = p - centre;
        // Along an axis this is exact: with radii (2, 1, 1) and q = (3, 0, 0), k0 is 1.5 and k1 is
        // 0.75, giving 1.5 * 0.5 / 0.75 = 1. At the centre both are zero, so the smallest radius
        // stands in for the division.
        const float k0 = glm::length(q / radii);
        const float k1 = glm::length(q / (radii * radii));
        return k1 > 1e-9f ? k0 * (k0 - 1) / k1 : -glm::min(radii.x, glm::min(radii.y, radii.z));
    };
}

Field roundBox(glm::vec3 centre, glm::vec3 halfSize, float rounding) {
    return [=](glm::vec3 p) {
        // The box is shrunk by the rounding and grown back at the end, so halfSize includes the
        // rounded edge. With half size 1 and rounding 0.2, a point at x = 1.5 gives 0.7 - 0.2 =
        // 0.5.
        const glm::vec3 q = glm::abs(p - centre) - halfSize + rounding;
        return glm::length(glm::max(q, 0.0f)) + glm::min(glm::max(q.x, glm::max(q.y, q.z)), 0.0f) - rounding;
    };
}

Field capsule(glm::vec3 a, glm::vec3 b, float radius) {
    return [=](glm::vec3 p) {
        const glm::vec3 pa = p - a, ba = b - a;
        // The clamp makes the ends round instead of extending the axis for ever. a and b must
        // differ, as their squared distance is the divisor.
        const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - radius;
    };
}

Field roundCone(glm::vec3 a, glm::vec3 b, float ra, float rb) {
    return [=](glm::vec3 p) {
        const glm::vec3 pa = p - a, ba = b - a;
        const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - glm::mix(ra, rb, h);
    };
}

Field torus(glm::vec3 centre, float ringRadius, float tubeRadius) {
    return [=](glm::vec3 p) {
        const glm::vec3 q = p - centre;
        const glm::vec2 t(glm::length(glm::vec2(q.x, q.z)) - ringRadius, q.y);
        return glm::length(t) - tubeRadius;
    };
}

Field cylinder(glm::vec3 centre, float radius, float halfHeight, float rounding) {
    return [=](glm::vec3 p) {
        const glm::vec3 q = p - centre;
        const glm::vec2 d = glm::vec2(glm::length(glm::vec2(q.x, q.z)) - radius + rounding,
                                      std::abs(q.y) - halfHeight + rounding);
        return glm::min(glm::max(d.x, d.y), 0.0f) + glm::length(glm::max(d, 0.0f)) - rounding;
    };
}

float smoothMin(float a, float b, float k) {
    if (k <= 0)
        return std::min(a, b);
    // Inputs that differ by k or more give the plain minimum. Equal inputs dip lowest, by k / 4:
    // for a = b = 1 and k = 0.4 the result is 0.9.
    const float h = glm::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1 - h);
}

Field smoothUnion(const Field& a, const Field& b, float k) {
    return [=](glm::vec3 p) { return smoothMin(a(p), b(p), k); };
}

Field smoothSubtract(const Field& from, const Field& cut, float k) {
    return [=](glm::vec3 p) { return -smoothMin(-from(p), cut(p), k); };
}

Field smoothIntersect(const Field& a, const Field& b, float k) {
    return [=](glm::vec3 p) { return -smoothMin(-a(p), -b(p), k); };
}

Field unite(const Field& a, const Field& b) {
    return [=](glm::vec3 p) { return std::min(a(p), b(p)); };
}

Field subtract(const Field& from, const Field& cut) {
    return [=](glm::vec3 p) { return std::max(from(p), -cut(p)); };
}

Field intersect(const Field& a, const Field& b) {
    return [=](glm::vec3 p) { return std::max(a(p), b(p)); };
}

Field rotated(const Field& shape, glm::vec3 pivot, glm::quat rotation) {
    const glm::quat inverse = glm::inverse(rotation);
    // The query point is turned backwards, which has the effect of turning the shape forwards.
    return [=](glm::vec3 p) { return shape(pivot + inverse * (p - pivot)); };
}

Field mirroredX(const Field& shape) {
    // Only the half of the shape at x <= 0 is ever sampled, so it must be modelled there; whatever
    // it has at positive x does not show.
    return [=](glm::vec3 p) { return shape(glm::vec3(-std::abs(p.x), p.y, p.z)); };
}

Field offset(const Field& shape, float distance) {
    return [=](glm::vec3 p) { return shape(p) - distance; };
}

Field shell(const Field& shape, float thickness) {
    return [=](glm::vec3 p) { return std::abs(shape(p)) - thickness * 0.5f; };
}

Field halfSpace(glm::vec3 point, glm::vec3 normal) {
    const glm::vec3 n = glm::normalize(normal);
    return [=](glm::vec3 p) { return glm::dot(p - point, n); };
}

glm::vec3 gradient(const Field& shape, glm::vec3 p, float step) {
    // Central differences, at six evaluations per call. The result is not normalised.
    const glm::vec3 dx(step, 0, 0), dy(0, step, 0), dz(0, 0, step);
    return glm::vec3(shape(p + dx) - shape(p - dx), shape(p + dy) - shape(p - dy),
                     shape(p + dz) - shape(p - dz)) /
           (2 * step);
}

glm::vec3 castRay(const Field& shape, glm::vec3 origin, glm::vec3 direction, float maxDistance) {
    const glm::vec3 d = glm::normalize(direction);
    float travelled = 0;
    for (int i = 0; i < 256 && travelled < maxDistance; ++i) {
        const float distance = shape(origin + d * travelled);
        if (distance < 1e-5f)
            return origin + d * travelled;
        // Steps fall short of the distance because blended fields may overstate it, and the
        // minimum step stops the march from stalling near a grazed surface. A start already inside
        // returns the origin at once, just as a miss does.
        travelled += std::max(distance * 0.8f, 1e-4f);
    }
    return origin;
}

} // namespace pelmora::catalogue::field
