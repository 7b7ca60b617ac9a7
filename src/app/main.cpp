// Zuvio: the app's entry point. Reads the options, makes the app and runs it until its window
// closes.
#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "platform/base/device_profile.h"

// The camera module asks the program how far the display is turned, so that the picture it reports
// comes out upright.
extern "C" __attribute__((visibility("default"))) int pelmora_display_rotation() {
    return pelmora::DeviceProfile::current().displayRotation;
}

int main(int argc, char** argv) {
    using namespace pelmora;
    const auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fputs((parsed.message + "\n").c_str(), parsed.exitStatus == 0 ? stdout : stderr);
        return parsed.exitStatus;
    }
    try {
        app::App app(*parsed.options);
        return app.run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pelmora: %s\n", failure.what());
        return 1;
    }
}
