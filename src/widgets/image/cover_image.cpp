#include "widgets/image/cover_image.h"

#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/image.h"

namespace pelmora::widgets {

ui::Widget CoverImage::build(ui::BuildContext&) const {
    const auto corners = ui::BorderRadius::circular(borderRadius);
    return ui::ClipRRect{
        .borderRadius = corners,
        .child = ui::Container{.decoration = ui::BoxDecoration{.color = coverColor, .borderRadius = corners},
                               .width = size,
                               .height = size,
                               .child = ui::Image{.asset = coverImage, .width = size, .height = size}}};
}

} // namespace pelmora::widgets
