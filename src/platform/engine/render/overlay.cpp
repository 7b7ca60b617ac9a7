/*
 * Draws overlay images and routes pointer input to them, with both sides sharing one ordering and
 * one placement matrix so that what is seen is what is hit. imagesInOrder() collects the images of
 * one camera or of the screen overlay, and drawImages() paints them bottom first. hit() walks the
 * same order backwards to find the top-most image. A press is kept per pointer id from
 * pointerDown() to pointerUp(), and becomes either a drag or a tap.
 */
#include "platform/engine/render/overlay.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/device.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace {

// The image's rectangle in pixels of a target `stretch` times the screen's size.
Matrix4x4 imageMatrix(const OverlayImage& image, Vector2 stretch = {1, 1}) {
    // Maps a unit square centred on the origin to target pixels; read the product from right to
    // left: pivot shift, size, then rotation and position. A pivot of (0, 0) shifts by (0.5, 0.5),
    // which puts the lower left corner on the transform. Stretch (0.5, 0.25) moves position (400,
    // 400) to (200, 100) but shrinks a 100 by 100 image to 25 by 25, since both sides use the
    // smaller factor.
    const Transform& transform = image.transform();
    const Vector3 scale = transform.lossyScale();
    const Vector3 position = transform.position();
    const float shape = std::min(stretch.x, stretch.y);
    const Vector2 offset{0.5f - image.pivot.x, 0.5f - image.pivot.y};
    return Matrix4x4::trs({position.x * stretch.x, position.y * stretch.y, 0}, transform.rotation(),
                          Vector3::one()) *
           Matrix4x4::scale({image.size.x * scale.x * shape, image.size.y * scale.y * shape, 1}) *
           Matrix4x4::translate({offset.x, offset.y, 0});
}

// The camera that draws a canvas, or none when the screen overlay does.
Camera* drawingCamera(const OverlayCanvas* canvas) {
    return canvas && canvas->camera ? canvas->camera.get() : nullptr;
}

// Images in drawing order: canvases by sorting order, then hierarchy order within each. Only the
// canvases that `camera` draws, or with none those of the screen overlay.
std::vector<OverlayImage*> imagesInOrder(const Camera* camera = nullptr) {
    std::vector<std::pair<int, GameObject*>> roots;
    std::vector<GameObject*> seen;
    for (const auto& image : findObjectsOfType<OverlayImage>()) {
        // Only a canvas on the root object counts. Each root is noted as seen before the canvas
        // tests, so a tree with many images is examined and listed once.
        GameObject* root = &image->transform().root().gameObject();
        if (std::find(seen.begin(), seen.end(), root) != seen.end())
            continue;
        seen.push_back(root);
        const auto canvas = root->getComponent<OverlayCanvas>();
        if (canvas && !canvas->enabled())
            continue;
        if (drawingCamera(canvas.get()) != camera)
            continue;
        // A tree without a canvas belongs to the screen overlay and sorts as order 0.
        roots.emplace_back(canvas ? canvas->sortingOrder : 0, root);
    }
    // The sort must be stable so that trees with equal sorting order keep the order in which they
    // were found.
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<OverlayImage*> images;
    for (auto& [order, root] : roots)
        root->visitHierarchy(false, [&](const GameObject& object) {
            for (const auto& image : object.getComponents<OverlayImage>())
                if (image->enabled())
                    images.push_back(image.get());
            return true;
        });
    return images;
}

// Images that the pointer can reach, bottom first: those drawn by cameras that draw on the screen,
// in the cameras' order, then the screen overlay's.
std::vector<OverlayImage*> imagesOnScreen() {
    std::vector<OverlayImage*> images;
    for (const auto& camera : Camera::allCameras())
        if (camera && !camera->targetTexture) {
            const auto drawn = imagesInOrder(camera.get());
            images.insert(images.end(), drawn.begin(), drawn.end());
        }
    const auto overlay = imagesInOrder();
    images.insert(images.end(), overlay.begin(), overlay.end());
    return images;
}

// One pointer's press, from down to up. The target and drag handler are Refs because handlers may
// destroy objects in between, so they are tested before each use.
struct Press {
    Ref<GameObject> target; // the object whose handlers get the events
    Component* clickHandler = nullptr;
    Ref<Component> dragHandler;
    Vector2 pressPosition;
    Vector2 lastPosition;
    bool dragging = false;
};

