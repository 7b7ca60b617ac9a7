// The running app: the window, the engine's frame and the interface over it. Each frame the shell
// hands the window's input to the interface and the engine's overlay, places the phone's screen in
// the window, runs the engine's frame (which draws the 3D view), lays the interface's pixels over
// it and shows the result. Minimised, it pauses the app and waits for the window to come back.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::app {

struct ShellSettings {
    int width = 390; // the window in pixels
    int height = 844;
    double pixelRatio = 1;
};

class AppShell {
public:
    // Throws host::HostError or engine::RendererError with one plain line when there is no window
    // or no OpenGL ES 3.0.
    explicit AppShell(const ShellSettings& settings);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    void setInterface(ui::Widget root);

    // Runs frames until the window closes or the app quits; returns the exit status.
    int run();
    // One frame; false once the app should end.
    bool frame();

    bool offscreen() const;

    // The interface, and a touch at one of its points (logical pixels) that takes the same road as
    // a touch on the window: for driving the app without a person.
    ui::Window& interface();
    void touch(ui::Offset point, bool down);
    void touchMove(ui::Offset point);
    void typeText(const std::string& text);
    void pressBack();
    // The window going to the background and coming back, as its Minimized and Restored events.
    void minimize();
    void restore();
    // Turns the phone a quarter: the window's width and height change places.
    void turn();
    // The phone's screen as the last frame drew it, 3D view and interface, as a PNG file.
    void screenshot(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::app
