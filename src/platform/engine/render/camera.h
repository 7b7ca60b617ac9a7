// Cameras: each draws the objects of the layers in its culling mask into its target (a render
// texture, or the screen when it has none), within its viewport rectangle, in order of depth
// (lower first). A camera looks along its transform's +z.
//
// A component on the camera's object that is an ImageEffect receives each rendered picture
// (source) and writes what the target gets (destination); several run in component order.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/scene/component.h"

namespace pelmora::engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void onRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

class Camera final : public Cloneable<Camera> {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the height in world units
    float depth = 0;
    Rect rect{0, 0, 1, 1}; // viewport, as fractions of the target
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    std::uint32_t cullingMask = 0xffffffffu; // bit n: layer n
    std::shared_ptr<RenderTexture> targetTexture;

    // The target's size (the screen's without a target texture) and the viewport in pixels.
    int targetWidth() const;
    int targetHeight() const;
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Screen points are pixels of the target from its lower left, with z the distance in world
    // units in front of the camera; viewport points are fractions of the viewport.
    Vector3 worldToScreenPoint(Vector3 position) const;
    Vector3 screenToWorldPoint(Vector3 position) const;
    Vector3 worldToViewportPoint(Vector3 position) const;
    Vector3 viewportToWorldPoint(Vector3 position) const;

    // Draws the camera now, outside the frame's order; needs a device.
    void render();

    // The first enabled camera tagged "MainCamera".
    static Ref<Camera> main();
    // Enabled cameras of active objects, by depth.
    static std::vector<Ref<Camera>> allCameras();
};

} // namespace pelmora::engine
