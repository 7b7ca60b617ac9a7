// Where the camera stands for each character, in each screen orientation.
#pragma once

#include <glm/glm.hpp>

namespace pelmora::catalogue {

struct Framing {
    glm::vec3 camera;
    float fov; // vertical, degrees
};

inline constexpr float kPortraitAspect = 9.0f / 19.5f;
inline constexpr float kLandscapeAspect = 19.5f / 9.0f;

// The characters stand with their neck at the origin, facing the camera at -z.
inline Framing portraitFraming() {
    return {{0, 0.03f, -1.5f}, 32};
}
inline Framing landscapeFraming() {
    return {{0, 0.03f, -1.0f}, 32};
}

} // namespace pelmora::catalogue
