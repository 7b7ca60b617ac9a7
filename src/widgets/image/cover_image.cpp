/*
 * Builds rounded boxes around a picture from a resource or the network, and lays the first few
 * network covers over one another in a row, each made from the single network box with its default
 * radius and colour.
 */
#include "widgets/image/cover_image.h"

#include <algorithm>

#include "core/util/c_image_utils.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/image.h"
#include "platform/ui/stack.h"
#include "widgets/image/cached_network_image.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

// The radius goes to the clip as well as the decoration, since the decoration alone would round
// the colour and leave the picture's corners square.
ui::Widget CoverImage::build(ui::BuildContext&) const {
    const auto corners = ui::BorderRadius::circular(borderRadius);
    return ui::ClipRRect{
        .borderRadius = corners,
        .child = ui::Container{.decoration = ui::BoxDecoration{.color = coverColor, .borderRadius = corners},
                               .width = size,
                               .height = size,
                               .child = ui::Image{.asset = coverImage, .width = size, .height = size}}};
}

ui::Widget PlaceholderImage::build(ui::BuildContext&) const {
    const auto corners = ui::BorderRadius::circular(borderRadius);
    CachedNetworkImage picture{.src = imageUrl, .width = width, .height = height, .fit = ui::BoxFit::Cover};
    return ui::ClipRRect{
        .borderRadius = corners,
        .child = ui::Container{
            .decoration = ui::BoxDecoration{.color = placeholderColor.value_or(theme::CColors::LoadingGrey),
                                            .borderRadius = corners},
            .width = width,
            .height = height,
            .child = useCachedNetworkImage ? ui::Widget(std::move(picture))
                                           : CachedNetworkImage::cachedNetworkImage(std::move(picture))}};
}

ui::Widget CoverImages::build(ui::BuildContext&) const {
    const std::size_t count = std::min(images.size(), kMaximumCovers);
    std::vector<ui::Widget> covers;
    // Later covers come later in the stack and so are painted over the earlier ones.
    for (std::size_t i = 0; i < count; ++i) {
        covers.push_back(ui::Positioned{
            .left = double(i) * gaps,
            .top = 0,
            .child = PlaceholderImage{.imageUrl = core::CImageUtils::SizeToScreenImageUrl(images[i]),
                                      .width = size,
                                      .height = size}});
    }
    // Three covers of 48 with gaps of 16 start at 0, 16 and 32 and need 48 + 2 * 16 = 80. No
    // images must be handled apart, as count is unsigned and count - 1 would wrap to a huge
    // number.
    const double width = count == 0 ? 0 : size + double(count - 1) * gaps;
    return ui::SizedBox{.width = width, .height = size, .child = ui::Stack{.children = std::move(covers)}};
}

} // namespace pelmora::widgets
