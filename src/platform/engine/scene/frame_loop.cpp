#include "platform/engine/frame_loop.h"

#include <cmath>

#include "platform/base/clock.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/scene/world.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace {

RenderDevice* currentDevice = nullptr;
int targetFrameRateValue = -1;

struct ScreenState {
    int width = 390;
    int height = 844;
    float dpi = 160;
    ScreenOrientation current = ScreenOrientation::Portrait;
    ScreenOrientation requested = ScreenOrientation::AutoRotation;
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = true;
};
ScreenState screen;

} // namespace

namespace frame_loop {

void frame() {
    detail::World::get().frame();
}

void setRenderDevice(RenderDevice* device) {
    currentDevice = device;
}

RenderDevice* renderDevice() {
    return currentDevice;
}

void setApplicationPaused(bool paused) {
    detail::World::get().setPaused(paused);
}

std::uint64_t addEndOfFrameListener(std::function<void()> listener) {
    return detail::World::get().addEndOfFrameListener(std::move(listener));
}

void removeEndOfFrameListener(std::uint64_t id) {
    detail::World::get().removeEndOfFrameListener(id);
}

void reset() {
    detail::World::get().reset();
    targetFrameRateValue = -1;
    screen = ScreenState{};
    Screen::autorotateToPortrait = true;
    Screen::autorotateToPortraitUpsideDown = false;
    Screen::autorotateToLandscapeLeft = true;
    Screen::autorotateToLandscapeRight = true;
}

} // namespace frame_loop

// Time

int Time::frameCount() {
    return detail::World::get().frameCount;
}

float Time::time() {
    return static_cast<float>(Seconds(detail::World::get().frameStart).count());
}

float Time::deltaTime() {
    return detail::World::get().deltaTime;
}

float Time::realtimeSinceStartup() {
    return static_cast<float>(clock::secondsSinceStart());
}

int Time::targetFrameRate() {
    return targetFrameRateValue;
}

void Time::setTargetFrameRate(int framesPerSecond) {
    targetFrameRateValue = framesPerSecond;
}

double Time::frameInterval() {
    return 1.0 / (targetFrameRateValue > 0 ? targetFrameRateValue : 60);
}

// Screen

bool Screen::autorotateToPortrait = true;
bool Screen::autorotateToPortraitUpsideDown = false;
bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;

int Screen::width() {
    return screen.width;
}

int Screen::height() {
    return screen.height;
}

float Screen::dpi() {
    return screen.dpi;
}

ScreenOrientation Screen::orientation() {
    return screen.current;
}

void Screen::setOrientation(ScreenOrientation orientation) {
    screen.requested = orientation;
    if (orientation != ScreenOrientation::AutoRotation)
        screen.current = orientation;
}

ScreenOrientation Screen::requestedOrientation() {
    return screen.requested;
}

int Screen::sleepTimeout() {
    return screen.sleepTimeout;
}

void Screen::setSleepTimeout(int timeout) {
    screen.sleepTimeout = timeout;
}

bool Screen::fullScreen() {
    return screen.fullScreen;
}

void Screen::setFullScreen(bool fullScreen) {
    screen.fullScreen = fullScreen;
}

void Screen::setSize(int width, int height, float dpi) {
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
}

void Screen::setCurrentOrientation(ScreenOrientation orientation) {
    if (orientation != ScreenOrientation::AutoRotation)
        screen.current = orientation;
}

// Application

Platform Application::platform() {
    return DeviceProfile::current().platform;
}

bool Application::isPaused() {
    return detail::World::get().paused();
}

} // namespace pelmora::engine
