// Addresses of the server's image thumbnails.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelmora::core {

struct CImageUtils {
    static constexpr int ImageWidthMin = 200;
    static constexpr int ImageWidthMax = 4000;
    static constexpr bool isNationalDay = false;
    static constexpr std::array<const char*, 4> PatternImages{"image/pattern1", "image/pattern2",
                                                              "image/pattern3", "image/pattern4"};

    // The JPEG thumbnail of an image shown imageWidth logical pixels wide on a screen of the given
    // pixel ratio: the width in device pixels, rounded up and held between 200 and 4000. A width of
    // 0 or less is logged and gives the smallest thumbnail.
    static std::string SuitableSizeImageUrl(double imageWidth, const std::string& imageUrl,
                                            double devicePixelRatio);
    static std::string SizeTo200ImageUrl(const std::string& imageUrl);
    static std::string GetSpecificPatternImageNameFromId(const std::string& id);
    // Throws files::FileError.
    static std::vector<std::uint8_t> readImage(const std::filesystem::path& path);
};

} // namespace pelmora::core
