/*
 * Builds the nodes of a preset's avatar tree from catalogue assets. A node copies its asset's
 * description, settles the slot it sits in, then walks the asset's slots and builds the default
 * items below them by the same constructor. Nested records such as placements and categories are
 * shared with the catalogue, not copied. The walk also writes to the catalogue, because it links
 * the offered items to their slots, and a child relies on that link to find its own parent slot.
 */
#include "core/models/preset.h"

#include <fmt/core.h>

#include <stdexcept>

#include "platform/base/log.h"

namespace pelmora::core {
namespace {

// The scene object that holds the avatar's character, scene and body.
constexpr const char* ArContainer = "ARContainer";

// The result refers to the string inside the category, so it is valid only while that category
// lives and keeps its name.
const std::string& nameOf(const Ref<AssetCategory>& category, const char* what) {
    if (!category || !category->name)
        throw std::invalid_argument(fmt::format("the slot has no {} name", what));
    return *category->name;
}

bool isKind(const Ref<AssetCategory>& category, std::string_view kind) {
    return category && category->name && *category->name == kind;
}

// Maps of a preset node refuse a key they hold already.
template <class Key, class Value>
void addNew(OrderedMap<Key, Value>& map, const Key& key, Value value) {
    // Without this test the assignment below would silently replace the earlier item.
    if (map.contains(key))
        throw std::invalid_argument(fmt::format("an item with the same key has already been added: {}", key));
    map[key] = std::move(value);
}

} // namespace

// The name becomes the key in a node's assetSlots: type "accessory" with sub-type "hat" gives
// "accessory_hat", while type "body" gives just "body". The child list starts empty; the node
// constructor fills it.
UserAssetSlot::UserAssetSlot(const AssetSlot& slot)
    : id(slot.id),
      gameObject(slot.gameObject),
      exclusive(slot.exclusive),
      required(slot.required),
      sceneCommon(slot.sceneCommon) {
    const auto& kind = nameOf(slot.type, "type");
    name = kind;
    if (kind == "accessory" || kind == "material")
        name = kind + "_" + nameOf(slot.subType, "sub-type");
    slotType = kind == "material" ? "skinnedMesh" : "model";
    refreshMethod = "part";
}

void UserAsset::takeDescriptionOf(const Asset& asset) {
    id = asset.id;
    title = asset.title;
    name = asset.title;
    addressable = asset.addressable;
    usable = asset.usable;
    portrait = asset.portrait;
    landscape = asset.landscape;
    animations = asset.animations;
    category = asset.category;
    disableSystemLight = asset.disableSystemLight;
}

UserAsset::UserAsset(const Asset& asset, bool isMainRoot)
    : id(asset.id),
      title(asset.title),
      name(asset.title),
      isMainRoot(isMainRoot),
      addressable(asset.addressable),
      usable(asset.usable),
      disableSystemLight(asset.disableSystemLight),
      environmentLighting(asset.environmentLighting),
      category(asset.category),
      portrait(asset.portrait),
      landscape(asset.landscape),
      animations(asset.animations) {
    // Each node catches its own failures, so a child that breaks off does not stop its parent's
    // walk. Slots added before the failure stay, and the one being built is not added.
    try {
        if (isMainRoot) {
            parentSlot = std::make_shared<UserAssetSlot>();
            parentSlot->id = -1;
            parentSlot->name = "character";
            parentSlot->gameObject = ArContainer;
            parentSlot->slotType = "model";
            parentSlot->refreshMethod = "all";
            parentSlot->exclusive = true;
            parentSlot->required = true;
            parentSlot->sceneCommon = false;
        } else if (const auto offering = asset.slot.get()) {
            // A separate copy of the offering slot, without children. It is not the object in the
            // parent node's assetSlots, so a change to one does not show in the other, and no
            // ownership cycle arises.
            parentSlot = std::make_shared<UserAssetSlot>(*offering);
            if (isKind(offering->type, "scene") || isKind(offering->type, "body"))
                parentSlot->gameObject = ArContainer;
        }

        if (!asset.slots)
            return;
        for (const auto& catalogueSlot : *asset.slots) {
            // A slot without a type is skipped, but a type without a name throws in the
            // constructor below and ends the walk.
            if (!catalogueSlot || !catalogueSlot->type)
                continue;
            auto slot = std::make_shared<UserAssetSlot>(*catalogueSlot);
            const auto& kind = nameOf(catalogueSlot->type, "type");
            if (kind == "scene" || kind == "body") {
                slot->gameObject = ArContainer;
                slot->slotType = "model";
                slot->refreshMethod = "part";
                // The slot itself sits in the container, while the node takes the catalogue's
                // object, which a scene slot then overrides. With several such slots the last one
                // decides: scene, then body "B" leaves the node at "B"; the other order leaves it
                // at "ARContainer".
                gameObject = catalogueSlot->gameObject;
                if (kind == "scene") {
                    gameObject = ArContainer;
                } else {
                    if (!parentSlot)
                        throw std::logic_error("a body slot on a node that sits in no slot");
                    parentSlot->gameObject = gameObject;
                }
            }
            if (kind == "accessory")
                hasAccessorySlot = true;
            if (kind == "material") {
                hasMaterialSlot = true;
                slot->slotType = "skinnedMesh";
            } else {
                slot->slotType = "model";
            }

            if (catalogueSlot->loadableAssets) {
                for (const auto& offered : *catalogueSlot->loadableAssets) {
                    if (!offered)
                        continue;
                    // Must come before the child is built, since its constructor reads this link
                    // for its parent slot. Items that are not defaults are linked too.
                    offered->slot.link(catalogueSlot);
                    if (!offered->isDefault)
                        continue;
                    addNew(slot->childAssets, offered->id, std::make_shared<UserAsset>(*offered, false));
                    // An exclusive slot gets one default child at most: of items 5, 8 and 9 with 8
                    // and 9 as defaults, only 8 is added.
                    if (slot->exclusive)
                        break;
                }
            }
            // Copied first, because the slot is moved away in the same call that needs its name.
            const auto key = *slot->name;
            addNew(assetSlots, key, std::move(slot));
        }
    } catch (const std::exception& error) {
        log::debugMessage(error.what());
    }
}

} // namespace pelmora::core
