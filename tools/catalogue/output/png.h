// PNG files of the catalogue's pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

std::vector<std::uint8_t> encodePng(const Image& image);
void writePng(const std::filesystem::path& path, const Image& image);
// Throws std::runtime_error for a file that is not a PNG picture.
Image readPng(const std::filesystem::path& path);

} // namespace pelmora::catalogue
