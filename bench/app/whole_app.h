// The whole app as main() makes it, for the benchmarks: without a display, 720 × 1280 pixels,
// against the local server running in this process, with the camera's sample clip (or the file
// that PELMORA_CAMERA names) looping as the front camera.
//
// Main thread only; one at a time.
#pragma once

#include <chrono>
#include <memory>

#include "app/app.h"

namespace pelmora::bench {

class WholeApp {
public:
    WholeApp();
    ~WholeApp();
    WholeApp(const WholeApp&) = delete;
    WholeApp& operator=(const WholeApp&) = delete;

    app::App& app();
    app::AppShell& shell() { return app().shell(); }

    // Runs frames until the avatar is loaded and drawn; false when it is not within a minute. The
    // time from the app's construction to that frame is kept.
    bool showAvatar();
    std::chrono::duration<double> timeToAvatar() const { return timeToAvatar_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::chrono::duration<double> timeToAvatar_{0};
};

// What the kernel says of this process now.
struct ProcessUsage {
    double residentMegabytes = 0;         // VmRSS
    double peakResidentMegabytes = 0;     // VmHWM
    std::chrono::duration<double> cpu{0}; // user and system time of every thread
};
ProcessUsage processUsage();

} // namespace pelmora::bench
