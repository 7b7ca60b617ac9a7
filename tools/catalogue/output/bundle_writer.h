// Writes a model as a glTF 2.0 binary bundle. The app's left-handed space is converted to glTF's
// right-handed one by mirroring z: positions and normals (x, y, -z), rotations (-x, -y, z, w), and
// every triangle's winding reversed. Blend shapes are morph targets named by the mesh's
// `extras.targetNames`; a node's components are `extras.components`, a list of
// {"type": name, "settings": {...}}. Colours are written linear, as glTF has them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

std::vector<std::uint8_t> encodeBundle(const Model& model);
// A bundle that holds one material and no scene, as make-up is shipped.
std::vector<std::uint8_t> encodeMaterialBundle(const Material& material);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Lower-case hex, as the content catalogue lists it.
std::string sha256(std::span<const std::uint8_t> bytes);

} // namespace pelmora::catalogue
