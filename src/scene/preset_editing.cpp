// How a picked catalogue item changes the preset on the avatar (ARManager::UpdatePresets).
#include <fmt/core.h>

#include <stdexcept>

#include "core/store/store_provider.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"

namespace pelmora::scene {

using core::Ref;
using core::UserAsset;

namespace {

// A null category and one without a name both give an empty string, which matches neither
// "accessory" nor "material" as a prefix.
std::string nameOf(const Ref<core::AssetCategory>& category) {
    return category ? category->name.value_or("") : std::string();
}

// Whether the new character's slots of a kind replace the root's, or the user's choices carry over.
bool needsReset(const UserAsset& root, const UserAsset& tree, const core::Asset& picked,
                const std::string& kind, bool rootHasKind) {
    // A root without slots of this kind has no choices to carry over.
    if (!rootHasKind)
        return true;
    // A filled slot that the new character lacks would have nothing to attach to, so one such key
    // resets the whole kind. Empty slots don't count.
    for (const auto& [key, slot] : root.assetSlots)
        if (key.starts_with(kind) && slot && !slot->childAssets.empty() && !tree.assetSlots.contains(key))
            return true;
    for (const auto& offered : picked.slots.value_or(std::vector<Ref<core::AssetSlot>>{})) {
        if (!offered || !nameOf(offered->type).starts_with(kind) || !offered->subType)
            continue;
        // Slot keys join type and subtype with an underscore, as in pickItem(): type "accessory"
        // and subtype "hat" give "accessory_hat".
        const auto* held = root.assetSlots.get(nameOf(offered->type) + "_" + nameOf(offered->subType));
        if (!held || !*held)
            continue;
        // Each chosen item has to be among those the new character can load in that slot. If the
        // slot holds items 5 and 7 but only 5 is offered, the whole kind is reset. A missing list
        // counts as empty.
        for (const auto& [id, child] : (*held)->childAssets) {
            bool found = false;
            for (const auto& loadable : offered->loadableAssets.value_or(std::vector<Ref<core::Asset>>{}))
                found = found || (loadable && loadable->id == id);
            if (!found)
                return true;
        }
    }
    return false;
}

// Replaces the root's slots of one kind with the tree's and leaves the other kinds alone. The
// user's choices in the replaced slots are dropped.
void takeSlotsOfKind(UserAsset& root, const UserAsset& tree, const std::string& kind) {
    OrderedMap<std::string, Ref<core::UserAssetSlot>> kept;
    for (const auto& [key, slot] : root.assetSlots)
        if (!key.starts_with(kind))
            kept[key] = slot;
    for (const auto& [key, slot] : tree.assetSlots)
        if (key.starts_with(kind))
            kept[key] = slot;
    root.assetSlots = std::move(kept);
}

// Choices that carry over to the new character go onto its own objects: a skin or a socket is
// named after the character that has it.
void renameReceivers(UserAsset& root, const UserAsset& tree, const std::string& kind) {
    // Only slots present on both sides are changed. The children's parent slots are updated along
    // with the slot itself, so that both name the same object. No slot is added here; pickItem()
    // creates a missing one when an item is first picked for it.
    for (auto& [key, slot] : root.assetSlots) {
        const auto* offered = tree.assetSlots.get(key);
        if (!key.starts_with(kind) || !slot || !offered || !*offered)
            continue;
        slot->gameObject = (*offered)->gameObject;
        for (auto& [id, child] : slot->childAssets)
            if (child && child->parentSlot)
                child->parentSlot->gameObject = (*offered)->gameObject;
    }
}

// Does nothing while there is no global manager.
void turnLight(bool on) {
    if (auto global = GlobalManager::Instance()) {
        if (on)
            global->TurnOnLight();
        else
            global->TurnOffLight();
    }
}

} // namespace

// Sends a pick to the handler for its tab and ignores other tabs. The handlers report an unusable
// item by throwing; the exception ends here as a log entry and does not reach the caller.
void ARManager::UpdatePresets(int selectTabType, const Ref<core::Asset>& asset) {
    try {
        if (!asset)
            throw std::invalid_argument("no item was picked");
        switch (selectTabType) {
        case core::TabCharacter:
            pickCharacter(*asset);
            break;
        case core::TabScene:
        case core::TabBody:
            pickSceneOrBody(selectTabType, asset);
            break;
        case core::TabAccessory:
        case core::TabMaterial:
            pickItem(asset);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        log::error(fmt::format("The pick did not change the preset: {}", error.what()));
    }
}

// Swaps the character under the user's choices. The root object stays the same and is edited in
// place, so slots that still fit keep their items.
void ARManager::pickCharacter(const core::Asset& asset) {
    UserAsset& root = rootAsset();
    const std::string oldCategory = nameOf(root.category);
    // The new tree is built first, so that a failure leaves the preset as it was.
    const auto tree = std::make_shared<UserAsset>(asset, true);
    const std::string newCategory = nameOf(asset.category);
    Ref<core::UserAssetSlot> newBody;
    // Leaving a "role" for another category requires a body from the new tree. This is checked
    // before the first change to the root, because a throw further down would leave the preset
    // half edited.
    if (newCategory != oldCategory && oldCategory == "role") {
        const auto* body = tree->assetSlots.get("body");
        if (!body || !*body)
            throw std::invalid_argument(fmt::format("the head {} offers no body", asset.id));
        newBody = *body;
    }

    root.takeDescriptionOf(asset);
    root.environmentLighting = asset.environmentLighting;
    turnLight(!root.disableSystemLight);
    root.gameObject = tree->gameObject;
    root.parentSlot = tree->parentSlot;

    // Going from "role" to another category puts in the new body. Any other change of category
    // removes the body slot and releases it. Within the same category the body stays as it was.
    if (newCategory != oldCategory) {
        if (newBody) {
            root.assetSlots["body"] = newBody;
        } else {
            root.assetSlots.erase("body");
            release("body");
        }
    }
    // The current scene stays unless the new character brings its own.
    if (const auto* scene = tree->assetSlots.get("scene"); scene && *scene)
        root.assetSlots["scene"] = *scene;

    for (const auto& [kind, flag] : {std::pair{std::string("accessory"), &UserAsset::hasAccessorySlot},
                                     std::pair{std::string("material"), &UserAsset::hasMaterialSlot}}) {
        // needsReset() has to see the root's old flag, so it runs before the next line overwrites
        // it. Otherwise a root without slots of this kind could pass for one that has them.
        const bool reset = needsReset(root, *tree, asset, kind, root.*flag);
        root.*flag = (*tree).*flag;
        if (reset)
            takeSlotsOfKind(root, *tree, kind);
        else
            renameReceivers(root, *tree, kind);
    }
}

// Builds a new slot holding the picked item and puts it in place of the old one, so a preset has
// one scene and one body slot. Picking the same item again does not remove it, unlike in
// pickItem().
void ARManager::pickSceneOrBody(int selectTabType, const Ref<core::Asset>& picked) {
    const auto asset = withSlot(picked);
    UserAsset& root = rootAsset();
    auto slot = std::make_shared<core::UserAssetSlot>(*asset->slot.get());
    slot->childAssets[asset->id] = std::make_shared<UserAsset>(*asset, false);
    root.assetSlots[selectTabType == core::TabScene ? "scene" : "body"] = slot;
}

void ARManager::pickItem(const Ref<core::Asset>& picked) {
    const auto asset = withSlot(picked);
    const auto catalogueSlot = asset->slot.get();
    if (!catalogueSlot->type || !catalogueSlot->subType)
        throw std::invalid_argument(fmt::format("the slot of item {} has no kind", asset->id));
    const std::string key = nameOf(catalogueSlot->type) + "_" + nameOf(catalogueSlot->subType);
    log::debugError(key);
    UserAsset& root = rootAsset();
    // An existing slot is kept, because it holds the items chosen earlier.
    if (!root.assetSlots.contains(key))
        root.assetSlots[key] = std::make_shared<core::UserAssetSlot>(*catalogueSlot);
    auto& slot = root.assetSlots[key];
    const std::string slotName = slot->name.value_or("");
    // Clearing comes before the check below, so an exclusive slot always ends up with just the
    // picked item, even when it already held that one.
    if (slot->exclusive) {
        release(slotName);
        slot->childAssets.clear();
    }
    // In a slot that is not exclusive, a pick works as a switch. With items 5 and 7 held, picking
    // 7 leaves 5, and picking 9 gives 5, 7 and 9.
    if (slot->childAssets.contains(asset->id)) {
        slot->childAssets.erase(asset->id);
        release(fmt::format("{}_{}", slotName, asset->id));
    } else {
        slot->childAssets[asset->id] = std::make_shared<UserAsset>(*asset, false);
    }
}

// Items of the catalogue's lists come without the slot that offers them; the current character's
// catalogue entry says which of its slots that is.
Ref<core::Asset> ARManager::withSlot(const Ref<core::Asset>& asset) const {
    if (asset->slot)
        return asset;
    const int character = rootAsset().id;
    // Searches the roles for the entry with the root's id and takes the first of its slots that
    // can load the item.
    for (const auto& item : core::StoreProvider::store().state().assetState.roles) {
        if (!item || !item->asset || item->asset->id != character)
            continue;
        for (const auto& offered : item->asset->slots.value_or(std::vector<Ref<core::AssetSlot>>{})) {
            if (!offered)
                continue;
            for (const auto& loadable : offered->loadableAssets.value_or(std::vector<Ref<core::Asset>>{}))
                if (loadable && loadable->id == asset->id) {
                    // The slot is set on a copy, so the asset passed in stays unchanged.
                    auto copy = std::make_shared<core::Asset>(*asset);
                    copy->slot.own(offered);
                    return copy;
                }
        }
    }
    // The callers ask for the slot before they touch the root, so this failure leaves the preset
    // as it was.
    throw std::invalid_argument(fmt::format(
        "item {} came without a slot, and the character {} offers none for it", asset->id, character));
}

} // namespace pelmora::scene
