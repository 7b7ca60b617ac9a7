// The app's window under a real X server: the engine draws a skinned, morphing model into it.
// Needs Xvfb; without it the test is skipped.
#include "platform/host/window.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX declares kill() here
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../engine/glb_builder.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/screen.h"

namespace pelmora::host {
namespace {

// An X server of its own for the test, on the first free display it finds.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const std::string descriptor = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        char number[16] = {};
        const auto count = ::read(ready[0], number, sizeof number - 1);
        ::close(ready[0]);
        if (child < 0 || count <= 0) {
            if (child > 0)
                ::waitpid(child, nullptr, 0);
            return;
        }
        server_ = child;
        name_ = ":" + std::string(number, std::strcspn(number, "\n"));
    }
    ~VirtualDisplay() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    bool running() const { return server_ > 0; }
    const std::string& name() const { return name_; }

private:
    pid_t server_ = -1;
    std::string name_;
};

// The first and last red column of a row of the window's picture, rows counted from the bottom.
std::pair<int, int> redSpan(const std::vector<std::uint8_t>& rgba, int width, int row) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
        const auto* pixel = &rgba[(static_cast<std::size_t>(row) * width + x) * 4];
        if (pixel[0] > 128 && pixel[1] < 64) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST(Window, TheEngineDrawsASkinnedMorphingModelIntoARealWindow) {
    VirtualDisplay display;
    if (!display.running())
        GTEST_SKIP() << "Xvfb is not installed";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    {
        Window window({.width = 96, .height = 96});
        ASSERT_FALSE(window.offscreen());
        engine::Screen::setSize(window.width(), window.height());
        engine::RenderDevice device({.presentToWindow = true});
        engine::frame_loop::setRenderDevice(&device);
        auto camera = engine::GameObject::create("camera")->addComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = engine::Color::black();
        camera->transform().setPosition({0, 1, -5});
        auto model = engine::asset_bundles::instantiate(
            *engine::asset_bundles::parse(testing::skinnedBox().build(), "box"));
        auto renderer = model->getComponentInChildren<engine::SkinnedMeshRenderer>();

        auto drawn = [&] {
            engine::frame_loop::frame();
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(window.width()) * window.height() * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(0, 0, window.width(), window.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            window.present();
            return rgba;
        };
        // Rows at heights 0.25 and 1.75 of the box, as in the engine's own drawing test.
        const auto rest = drawn();
        const auto low = redSpan(rest, window.width(), 34);
        const auto high = redSpan(rest, window.width(), 62);
        ASSERT_GE(low.first, 0) << "the box is not in the window";
        EXPECT_NEAR(high.first, low.first, 1);

        renderer->setBlendShapeWeight(renderer->sharedMesh()->getBlendShapeIndex("Widen"), 100);
        model->transform().find("root/upper")->setLocalPosition({1, 1, 0});
        const auto moved = drawn();
        EXPECT_EQ(redSpan(moved, window.width(), 34), low);
        EXPECT_NEAR(redSpan(moved, window.width(), 62).second - high.second, 21, 3);

        // A screen shown in half the window's width, in the middle: black beside it, the box narrower.
        device.placeInWindow(24, 0, 48, 96, window.width(), window.height());
        const auto placed = drawn();
        const auto span = redSpan(placed, window.width(), 34);
        EXPECT_NEAR(span.first, 24 + low.first / 2, 2);
        EXPECT_NEAR(span.second - span.first, (low.second - low.first) / 2, 2);
        for (int x : {0, 10, 23, 73, 90})
            EXPECT_EQ(placed[(34 * window.width() + x) * 4], 0) << x;

        engine::frame_loop::setRenderDevice(nullptr);
        engine::frame_loop::reset();
    }
}

} // namespace
} // namespace pelmora::host
