// PNG and JPEG bytes to RGBA pixels, top row first; internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelmora::engine::detail {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top
};

inline constexpr int kMaxPictureSide = 8192;

// Null, with the reason in `error`, for bytes that are no picture, or one with a side over
// kMaxPictureSide or more than `maxPixels` pixels; the size is known before the pixels are decoded.
std::optional<DecodedPicture> decodePicture(std::span<const std::uint8_t> bytes, std::string& error,
                                            std::size_t maxPixels = std::size_t(kMaxPictureSide) *
                                                                    kMaxPictureSide);

// The pixels with the rows in the opposite order.
std::vector<std::uint8_t> flipRows(const DecodedPicture& picture);

} // namespace pelmora::engine::detail
