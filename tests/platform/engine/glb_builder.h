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

    Json json;
    std::vector<std::byte> build() const;

private:
    int addView(const void* data, std::size_t bytes);
    std::vector<std::byte> binary_;
};

// A box 1 wide and deep and 2 high standing on the origin, skinned to two bones ("root" at the
// origin and its child "upper" at height 1: the top ring follows "upper"), with one morph target,
// "Widen", that moves the top ring outwards by 0.5 on x. Unlit, in the given linear colour.
GlbBuilder skinnedBox(float red = 1, float green = 0, float blue = 0);

} // namespace pelmora::testing
