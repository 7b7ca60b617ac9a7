// The running app: platform, data folders, pause and focus state, quitting.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/base/device_profile.h"

namespace pelmora::engine {

class Application {
public:
    static bool isPlaying() { return true; }
    static bool isEditor();
    static Platform platform(); // from the device profile
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    static std::string version() { return "1.0.0"; }
    // Lighting is computed in linear colour space; colours are stored in sRGB.
    static bool linearColorSpace() { return true; }

    static bool isPaused();
    static bool isFocused();

    // Asks the host to end the app after this frame; the host installs what that does.
    static void quit();
    static bool quitRequested();
    static void setQuitHandler(std::function<void()> handler);
};

} // namespace pelmora::engine
