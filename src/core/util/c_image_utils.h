// Addresses of the server's image thumbnails, the badge row, and image files read from disk.
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/promise.h"
#include "platform/ui/geometry.h"
#include "platform/ui/widget.h"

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
    // The same at the pixel ratio of the current interface window (1 when there is none).
    static std::string SuitableSizeImageUrl(double imageWidth, const std::string& imageUrl);
    static std::string SizeTo200ImageUrl(const std::string& imageUrl);
    // The thumbnail as wide as the screen in device pixels, as the current interface window (the
    // root of the interface) measures it. Throws std::logic_error when there is no window.
    static std::string SizeToScreenImageUrl(const std::string& imageUrl);
    // The thumbnail as wide as the engine's screen in physical pixels.
    static std::string SplashImageUrl(const std::string& imageUrl);
    static std::string GetSpecificPatternImageNameFromId(const std::string& id);
    // Throws files::FileError.
    static std::vector<std::uint8_t> readImage(const std::filesystem::path& path);
    // The file's bytes, read at the end of the current interface window's next frame and handed
    // over one frame later. Rejected with files::FileError when the file cannot be read, and with
    // std::logic_error when there is no window to step the reading.
    static Promise<std::vector<std::uint8_t>> asyncLoadFile(const std::filesystem::path& path);

    // The tier names that pick a tier badge, and the tag that puts the official badge in its place.
    static constexpr const char* ProTier = "pro";
    static constexpr const char* PlusTier = "plus";
    static constexpr const char* PremiumTier = "premium";
    static constexpr const char* OfficialTag = "official";
    static constexpr double BadgeSize = 16;
    static constexpr double BadgeSpacing = 4;
    // A row of badges inside the insets: the official badge when a tag is "official", otherwise
    // the badge of the tier when it is one of the three; then the national flag when it is the
    // national day and `showFlag`. No badge: an empty widget, with no row and no insets.
    static ui::Widget GenBadgeImage(const std::string& tier, const std::vector<std::string>& tags,
                                    bool showFlag, ui::EdgeInsets insets = {});
    // The badge images that GenBadgeImage shows, in order; for the row and its tests.
    static std::vector<std::string> badgeNames(const std::string& tier, const std::vector<std::string>& tags,
                                               bool showFlag, bool nationalDay = isNationalDay);
};

} // namespace pelmora::core