std::map<int, Press>& presses() {
    static std::map<int, Press> active;
    return active;
}

// Climbs from the object through its parents and returns the first active, enabled component that
// implements Handler. A disabled handler is passed over, so one further up can take the event.
template <class Handler>
Ref<Component> findHandler(GameObject* object) {
    for (; object;
         object = object->transform().parent() ? &object->transform().parent()->gameObject() : nullptr)
        for (const auto& component : object->components())
            if (dynamic_cast<Handler*>(component.get()) && component->isActiveAndEnabled())
                return component;
    return {};
}

// The delta is measured from lastPosition, so build the event before updating that. The pointer id
// is left at 0 for the caller to fill in.
PointerEvent eventFor(const Press& press, Vector2 position) {
    return {position, position - press.lastPosition, press.pressPosition, 0, {}};
}

} // namespace

void OverlayImage::corners(Vector2 out[4]) const {
    const Matrix4x4 matrix = imageMatrix(*this);
    const Vector3 local[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<Vector2>(matrix.multiplyPoint3x4(local[i]));
}

bool OverlayImage::containsScreenPoint(Vector2 point) const {
    // Takes the point back into the unit square, where rotation and scale no longer matter. For an
    // unrotated, unscaled 100 pixel image centred at x = 200, a point at x = 240 becomes 0.4 and
    // is inside, while 251 becomes 0.51 and is outside. The zero matrix is ruled out because it
    // would send every point to the centre and count it as a hit.
    const Matrix4x4 inverse = imageMatrix(*this).inverse();
    const Vector3 local = inverse.multiplyPoint3x4({point.x, point.y, 0});
    return std::abs(local.x) <= 0.5f && std::abs(local.y) <= 0.5f && inverse != Matrix4x4::zero();
}

void OverlayButton::onPointerClick(const PointerEvent&) {
    if (onClick)
        onClick();
}

namespace overlay_input {

Ref<OverlayImage> hit(Vector2 position) {
    const auto images = imagesOnScreen();
    for (auto it = images.rbegin(); it != images.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->containsScreenPoint(position))
            return Ref<OverlayImage>(*it);
    return {};
}

void pointerDown(Vector2 position, int pointerId) {
    Press press;
    press.pressPosition = press.lastPosition = position;
    if (auto image = hit(position)) {
        press.target = Ref<GameObject>(&image->gameObject());
        press.dragHandler = findHandler<DragHandler>(&image->gameObject());
    }
    // Stored even when no image was hit, replacing any earlier press of this id; without a target
    // or handler the later events reach nobody.
    presses()[pointerId] = press;
}

void pointerMove(Vector2 position, int pointerId) {
    auto found = presses().find(pointerId);
    if (found == presses().end())
        return;
    Press& press = found->second;
    PointerEvent event = eventFor(press, position);
    event.pointerId = pointerId;
    // Measured from the press, not from the last move, so slow movement adds up: from (100, 100)
    // to (106, 108) is exactly 10 pixels and starts the drag. The flag is set even without a drag
    // handler, which keeps the release from counting as a tap, and it stays set if the pointer
    // returns.
    if (!press.dragging && (position - press.pressPosition).magnitude() >= kDragThreshold) {
        press.dragging = true;
        if (auto handler = press.dragHandler) {
            // The drag begins at the press point with no delta; the onDrag that follows in the
            // same call carries the movement.
            PointerEvent begin = event;
            begin.position = press.pressPosition;
            begin.delta = {};
            dynamic_cast<DragHandler*>(handler.get())->onBeginDrag(begin);
        }
    }
    if (press.dragging)
        if (auto handler = press.dragHandler)
            dynamic_cast<DragHandler*>(handler.get())->onDrag(event);
    press.lastPosition = position;
}

void pointerUp(Vector2 position, int pointerId) {
    auto found = presses().find(pointerId);
    if (found == presses().end())
        return;
    // Copied and erased before any handler runs, so a handler that feeds in new pointer events
    // does not find this press still active.
    const Press press = found->second;
    presses().erase(found);
    PointerEvent event = eventFor(press, position);
    event.pointerId = pointerId;
    if (press.dragging) {
        if (auto handler = press.dragHandler)
            dynamic_cast<DragHandler*>(handler.get())->onEndDrag(event);
        return;
    }
    if (!press.target)
        return;
    // A tap: the image under the finger must still be the pressed one.
    const auto image = hit(position);
    // Compares objects rather than images, so another image on the same object still completes the
    // tap.
    if (!image || &image->gameObject() != press.target.get())
        return;
    if (auto handler = findHandler<PointerClickHandler>(press.target.get()))
        dynamic_cast<PointerClickHandler*>(handler.get())->onPointerClick(event);
}

bool scroll(Vector2 position, Vector2 delta) {
    // Only the top-most image is asked; if neither it nor its parents handle scrolling, images
    // beneath it are not tried.
    const auto image = hit(position);
    if (!image)
        return false;
    const auto handler = findHandler<ScrollHandler>(&image->gameObject());
    if (!handler)
        return false;
    dynamic_cast<ScrollHandler*>(handler.get())->onScroll({position, delta, position, 0, {}});
    return true;
}

} // namespace overlay_input

std::optional<Vector3> screenPointToWorldPointInRectangle(const Transform& rectangle, Vector2 screenPoint,
                                                          const Camera* camera) {
    if (!camera)
        return Vector3(screenPoint.x, screenPoint.y, rectangle.position().z);
    const Vector3 origin = camera->transform().position();
    // Any second point on the view ray will do to give its direction; depth 1 is used here.
    const Vector3 through = camera->screenToWorldPoint({screenPoint.x, screenPoint.y, 1});
    const Vector3 direction = (through - origin).normalized();
    const Vector3 normal = rectangle.forward();
    const float facing = Vector3::dot(direction, normal);
    // A ray almost parallel to the plane has no usable crossing, and the division below would blow
    // up.
    if (std::abs(facing) < 1e-6f)
        return std::nullopt;
    // Distance along the ray: a plane 10 units off along its normal, met with facing 0.8, is
    // reached after 12.5. Flipping the normal changes both signs, so either side of the rectangle
    // works. A negative result lies behind the camera.
    const float distance = Vector3::dot(rectangle.position() - origin, normal) / facing;
    if (distance < 0)
        return std::nullopt;
    return origin + direction * distance;
}

void RenderDevice::Impl::drawImages(const std::vector<OverlayImage*>& images, int width, int height) {
    // Positions are in screen pixels, so this is the target's size relative to the screen; the
    // lower limit of 1 avoids dividing by zero.
    const Vector2 stretch{static_cast<float>(width) / static_cast<float>(std::max(Screen::width(), 1)),
                          static_cast<float>(height) / static_cast<float>(std::max(Screen::height(), 1))};
    const Matrix4x4 pixelsToClip =
        Matrix4x4::ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    for (OverlayImage* image : images) {
        // Images without a material share overlayMaterial, which is set anew before each draw. An
        // image's own material keeps its colour, and also its texture unless the image names one.
        Material& material = image->material ? *image->material : *overlayMaterial;
        if (!image->material) {
            overlayMaterial->setMainTexture(image->texture);
            overlayMaterial->setColor(image->color);
        } else if (image->texture) {
            material.setMainTexture(image->texture);
        }
        // imageMatrix() expects corners at ±0.5, so the half scale brings a quad with corners at
        // ±1 to that size.
        for (int pass = 0; pass < material.passCount(); ++pass)
            drawQuad(material, pass, imageMatrix(*image, stretch) * Matrix4x4::scale({0.5f, 0.5f, 1}),
                     pixelsToClip);
    }
    // Keeps the shared material from holding on to the last image's texture after drawing.
    overlayMaterial->setMainTexture(nullptr);
}

void RenderDevice::Impl::drawCanvases(Camera& camera, GLuint framebuffer, int x, int y, int width,
                                      int height) {
    // With nothing to draw, the bound framebuffer and viewport are left untouched.
    const auto images = imagesInOrder(&camera);
    if (images.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
    drawImages(images, width, height);
}

void RenderDevice::Impl::drawOverlay() {
    const auto images = imagesInOrder();
    if (images.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, screenTarget());
    glViewport(0, 0, screenWidth, screenHeight);
    drawImages(images, screenWidth, screenHeight);
}

} // namespace pelmora::engine
