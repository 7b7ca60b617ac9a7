// How the phone's screen lies in the window. The window is the phone: taller than wide it is held
// upright, wider than tall it lies on its side (F9 turns it by swapping the window's sides). The
// app's screen follows the phone while it asks for automatic rotation within the orientations it
// allows; an orientation it has locked holds whatever the window does, and is then shown upright,
// as large as fits, in the middle of the window.
#pragma once

namespace pelmora::host {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct AllowedOrientations {
    bool portrait = true;
    bool portraitUpsideDown = false;
    bool landscapeLeft = true;
    bool landscapeRight = true;
};

struct ScreenPlacement {
    Orientation orientation = Orientation::Portrait;
    int width = 0; // the app's screen in pixels
    int height = 0;
    // Where it is drawn in the window, in pixels from the window's top left.
    int left = 0;
    int top = 0;
    int shownWidth = 0;
    int shownHeight = 0;
};

bool isPortrait(Orientation orientation);

// The phone's own orientation, from the window's shape.
Orientation deviceOrientation(int windowWidth, int windowHeight);

// `locked` is the orientation the app asked for, or nothing for automatic rotation; `previous`
// is what the screen showed before, kept while the phone's orientation is not allowed.
ScreenPlacement placeScreen(int windowWidth, int windowHeight, const Orientation* locked,
                            const AllowedOrientations& allowed, Orientation previous);

// The display's turn in quarter turns clockwise, as the phone reports it to the camera.
int quarterTurns(Orientation orientation);

} // namespace pelmora::host
