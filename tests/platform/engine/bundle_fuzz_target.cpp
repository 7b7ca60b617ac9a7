// Throws bytes at the bundle parser and instantiates what it accepts. A BundleError is the answer
// to bad bytes; anything else is a finding.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"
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

// A skinned, morphing box, and the same with a texture.
std::vector<pelmora::fuzzing::Input> pelmora::fuzzing::seeds() {
    return {inputOf(pelmora::testing::skinnedBox().build()),
            inputOf(pelmora::testing::texturedBox().build())};
}
