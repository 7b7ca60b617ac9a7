/*
 * Decides how large the app's screen is and where it sits in the window, from nothing but the
 * arguments, so no state is shared and calls may come in any order. placeScreen first settles the
 * orientation, then compares its shape with the window's: equal shapes fill the window, unequal
 * ones swap the sides and are scaled to fit, centred.
 */
#include "platform/host/orientation.h"

#include <algorithm>
#include <cmath>

namespace pelmora::host {
namespace {

bool allowed(Orientation orientation, const AllowedOrientations& allowed) {
    switch (orientation) {
    case Orientation::Portrait:
        return allowed.portrait;
    case Orientation::PortraitUpsideDown:
        return allowed.portraitUpsideDown;
    case Orientation::LandscapeLeft:
        return allowed.landscapeLeft;
    case Orientation::LandscapeRight:
        return allowed.landscapeRight;
    }
    return false;
}

} // namespace

bool isPortrait(Orientation orientation) {
    return orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown;
}

Orientation deviceOrientation(int windowWidth, int windowHeight) {
    // A square window counts as upright.
    return windowWidth > windowHeight ? Orientation::LandscapeLeft : Orientation::Portrait;
}

ScreenPlacement placeScreen(int windowWidth, int windowHeight, const Orientation* locked,
                            const AllowedOrientations& allowedOrientations, Orientation previous) {
    // A window without size counts as one pixel each way, which keeps the divisions below from
    // dividing by zero.
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    Orientation orientation = previous;
    // A lock wins without a look at the allowed set.
    if (locked) {
        orientation = *locked;
    } else if (const auto device = deviceOrientation(windowWidth, windowHeight);
               allowed(device, allowedOrientations)) {
        orientation = device;
    }
    ScreenPlacement placement{.orientation = orientation};
    if (isPortrait(orientation) == isPortrait(deviceOrientation(windowWidth, windowHeight))) {
        placement.width = placement.shownWidth = windowWidth;
        placement.height = placement.shownHeight = windowHeight;
        return placement;
    }
    // The phone is turned but its screen is not: the screen keeps the phone's upright shape, the
    // window's sides swapped, and is shown scaled down into the window.
    placement.width = windowHeight;
    placement.height = windowWidth;
    // An 800 by 600 window locked to portrait gives a screen of 600 by 800 and a scale of
    // min(1.33, 0.75) = 0.75. It is shown at 450 by 600, with left (800 - 450) / 2 = 175 and top
    // 0.
    const double scale = std::min(static_cast<double>(windowWidth) / placement.width,
                                  static_cast<double>(windowHeight) / placement.height);
    placement.shownWidth = std::max(1, static_cast<int>(std::lround(placement.width * scale)));
    placement.shownHeight = std::max(1, static_cast<int>(std::lround(placement.height * scale)));
    placement.left = (windowWidth - placement.shownWidth) / 2;
    placement.top = (windowHeight - placement.shownHeight) / 2;
    return placement;
}

int quarterTurns(Orientation orientation) {
    switch (orientation) {
    case Orientation::Portrait:
        return 0;
    case Orientation::LandscapeLeft:
        return 1;
    case Orientation::PortraitUpsideDown:
        return 2;
    case Orientation::LandscapeRight:
        return 3;
    }
    return 0;
}

} // namespace pelmora::host
