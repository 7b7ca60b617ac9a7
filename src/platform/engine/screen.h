// The screen as the app sees it: size in pixels, orientation, sleep timeout, full screen.
//
// The host sets what the window shows (setSize, setCurrentOrientation) and reads what the app asks
// for (requestedOrientation, the autorotate flags, sleepTimeout, fullScreen) every frame.
//
// Main thread only.
#pragma once

namespace pelmora::engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();

    // The orientation the screen shows now; never AutoRotation.
    static ScreenOrientation orientation();
    // Asks for an orientation: a fixed one turns the screen to it and locks it there; AutoRotation
    // lets it follow the device within the allowed orientations.
    static void setOrientation(ScreenOrientation orientation);
    static ScreenOrientation requestedOrientation();
    static bool autorotateToPortrait;
    static bool autorotateToPortraitUpsideDown;
    static bool autorotateToLandscapeLeft;
    static bool autorotateToLandscapeRight;

    static int sleepTimeout();
    static void setSleepTimeout(int timeout);
    static bool fullScreen();
    static void setFullScreen(bool fullScreen);

    // For the host.
    static void setSize(int width, int height, float dpi = 160.0f);
    static void setCurrentOrientation(ScreenOrientation orientation);
    // Back to the screen at start; frame_loop::reset() calls it.
    static void reset();
};

} // namespace pelmora::engine
