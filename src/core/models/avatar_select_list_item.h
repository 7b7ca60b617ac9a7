#pragma once

#include <cstdint>

#include "core/models/catalogue.h"

namespace pelmora::core {

// The colours of a selectable item, as 32-bit ARGB values (the form they take in JSON too).
inline constexpr std::uint32_t AvatarActiveColor = 0x99FF0000;
inline constexpr std::uint32_t AvatarInActiveColor = 0x00000000;

// One selectable catalogue item of an avatar selection list. The asset state's lists hold these,
// and each tab's list is cached as the JSON list of its items.
struct AvatarSelectListItem {
    int size = 24;
    int id = 0;
    Text title;  // the asset's title, or its name when the title is missing
    Text imgUrl; // the address of the asset's first preview
    Ref<Asset> asset;
    bool selected = false;
    std::uint32_t activeColor = AvatarActiveColor;
    std::uint32_t inActiveColor = AvatarInActiveColor;

    AvatarSelectListItem() = default;
    // Fails with std::invalid_argument for a missing asset or one without a preview picture.
    explicit AvatarSelectListItem(Ref<Asset> asset, std::optional<std::uint32_t> activeColor = {},
                                  std::optional<std::uint32_t> inActiveColor = {}, int size = 24);

    static constexpr auto fields() {
        return std::tuple{field("size", &AvatarSelectListItem::size),
                          field("id", &AvatarSelectListItem::id),
                          field("title", &AvatarSelectListItem::title),
                          field("imgUrl", &AvatarSelectListItem::imgUrl),
                          field("asset", &AvatarSelectListItem::asset),
                          field("selected", &AvatarSelectListItem::selected),
                          field("activeColor", &AvatarSelectListItem::activeColor),
                          field("inActiveColor", &AvatarSelectListItem::inActiveColor)};
    }
};

} // namespace pelmora::core
