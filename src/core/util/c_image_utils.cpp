#include "core/util/c_image_utils.h"

#include <fmt/core.h>

#include <cmath>
#include <cstring>

#include "core/util/c_common_utils.h"
#include "core/util/debug_assert_utils.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace pelmora::core {

std::string CImageUtils::SuitableSizeImageUrl(double imageWidth, const std::string& imageUrl,
                                              double devicePixelRatio) {
    DebugAssertUtils::DebugAssert(
        imageWidth > 0, fmt::format("Image width error, width: {}", text::formatNumber(imageWidth)));
    float width = std::ceil(static_cast<float>(devicePixelRatio * imageWidth));
    if (!(width > ImageWidthMin)) {
        width = ImageWidthMin;
    } else if (width >= ImageWidthMax) {
        width = ImageWidthMax;
    }
    return fmt::format("{}.{}x0x1.jpg", imageUrl, text::formatNumber(width));
}

std::string CImageUtils::SizeTo200ImageUrl(const std::string& imageUrl) {
    return imageUrl + ".200x0x1.jpg";
}

std::string CImageUtils::GetSpecificPatternImageNameFromId(const std::string& id) {
    return PatternImages[static_cast<std::size_t>(CCommonUtils::GetStableHash(id)) % PatternImages.size()];
}

std::vector<std::uint8_t> CImageUtils::readImage(const std::filesystem::path& path) {
    const auto bytes = files::readBytes(path);
    std::vector<std::uint8_t> image(bytes.size());
    std::memcpy(image.data(), bytes.data(), bytes.size());
    return image;
}

} // namespace pelmora::core
