/*
 * Builds a list item from a catalogue asset, rejecting one that could not be shown before copying
 * out what the list displays.
 */
#include "core/models/avatar_select_list_item.h"

#include <stdexcept>

namespace pelmora::core {

AvatarSelectListItem::AvatarSelectListItem(Ref<Asset> asset_, std::optional<std::uint32_t> activeColor_,
                                           std::optional<std::uint32_t> inActiveColor_, int size_)
    : size(size_),
      activeColor(activeColor_.value_or(AvatarActiveColor)),
      inActiveColor(inActiveColor_.value_or(AvatarInActiveColor)) {
    if (!asset_)
        throw std::invalid_argument("a list item needs an asset");
    // The order matters: the list must exist and have an entry before its first element is looked
    // at.
    if (!asset_->preview || asset_->preview->empty() || !asset_->preview->front())
        throw std::invalid_argument("the asset " + std::to_string(asset_->id) + " has no preview picture");
    id = asset_->id;
    title = asset_->title ? asset_->title : asset_->name;
    imgUrl = asset_->preview->front()->url;
    // Moved last, because the lines above still read through asset_.
    asset = std::move(asset_);
}

} // namespace pelmora::core
