// Writes small glTF binary files for tests: the JSON is open for a test to damage on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace pelmora::testing {

class GlbBuilder {
public:
    GlbBuilder();

    // Adds the values as a buffer view and an accessor of `type` ("SCALAR", "VEC3", …); returns the
    // accessor's index.
    int addFloats(const std::vector<float>& values, const char* type, bool withBounds = false);
    int addUnsignedShorts(const std::vector<std::uint16_t>& values, const char* type);
    // Adds the bytes as a buffer view; returns the view's index.
    int addView(const void* data, std::size_t bytes);

    Json json;
    std::vector<std::byte> build() const;

private:
    std::vector<std::byte> binary_;
};

// A box 1 wide and deep and 2 high standing on the origin, skinned to two bones ("root" at the
// origin and its child "upper" at height 1: the top ring follows "upper"), with one morph target,
// "Widen", that moves the top ring outwards by 0.5 on x. Unlit, in the given linear colour.
// A 2 × 2 PNG: red and green on top, blue and half-transparent white below.
inline const std::vector<std::uint8_t> kTinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

GlbBuilder skinnedBox(float red = 1, float green = 0, float blue = 0);

// The same box with kTinyPng as its base-colour texture, blended by its alpha.
GlbBuilder texturedBox();

} // namespace pelmora::testing
