/*
 * Sends pointer presses and moves to the overlay without drawing anything, and checks which image
 * or handler they reach. Positions are screen pixels, and overlay objects are placed in the same
 * units, so the expected spots can be worked out by hand. A press finds an image, and a drag then
 * goes to the handler on an object above it. The input functions take no scene, so the fixture
 * resets the shared state after a test.
 */
#include <gtest/gtest.h>

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::engine {
namespace {

// Follows the finger keeping the grab offset, as a floating window does.
class Window : public Cloneable<Window>, public DragHandler {
public:
    void onBeginDrag(const PointerEvent& event) override {
        // The result is dereferenced unchecked, so the conversion has to succeed for the press
        // point.
        const auto grabbed = screenPointToWorldPointInRectangle(transform(), event.position, nullptr);
        offset = transform().position() - *grabbed;
        ++begins;
    }
    void onDrag(const PointerEvent& event) override {
        // The offset stays as it was at the start, so the window does not jump to put its centre
        // under the pointer.
        transform().setPosition(offset + Vector3(event.position.x, event.position.y, 0));
    }
    void onEndDrag(const PointerEvent&) override { ++ends; }
    Vector3 offset;
    int begins = 0;
    int ends = 0;
};

class OverlayTest : public ::testing::Test {
protected:
    void TearDown() override { frame_loop::reset(); }
};

TEST_F(OverlayTest, DragsReachTheHandlerAboveTheImage) {
    auto canvas = GameObject::create("Canvas");
    auto canvasComponent = canvas->addComponent<OverlayCanvas>();
    auto window = GameObject::create("Window");
    window->transform().setParent(&canvas->transform());
    window->transform().setPosition({100, 100, 0});
    auto handler = window->addComponent<Window>();
    auto picture = GameObject::create("Picture");
    // Keeping the local placement puts the picture at the window's own position.
    picture->transform().setParent(&window->transform(), false);
    picture->addComponent<OverlayImage>()->size = {50, 80};

    // Grabbed 10 to the right of the centre and moved by (30, -20).
    overlay_input::pointerDown({110, 100});
    // onBeginDrag must see the press point (110, 100), which gives the offset (-10, 0) and the end
    // (130, 80). With this move's point the offset would be (-25, 10) and the window would stop at
    // (115, 90).
    overlay_input::pointerMove({125, 90});
    overlay_input::pointerMove({140, 80});
    overlay_input::pointerUp({140, 80});
    EXPECT_EQ(handler->begins, 1);
    EXPECT_EQ(handler->ends, 1);
    EXPECT_TRUE(window->transform().position() == Vector3(130, 80, 0));

    // A press beside the picture, or on a hidden canvas, reaches nothing.
    overlay_input::pointerDown({300, 300});
    overlay_input::pointerMove({400, 300});
    overlay_input::pointerUp({400, 300});
    canvasComponent->setEnabled(false);
    // (130, 80) is the picture's centre after the drag, so the disabled canvas is what makes this
    // miss.
    EXPECT_FALSE(overlay_input::hit({130, 80}));
    EXPECT_EQ(handler->begins, 1);
}

TEST_F(OverlayTest, HitTestsFollowPivotRotationAndOrder) {
    auto below = GameObject::create("below");
    below->transform().setPosition({50, 50, 0});
    auto lower = below->addComponent<OverlayImage>();
    lower->size = {40, 20};
    lower->pivot = {0, 0}; // spans 50 … 90 by 50 … 70
    EXPECT_EQ(overlay_input::hit({85, 65}), lower);
    EXPECT_FALSE(overlay_input::hit({45, 55}));
    below->transform().setRotation(Quaternion::euler(0, 0, 90)); // now spans x 30 … 50, y 50 … 90
    // The quarter turn lays the length of 40 along y. In the image's own axes this point is (35,
    // 10), inside 40 by 20.
    EXPECT_EQ(overlay_input::hit({40, 85}), lower);
    EXPECT_FALSE(overlay_input::hit({85, 65}));

    auto above = GameObject::create("above");
    above->transform().setPosition({40, 85, 0});
    auto upper = above->addComponent<OverlayImage>();
    upper->size = {10, 10};
    EXPECT_EQ(overlay_input::hit({40, 85}), upper); // drawn later, so on top
    // An image that takes no pointer lets the press through to the one beneath.
    upper->raycastTarget = false;
    EXPECT_EQ(overlay_input::hit({40, 85}), lower);
}

} // namespace
} // namespace pelmora::engine
