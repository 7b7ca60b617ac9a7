// The user's saved outfit: a preset whose root node is the character, with slots that hold the
// chosen items by id.
//
// The scene loader edits the tree of the preset on the avatar in place; the constructions below
// build a node from a catalogue asset, with its slots and their default children.
#pragma once

#include "core/models/audio_effect.h"
#include "core/models/catalogue.h"

namespace pelmora::core {

struct UserAsset;

// One slot of a preset node.
struct UserAssetSlot : BaseModel {
    int id = 0; // the catalogue slot's id; -1 for the root's "character" slot
    Text name;  // the slot key: the kind, and for accessories and materials "_" and the sub-kind
    Text gameObject;
    Text slotType;      // "model", or "skinnedMesh" for material slots
    Text refreshMethod; // "all" for the root's slot, else "part"
    bool exclusive = false;
    bool required = false;
    bool sceneCommon = false;
    OrderedMap<int, Ref<UserAsset>> childAssets; // by asset id

    UserAssetSlot() = default;
    // Fails with std::invalid_argument when the slot's type, or for accessory and material slots
    // its sub-type, has no name.
    explicit UserAssetSlot(const AssetSlot& slot);

    static constexpr auto fields() {
        return std::tuple{field("id", &UserAssetSlot::id),
                          field("name", &UserAssetSlot::name),
                          field("gameObject", &UserAssetSlot::gameObject),
                          field("slotType", &UserAssetSlot::slotType),
                          field("refreshMethod", &UserAssetSlot::refreshMethod),
                          field("exclusive", &UserAssetSlot::exclusive),
                          field("required", &UserAssetSlot::required),
                          field("sceneCommon", &UserAssetSlot::sceneCommon),
                          field("childAssets", &UserAssetSlot::childAssets)};
    }
};

// One node of a preset's avatar tree.
struct UserAsset : BaseModel {
    int id = 0; // the catalogue asset's id
    Text title;
    Text name; // the asset's title, not its name
    bool isMainRoot = false;
    Text gameObject;
    Text addressable;
    OrderedMap<std::string, Ref<UserAssetSlot>> assetSlots; // by slot key
    Ref<UserAssetSlot> parentSlot;
    bool usable = false;
    bool hasAccessorySlot = false;
    bool hasMaterialSlot = false;
    bool disableSystemLight = false;
    Ref<EnvironmentLighting> environmentLighting;
    Ref<AssetCategory> category;
    Ref<AssetCategory> subCategory;
    Ref<AssetSetting> portrait;
    Ref<AssetSetting> landscape;
    Ref<AssetAnimations> animations;
    List<Ref<AssetPreview>> preview;
    Text createdAt;

    UserAsset() = default;
    // A node built from a catalogue asset, sharing its nested records. Walks the asset's slots,
    // links each offered item's `slot` to the slot that offers it and adds the default items as
    // children, built the same way. A failure in the walk (a slot key or child id given twice) is
    // written to the debug log and ends the walk of this node, which keeps what it had built.
    UserAsset(const Asset& asset, bool isMainRoot);

    // Takes from the catalogue asset what describes it (id, title and name, address, usability,
    // placements, animations, category and the light switch), keeping this node's slots, its place
    // in the tree and its ambient lighting.
    void takeDescriptionOf(const Asset& asset);

    static constexpr auto fields() {
        return std::tuple{field("id", &UserAsset::id),
                          field("title", &UserAsset::title),
                          field("name", &UserAsset::name),
                          field("isMainRoot", &UserAsset::isMainRoot),
                          field("gameObject", &UserAsset::gameObject),
                          field("addressable", &UserAsset::addressable),
                          field("assetSlots", &UserAsset::assetSlots),
                          field("parentSlot", &UserAsset::parentSlot),
                          field("usable", &UserAsset::usable),
                          field("hasAccessorySlot", &UserAsset::hasAccessorySlot),
                          field("hasMaterialSlot", &UserAsset::hasMaterialSlot),
                          field("disableSystemLight", &UserAsset::disableSystemLight),
                          field("environmentLighting", &UserAsset::environmentLighting),
                          field("category", &UserAsset::category),
                          field("subCategory", &UserAsset::subCategory),
                          omittedWhenEmpty("portrait", &UserAsset::portrait),
                          omittedWhenEmpty("landscape", &UserAsset::landscape),
                          omittedWhenEmpty("animations", &UserAsset::animations),
                          field("preview", &UserAsset::preview),
                          field("createdAt", &UserAsset::createdAt)};
    }
};

struct UserPreset : BaseModel {
    Text name;
    Ref<UserAsset> rootAsset; // the character
    Ref<AudioEffect> audioEffect;

    static constexpr auto fields() {
        return std::tuple{field("name", &UserPreset::name), field("rootAsset", &UserPreset::rootAsset),
                          field("audioEffect", &UserPreset::audioEffect)};
    }
};

// A preset with its id on the server.
struct UserPresetWrapper : BaseModel {
    int id = 0;
    Ref<UserPreset> presets;

    static constexpr auto fields() {
        return std::tuple{field("id", &UserPresetWrapper::id), field("presets", &UserPresetWrapper::presets)};
    }
};

} // namespace pelmora::core
