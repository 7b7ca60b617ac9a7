// The running app: its platform and whether it is paused.
//
// Main thread only.
#pragma once

#include "platform/base/device_profile.h"

namespace pelmora::engine {

class Application {
public:
    static bool isPlaying() { return true; }
    static Platform platform(); // from the device profile
    // Lighting is computed in linear colour space; colours are stored in sRGB.
    static bool linearColorSpace() { return true; }

    static bool isPaused();
};

} // namespace pelmora::engine
