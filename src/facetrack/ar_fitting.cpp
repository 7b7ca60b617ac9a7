/*
 * Computes the camera's field of view first, from the frame as it appears on screen, and then the
 * quad from the frame as delivered. The two agree because both start from the same horizontal
 * field of view.
 */
#include "facetrack/ar_fitting.h"

#include <algorithm>
#include <cmath>

namespace pelmora::facetrack {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kQuadDistance = 0.95f; // of the far clip distance
} // namespace

ArFit fitArCamera(const ArFitInput& in) {
    ArFit fit;
    const int r = in.rotation + static_cast<int>(in.cameraRoll) + 360;
    const float width = static_cast<float>(in.frameWidth);
    const float height = static_cast<float>(in.frameHeight);
    const float fov = in.horizontalFieldOfView * kDegreesToRadians;
    float vertical = height;
    float horizontal = width;
    // The vertical angle follows from the aspect ratio: 60 degrees across 1280x720 gives about 36
    // degrees.
    float phi = 2 * std::atan(std::tan(fov / 2) * height / width);
    // A quarter turn stands the frame on its side, so its width and horizontal angle become the
    // vertical ones.
    if (r % 180 == 90) {
        vertical = width;
        horizontal = height;
        phi = fov;
    }
    // The larger ratio covers the viewport; the smaller would leave bars.
    const float scale = std::max(in.viewportWidth / horizontal, in.viewportHeight / vertical);
    fit.cameraFieldOfView =
        2 * std::atan(in.viewportHeight * std::tan(phi / 2) / (scale * vertical)) * kRadiansToDegrees;

    const float distance = kQuadDistance * in.farClipPlane;
    fit.quadPosition = {0, 0, distance};
    const float quadWidth = 2 * distance * std::tan(fov / 2);
    const float quadHeight = quadWidth * height / width;
    const float sign = in.textureFlippedHorizontally != in.mirrorHorizontally ? 1.0f : -1.0f;
    if (in.rotation % 180 == 90)
        fit.quadScale = {quadWidth, quadHeight * sign, 1};
    else
        fit.quadScale = {quadWidth * sign, quadHeight, 1};
    fit.quadRotationDegrees = static_cast<float>(in.rotation + 180);
    fit.quadRotation = engine::Quaternion::angleAxis(fit.quadRotationDegrees, engine::Vector3::forward());
    return fit;
}

} // namespace pelmora::facetrack
