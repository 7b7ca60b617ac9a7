// Fitting the AR camera and the camera-image quad to the frame that the tracker saw: the camera's
// vertical field of view makes the picture fill its viewport (the overflow cropped), and the quad,
// a child of the camera spanning -0.5 … 0.5, sits near the far plane turned and mirrored like the
// frame. Plain functions of their inputs.
#pragma once

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"

namespace pelmora::facetrack {

struct ArFitInput {
    int frameWidth = 0;
    int frameHeight = 0;
    float horizontalFieldOfView = 0; // degrees, of the frame as the camera delivers it
    int rotation = 0;                // degrees, as told to the tracker
    bool textureFlippedHorizontally = false;
    bool mirrorHorizontally = false;
    float cameraRoll = 0;    // degrees, the z Euler angle of the AR camera in the world
    float viewportWidth = 0; // pixels
    float viewportHeight = 0;
    float farClipPlane = 1000;
};

struct ArFit {
    float cameraFieldOfView = 0; // vertical, degrees
    engine::Vector3 quadPosition;
    engine::Vector3 quadScale;
    engine::Quaternion quadRotation;
    float quadRotationDegrees = 0; // about the forward axis
};

ArFit fitArCamera(const ArFitInput& input);

} // namespace pelmora::facetrack
