// What the live tests share: an off-screen renderer, the app's folders beside the test program and
// the sample clip as the camera.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/base/app_paths.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/screen.h"

namespace pelmora::facetrack::testing {

class LiveFixture : public ::testing::Test {
protected:
    LiveFixture(int width = 64, int height = 64) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("PELMORA_CAMERA", PELMORA_CAMERA_SAMPLE, 1);
        app_paths::set(app_paths::besideProgram());
        engine::Screen::setSize(width, height);
        context_.emplace();
        device_.emplace(engine::RenderDevice::Options{.samples = 1});
        engine::frame_loop::setRenderDevice(&*device_);
    }
    ~LiveFixture() override {
        engine::frame_loop::setRenderDevice(nullptr);
        engine::frame_loop::reset();
        device_.reset();
        context_.reset();
    }
    engine::RenderDevice& device() { return *device_; }

private:
    std::optional<engine::OffscreenContext> context_;
    std::optional<engine::RenderDevice> device_;
};

} // namespace pelmora::facetrack::testing
