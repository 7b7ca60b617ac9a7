// PNG encoding of an engine texture, for the image file cache.
#pragma once

#include <cstddef>
#include <vector>

namespace pelmora::engine {
class Texture2D;
}

namespace pelmora::core {

// The texture's pixels as a PNG file, top row first. Throws std::runtime_error naming the fault.
std::vector<std::byte> encodePng(const engine::Texture2D& texture);

} // namespace pelmora::core
