// What the secondary pages (settings, about, the account pages, the album, the video preview and
// the web page) do to the 3D view behind them: blur it and hide the floating camera preview while
// they are open, hold the phone upright, and rebuild the avatar when a setting that shapes it has
// changed. The app gives the scene's side once; without it the pages leave the scene alone.
#pragma once

#include <memory>

namespace pelmora::screens {

class SecondaryPageScene {
public:
    virtual ~SecondaryPageScene() = default;
    virtual void openGaussianFilter() = 0;
    virtual void closeGaussianFilter() = 0;
    // Takes the blur away at once, whatever pages are open; the video preview shows the 3D view
    // unblurred. No other page asks for it.
    virtual void forceCloseGaussianFilter() {}
    virtual void hidePreview() = 0;
    virtual void showPreview() = 0;
    // Upright only, or following the device.
    virtual void holdPortrait() = 0;
    virtual void followDevice() = 0;
    virtual void loadAll() = 0;
};

void useSecondaryPageScene(std::shared_ptr<SecondaryPageScene> scene);
SecondaryPageScene* secondaryPageScene();

// What a secondary page does as it opens (blur, hide the preview, upright) and as it closes
// (unblur, show the preview, follow the device).
void enterSecondaryPage();
void leaveSecondaryPage();

} // namespace pelmora::screens
