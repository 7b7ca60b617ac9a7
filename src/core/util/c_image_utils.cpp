/*
 * Builds the addresses of resized images, picks pattern and badge assets, and reads image files.
 * The address helpers append a width suffix to the base address and differ in where the width
 * comes from: a layout width, the interface window, the engine's screen or a constant. Files are
 * read in one window callback and delivered in a later one. Badges are first chosen as names and
 * then laid out as widgets, so the choice can be tested without any interface.
 */
#include "core/util/c_image_utils.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/util/c_common_utils.h"
#include "core/util/debug_assert_utils.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace pelmora::core {

std::string CImageUtils::SuitableSizeImageUrl(double imageWidth, const std::string& imageUrl,
                                              double devicePixelRatio) {
    DebugAssertUtils::DebugAssert(
        imageWidth > 0, fmt::format("Image width error, width: {}", text::formatNumber(imageWidth)));
    // Narrowing to float before rounding up drops the tiny excess of a double product: 1.1 times
    // 100 is slightly over 110 as a double, yet gives 110 here and not 111.
    float width = std::ceil(static_cast<float>(devicePixelRatio * imageWidth));
    // The negated test also sends NaN to the minimum, which a plain "less than" would let through.
    if (!(width > ImageWidthMin)) {
        width = ImageWidthMin;
    } else if (width >= ImageWidthMax) {
        width = ImageWidthMax;
    }
    return fmt::format("{}.{}x0x1.jpg", imageUrl, text::formatNumber(width));
}

std::string CImageUtils::SuitableSizeImageUrl(double imageWidth, const std::string& imageUrl) {
    const auto* window = ui::Window::current();
    // Without a window the layout width counts as pixels, at a ratio of 1.
    return SuitableSizeImageUrl(imageWidth, imageUrl, window ? window->options().pixelRatio : 1.0);
}

std::string CImageUtils::SizeToScreenImageUrl(const std::string& imageUrl) {
    const auto* window = ui::Window::current();
    if (!window)
        throw std::logic_error("No interface window to measure the screen by");
    const auto& options = window->options();
    // The cast cuts off the fraction, so 390.5 at ratio 3 gives 1171, and the width limits of
    // SuitableSizeImageUrl do not apply.
    return fmt::format("{}.{}x0x1.jpg", imageUrl,
                       static_cast<long long>(options.size.width * options.pixelRatio));
}

std::string CImageUtils::SplashImageUrl(const std::string& imageUrl) {
    return fmt::format("{}.{}x0x1.jpg", imageUrl, engine::Screen::width());
}

std::string CImageUtils::SizeTo200ImageUrl(const std::string& imageUrl) {
    return imageUrl + ".200x0x1.jpg";
}

std::string CImageUtils::GetSpecificPatternImageNameFromId(const std::string& id) {
    // An empty id hashes to 0 and so gets the first pattern; there is no separate fallback as
    // there is for colours.
    return PatternImages[static_cast<std::size_t>(CCommonUtils::GetStableHash(id)) % PatternImages.size()];
}

std::vector<std::uint8_t> CImageUtils::readImage(const std::filesystem::path& path) {
    const auto bytes = files::readBytes(path);
    std::vector<std::uint8_t> image(bytes.size());
    // Uses the element count as the byte count, so it relies on readBytes returning one-byte
    // elements.
    std::memcpy(image.data(), bytes.data(), bytes.size());
    return image;
}

Promise<std::vector<std::uint8_t>> CImageUtils::asyncLoadFile(const std::filesystem::path& path) {
    Promise<std::vector<std::uint8_t>> promise;
    auto* window = ui::Window::current();
    if (!window) {
        // A missing window is reported through the promise, so callers handle it in the same place
        // as a failed read.
        promise.reject(std::make_exception_ptr(
            std::logic_error("No interface window to read " + path.string() + " on")));
        return promise;
    }
    // The read itself is synchronous and holds up the thread that runs the callback. A failure
    // rejects right here, while success waits for a second callback, so the promise stays pending
    // until the window has run both.
    window->addPostFrameCallback([promise, path, window]() mutable {
        try {
            auto bytes = readImage(path);
            window->addPostFrameCallback(
                [promise, bytes = std::move(bytes)]() mutable { promise.resolve(std::move(bytes)); });
        } catch (...) {
            promise.reject(std::current_exception());
        }
    });
    return promise;
}

std::vector<std::string> CImageUtils::badgeNames(const std::string& tier,
                                                 const std::vector<std::string>& tags, bool showFlag,
                                                 bool nationalDay) {
    std::vector<std::string> names;
    // At most one of these badges is given, and the official tag wins over any tier. An unknown
    // tier gives none.
    if (std::find(tags.begin(), tags.end(), OfficialTag) != tags.end()) {
        names.emplace_back("image/official-badge");
    } else if (tier == ProTier) {
        names.emplace_back("image/pro-badge");
    } else if (tier == PlusTier) {
        names.emplace_back("image/plus-badge");
    } else if (tier == PremiumTier) {
        names.emplace_back("image/prem-badge");
    }
    // Independent of the badge above, and added after it: an official account on the pro tier with
    // both flags true gets the official badge and then the flag.
    if (nationalDay && showFlag)
        names.emplace_back("image/china-flag-badge");
    return names;
}

ui::Widget CImageUtils::GenBadgeImage(const std::string& tier, const std::vector<std::string>& tags,
                                      bool showFlag, ui::EdgeInsets insets) {
    const auto names = badgeNames(tier, tags, showFlag);
    // Returning before the padding is built keeps the insets from taking up room when there is no
    // badge.
    if (names.empty())
        return {};
    std::vector<ui::Widget> children;
    for (const auto& name : names) {
        // The gap goes before every badge but the first, so two badges make three children and no
        // gap trails.
        if (!children.empty())
            children.emplace_back(ui::SizedBox{.width = BadgeSpacing});
        children.emplace_back(ui::Image{.asset = name, .width = BadgeSize, .height = BadgeSize});
    }
    return ui::Padding{
        .padding = insets,
        .child = ui::Row{.mainAxisSize = ui::MainAxisSize::Min, .children = std::move(children)}};
}

} // namespace pelmora::core
