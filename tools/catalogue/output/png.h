// PNG encoding of the catalogue's pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

std::vector<std::uint8_t> encodePng(const Image& image);
void writePng(const std::filesystem::path& path, const Image& image);

} // namespace pelmora::catalogue
