/*
 * Keeps the screen's settings in memory: the accessors read and write one file-wide ScreenState
 * and call nothing of the platform. Size and actual orientation therefore have to be reported
 * through setSize() and setCurrentOrientation().
 */
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace {

struct ScreenState {
    int width = 390;
    int height = 844;
    float dpi = 160;
    ScreenOrientation current = ScreenOrientation::Portrait;
    // Kept apart from `current`, because a request may be AutoRotation while `current` has to name
    // a real orientation.
    ScreenOrientation requested = ScreenOrientation::AutoRotation;
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = true;
};
ScreenState screen;

} // namespace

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

// A fixed orientation takes effect at once. AutoRotation only records the request, and `current`
// stays as it was until setCurrentOrientation() reports another.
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

void Screen::reset() {
    screen = ScreenState{};
    // The autorotate flags are static members outside ScreenState, so assigning a fresh state does
    // not reach them. Keep these values equal to the initial ones above.
    autorotateToPortrait = true;
    autorotateToPortraitUpsideDown = false;
    autorotateToLandscapeLeft = true;
    autorotateToLandscapeRight = true;
}

} // namespace pelmora::engine
