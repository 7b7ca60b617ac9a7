// The screen-space overlay: flat images drawn over every camera, in screen pixels, that take taps
// and drags.
//
// An OverlayImage draws a rectangle of `size` pixels around its transform's world position (x, y
// in pixels from the screen's lower left), turned by the transform's rotation about z and scaled
// by its x-y scale. It shows its material (or the Overlay shader) with `texture` as "_MainTex",
// tinted by `color`; text is an image of the text. Images draw in hierarchy order, later on top;
// `sortingOrder` of the root's canvas orders whole trees.
//
// A canvas given a camera is drawn by that camera instead, over its scene and into its target, so
// that whatever the camera draws into (a recording, say) shows the canvas too. Its positions are
// still screen pixels: they stretch with the target's width and height, while the images keep
// their shape, scaled by the smaller of the two stretches.
//
// The host feeds the pointer through overlay_input; the top-most image under it that is a
// raycast target receives the press, and the first component of its object or its parents that
// implements the handler interfaces gets the events. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/math/color.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"

namespace pelmora::engine {

class Camera;

struct PointerEvent {
    Vector2 position; // pixels from the screen's lower left
    Vector2 delta;    // since the previous event of this press
    Vector2 pressPosition;
    int pointerId = 0;
    // The camera of the canvas; none for the screen overlay, whose world is screen pixels.
    Ref<Camera> camera;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& event) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEvent& event) { (void)event; }
    virtual void onDrag(const PointerEvent& event) = 0;
    virtual void onEndDrag(const PointerEvent& event) { (void)event; }
};

// The mouse wheel over an image: `delta` is how far to scroll in pixels, +y toward the end.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(const PointerEvent& event) = 0;
};

// Marks the root of an overlay tree; disabling it hides the whole tree and its taps.
class OverlayCanvas final : public Cloneable<OverlayCanvas> {
public:
    int sortingOrder = 0;
    // The camera that draws the tree; none (or a destroyed one) for the screen overlay.
    Ref<Camera> camera;
};

class OverlayImage : public Cloneable<OverlayImage> {
public:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material; // none: the Overlay shader
    Color color = Color::white();
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f}; // the point of the rectangle at the transform's position
    bool raycastTarget = true;

    // The corners in screen pixels: lower left, upper left, upper right, lower right.
    void corners(Vector2 out[4]) const;
    bool containsScreenPoint(Vector2 point) const;
};

// A button: an image that calls onClick when tapped (pressed and released on it without a drag).
class OverlayButton final : public Cloneable<OverlayButton>, public PointerClickHandler {
public:
    std::function<void()> onClick;
    void onPointerClick(const PointerEvent& event) override;
};

namespace overlay_input {

// Distance in pixels a press travels before it becomes a drag.
inline constexpr float kDragThreshold = 10;

void pointerDown(Vector2 position, int pointerId = 0);
void pointerMove(Vector2 position, int pointerId = 0);
void pointerUp(Vector2 position, int pointerId = 0);
// Hands the wheel to the top-most image under the point; false when none of its handlers took it.
bool scroll(Vector2 position, Vector2 delta);
// The top-most raycast-target image under the point.
Ref<OverlayImage> hit(Vector2 position);

} // namespace overlay_input

// The world point under a screen point on the plane of a rectangle: for the screen overlay (no
// camera) the screen point itself at the rectangle's depth. Null when the ray misses the plane.
std::optional<Vector3> screenPointToWorldPointInRectangle(const Transform& rectangle, Vector2 screenPoint,
                                                          const Camera* camera);

} // namespace pelmora::engine
