// pelmora-server: the local stand-in for the app's web service.
//
//     pelmora-server --data DIR [--catalogue DIR] [--port N]
//
// The two shared values come from PELMORA_PRIVATE_KEY and PELMORA_DEVICE_CODE, or from keys.env in
// the data folder, which is made when neither is there. SMS codes are printed here.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

#include "server.h"

int main(int argc, char** argv) {
    CLI::App app("The local stand-in for the app's web service", "pelmora-server");
    std::filesystem::path data;
    std::filesystem::path catalogue;
    int port = 0;
    app.add_option("--data", data, "Folder for accounts, presets and the shared values")->required();
    app.add_option("--catalogue", catalogue, "Folder with catalogue.json, addressable/ and previews/");
    app.add_option("--port", port, "Loopback port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535));
    CLI11_PARSE(app, argc, argv);

    // Signals are taken by this thread alone, so that Ctrl-C ends the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        pelmora::server::Server server({
            .port = port,
            .data = data,
            .catalogue = catalogue,
            .keys = pelmora::server::loadOrMakeKeys(data),
        });
        server.start();
        std::printf("pelmora-server listening on %s\n", server.root().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelmora-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
