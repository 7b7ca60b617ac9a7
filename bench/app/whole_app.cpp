/*
 * Builds one app and a local server in the same process, runs frames until the avatar shows, and
 * reads what the process uses from /proc. The constructor makes Parts, which starts the server,
 * points the configuration at it and only then creates the app. showAvatar() drives the shell's
 * frames and measures from the time Parts noted. processUsage() needs no app, and callers subtract
 * two of its readings to get processor time over a stretch.
 */
#include "whole_app.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/util/config.h"
#include "scene/ar_manager.h"
#include "server.h"
#include "support/temporary_folder.h"

namespace pelmora::bench {
namespace {

const server::Keys keys{.privateKey = "K0123456789abcdefghijklmnopqrstu",
                        .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"};

// The number after "name:", or 0 when the field is absent: "VmRSS:   204800 kB" gives 204800,
// which the caller turns into 200 MB.
double kilobytesField(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    if (at == std::string::npos)
        return 0;
    std::istringstream rest(status.substr(at + name.size() + 1));
    double kilobytes = 0;
    rest >> kilobytes;
    return kilobytes;
}

} // namespace

// The folder comes first so that it is destroyed last, after the server and the app that keep
// their data in it.
struct WholeApp::Parts {
    testing::TemporaryFolder folder;
    server::Server server{{.data = folder / "server", .catalogue = PELMORA_CATALOGUE_FOLDER, .keys = keys}};
    std::chrono::steady_clock::time_point made;
    std::optional<app::App> app;

    Parts() {
        server.start();
        core::Config::UseSettings({.apiRoot = server.root(),
                                   .webRoot = server.root(),
                                   .privateKey = keys.privateKey,
                                   .deviceCode = keys.deviceCode});
        // Taken once the server runs, so its start does not count towards the avatar's time.
        made = std::chrono::steady_clock::now();
        app.emplace(app::Options{.width = 720, .height = 1280, .dataFolder = folder / "app"});
    }
    ~Parts() {
        // The app goes first, while the server it talks to still answers.
        app.reset();
        server.stop();
    }
};

WholeApp::WholeApp() : parts_(std::make_unique<Parts>()) {}
WholeApp::~WholeApp() = default;

app::App& WholeApp::app() {
    return *parts_->app;
}

bool WholeApp::showAvatar() {
    const auto& loader = app().scene().loader;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both tests are needed: before loading begins nothing is pending, yet there are no objects
    // either.
    while ((loader->gameObjects().empty() || loader->pendingLoads() != 0) &&
           std::chrono::steady_clock::now() < until)
        shell().frame();
    timeToAvatar_ = std::chrono::steady_clock::now() - parts_->made;
    return !loader->gameObjects().empty();
}

ProcessUsage processUsage() {
    std::ifstream statusFile("/proc/self/status");
    std::stringstream status;
    status << statusFile.rdbuf();
    ProcessUsage usage{.residentMegabytes = kilobytesField(status.str(), "VmRSS") / 1024,
                       .peakResidentMegabytes = kilobytesField(status.str(), "VmHWM") / 1024};
    // The 14th and 15th fields of /proc/self/stat, after the command's name in brackets.
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command's name may itself hold spaces or brackets, so counting starts after the last
    // one; skipping ") " makes the first word field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15)
            system = std::stoll(field);
    }
    // The fields are in clock ticks: 250 ticks at 100 a second are 2.5 s.
    usage.cpu = std::chrono::duration<double>(static_cast<double>(user + system) /
                                              static_cast<double>(sysconf(_SC_CLK_TCK)));
    return usage;
}

} // namespace pelmora::bench
