// Throws bytes at the bundle parser. Built as a libFuzzer target where the compiler offers one;
// otherwise as a program that reads the files (or folders of files) it is given, and with
// `--mutate ROUNDS` also damages each of them at random ROUNDS times. A crash is a finding; a
// BundleError is the expected answer to bad bytes. `--write-seeds FOLDER` writes good bundles to
// start from: a skinned, morphing box, and the same with a texture.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "glb_builder.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/scene/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelmora::engine;
    try {
        const auto bundle =
            asset_bundles::parse(std::span(reinterpret_cast<const std::byte*>(data), size), "fuzzed bundle");
        destroyImmediate(*asset_bundles::instantiate(*bundle));
        frame_loop::frame();
    } catch (const BundleError&) {
    }
    return 0;
}

#ifndef PELMORA_LIBFUZZER
int main(int argc, char** argv) {
    long rounds = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--mutate" && i + 1 < argc) {
            rounds = std::stol(argv[++i]);
        } else if (argument == "--write-seeds" && i + 1 < argc) {
            const std::filesystem::path folder = argv[++i];
            std::filesystem::create_directories(folder);
            const auto write = [&](const char* name, const std::vector<std::byte>& seed) {
                std::ofstream(folder / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(seed.data()),
                           static_cast<std::streamsize>(seed.size()));
            };
            write("box.glb", pelmora::testing::skinnedBox().build());
            write("textured.glb", pelmora::testing::texturedBox().build());
            return 0;
        } else if (std::filesystem::is_directory(argument)) {
            for (const auto& entry : std::filesystem::directory_iterator(argument))
                inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argument);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: bundle_fuzzer [--mutate ROUNDS] FILE|FOLDER...\n");
        return 2;
    }
    std::mt19937_64 random(1);
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        for (long round = 0; round < rounds && !bytes.empty(); ++round) {
            auto damaged = bytes;
            // Half the rounds spare the JSON, so that the damage reaches the binary data behind it.
            std::size_t from = 0;
            if (random() % 2 == 0 && bytes.size() > 20) {
                const std::size_t json =
                    bytes[12] | bytes[13] << 8 | bytes[14] << 16 | std::size_t(bytes[15]) << 24;
                from = std::min(bytes.size() - 1, 20 + json);
            }
            for (int change = 0, count = 1 + static_cast<int>(random() % 16); change < count; ++change)
                damaged[from + random() % (damaged.size() - from)] = static_cast<std::uint8_t>(random());
            if (random() % 4 == 0)
                damaged.resize(random() % damaged.size());
            LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
        }
        std::printf("%s: %ld rounds, no crash\n", input.string().c_str(), rounds);
    }
    return 0;
}
#endif
