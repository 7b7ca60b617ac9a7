/*
 * Builds small catalogues in memory and checks the UserAsset trees that the constructor makes from
 * them. The constructor takes an asset and a flag for the main root, walks the asset's slots in
 * order, turns them into UserAssetSlot entries and creates child nodes for default items. Along
 * the way it writes into the catalogue, linking offered items to their slots, so the tests look at
 * both the new tree and the input. A failure inside the walk does not reach the caller; it shows
 * only in the debug log, which DebugLog captures.
 */
#include "core/models/preset.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"

namespace pelmora::core {
namespace {

Ref<AssetCategory> category(std::string name) {
    auto result = std::make_shared<AssetCategory>();
    result->name = std::move(name);
    return result;
}

Ref<Asset> item(int id, bool isDefault, std::string title = "item") {
    auto asset = std::make_shared<Asset>();
    asset->id = id;
    asset->title = std::move(title);
    asset->isDefault = isDefault;
    return asset;
}

// Without a subKind the subType stays null, which suits "scene" and "body" but makes a slot of
// kind "accessory" or "material" fail on conversion. The tests use that to provoke failures.
Ref<AssetSlot> slot(int id, std::string kind, std::optional<std::string> subKind, bool exclusive,
                    std::vector<Ref<Asset>> offered, std::string gameObject = "holder") {
    auto result = std::make_shared<AssetSlot>();
    result->id = id;
    result->type = category(std::move(kind));
    if (subKind)
        result->subType = category(*subKind);
    result->exclusive = exclusive;
    result->gameObject = std::move(gameObject);
    result->loadableAssets = std::move(offered);
    return result;
}

// Turns debug logging on for one test and off again at its end. The capture is a member, so it is
// constructed before the constructor body enables logging and destroyed after the destructor body
// disables it.
struct DebugLog {
    DebugLog() { log::setDebugEnabled(true); }
    ~DebugLog() { log::setDebugEnabled(false); }
    log::Capture capture;
};

TEST(UserAsset, BuildsTheCharacterWithItsSlotsAndDefaultChildren) {
    Asset character;
    character.id = 1;
    character.title = "鲨鱼";
    character.name = "shark";
    character.usable = true;
    character.portrait = std::make_shared<AssetSetting>();
    // Two of the three items are defaults and the slot is not exclusive, so both 30 and 32 must
    // become children and 31 must not. The pointer is kept to inspect the catalogue afterwards.
    auto accessory = slot(12, "accessory", "hat", false, {item(30, true), item(31, false), item(32, true)});
    // The order matters: the scene slot comes before the body slot, and the later of the two
    // decides the node's gameObject.
    character.slots = std::vector{
        slot(10, "scene", {}, true, {item(20, true)}, "SceneHolder"),
        slot(11, "body", {}, true, {item(21, false), item(22, true)}, "BodyHolder"),
        accessory,
        slot(13, "material", "lip", true, {item(40, false)}),
    };

    const UserAsset node(character, true);

    // The name is filled from the title and not from the asset's own name, which is "shark" here.
    EXPECT_EQ(node.name, "鲨鱼");
    EXPECT_TRUE(node.usable);
    EXPECT_EQ(node.portrait, character.portrait); // shared, not copied
    ASSERT_TRUE(node.parentSlot);
    // A main root has no catalogue slot above it, so its parent is made up, with an id of -1.
    EXPECT_EQ(node.parentSlot->id, -1);
    EXPECT_EQ(node.parentSlot->name, "character");
    EXPECT_EQ(node.parentSlot->refreshMethod, "all");
    EXPECT_EQ(node.parentSlot->gameObject, "BodyHolder"); // the body slot's scene object
    EXPECT_EQ(node.gameObject, "BodyHolder");             // the body slot came after the scene slot
    EXPECT_TRUE(node.hasAccessorySlot);
    EXPECT_TRUE(node.hasMaterialSlot);

    std::vector<std::string> keys;
    for (const auto& [key, each] : node.assetSlots)
        keys.push_back(key);
    // Entries keep the order of the walk; sorted keys would put "accessory_hat" first. A key is
    // the kind alone for scene and body, and kind_subKind for accessory and material.
    EXPECT_EQ(keys, (std::vector<std::string>{"scene", "body", "accessory_hat", "material_lip"}));

    const auto& scene = *node.assetSlots.get("scene");
    // In the tree both the scene and the body slot are given the container, so "BodyHolder"
    // survives only on the node and its made-up parent slot.
    EXPECT_EQ(scene->gameObject, "ARContainer");
    ASSERT_TRUE(scene->childAssets.contains(20));
    EXPECT_EQ((*node.assetSlots.get("body"))->gameObject, "ARContainer");
    EXPECT_TRUE((*node.assetSlots.get("body"))->childAssets.contains(22));

    const auto& hats = *node.assetSlots.get("accessory_hat");
    EXPECT_EQ(hats->slotType, "model");
    EXPECT_EQ(hats->refreshMethod, "part");
    ASSERT_EQ(hats->childAssets.size(), 2u);
    EXPECT_TRUE(hats->childAssets.contains(30));
    EXPECT_TRUE(hats->childAssets.contains(32));
    // A child's parent slot is converted from the catalogue slot that offers it.
    const auto& hat = *hats->childAssets.get(30);
    EXPECT_FALSE(hat->isMainRoot);
    ASSERT_TRUE(hat->parentSlot);
    EXPECT_EQ(hat->parentSlot->name, "accessory_hat");
    EXPECT_EQ(hat->parentSlot->gameObject, "holder");

    const auto& lips = *node.assetSlots.get("material_lip");
    EXPECT_EQ(lips->slotType, "skinnedMesh");
    // A slot whose items include no default is still entered, with no children.
    EXPECT_TRUE(lips->childAssets.empty());

    // The walk linked every offered item back to its slot.
    EXPECT_EQ((*accessory->loadableAssets)[1]->slot.get(), accessory);
}

TEST(UserAsset, AnExclusiveSlotTakesItsFirstDefaultAndStopsWalking) {
    Asset character;
    // Held separately so that its slot link can be read after the construction.
    auto later = item(3, true);
    character.slots = std::vector{slot(1, "body", {}, true, {item(2, true), later})};
    const UserAsset node(character, true);
    const auto& body = *node.assetSlots.get("body");
    ASSERT_EQ(body->childAssets.size(), 1u);
    EXPECT_TRUE(body->childAssets.contains(2));
    // A missing link shows that the walk stopped at item 2, rather than visiting item 3 and merely
    // not adding it.
    EXPECT_FALSE(later->slot); // not visited
}

TEST(UserAsset, ASceneItemSitsInTheContainer) {
    Asset scene;
    scene.id = 5;
    // Nothing else in this test holds the new slot, so the asset's link has to own it for the
    // constructor to find it.
    scene.slot.own(slot(9, "scene", {}, true, {}, "SceneHolder"));
    const UserAsset node(scene, false);
    ASSERT_TRUE(node.parentSlot);
    EXPECT_EQ(node.parentSlot->id, 9);
    EXPECT_EQ(node.parentSlot->gameObject, "ARContainer");

    Asset loose;
    // Outside the main root, an asset without a slot gets no parent at all, and no made-up one.
    EXPECT_FALSE(UserAsset(loose, false).parentSlot);
}

TEST(UserAsset, AFailedSlotEndsTheWalkAndIsLogged) {
    DebugLog debug;
    Asset character;
    auto untyped = slot(2, "scene", {}, true, {});
    // A slot without a type is passed over, while a slot that fails to convert or to be entered
    // ends the walk.
    untyped->type.reset();
    character.slots = std::vector{
        untyped, // skipped without a failure
        slot(1, "accessory", "hat", false, {}),
        slot(3, "accessory", "hat", false, {}),
        slot(4, "scene", {}, true, {}),
    };
    const UserAsset node(character, true);
    // The second accessory slot repeats the key "accessory_hat", and that is the failure. Had the
    // untyped slot ended the walk the size would be 0, and had the repeat been ignored the scene
    // slot would make it 2.
    EXPECT_EQ(node.assetSlots.size(), 1u);
    EXPECT_TRUE(node.assetSlots.contains("accessory_hat"));
    EXPECT_TRUE(debug.capture.contains("accessory_hat"));
}

TEST(UserAsset, AChildThatFailsDoesNotStopItsParent) {
    DebugLog debug;
    auto shoes = item(7, true);
    shoes->slots = std::vector{slot(1, "accessory", {}, false, {})}; // no sub-type: fails
    Asset character;
    character.slots =
        std::vector{slot(1, "accessory", "feet", false, {shoes}), slot(2, "scene", {}, true, {})};
    const UserAsset node(character, true);
    // The failure stays inside the construction of the child node. The shoes are kept as a child,
    // without the broken slot, and the parent goes on to its scene slot.
    EXPECT_EQ(node.assetSlots.size(), 2u);
    EXPECT_TRUE((*node.assetSlots.get("accessory_feet"))->childAssets.contains(7));
    EXPECT_TRUE(debug.capture.contains("sub-type"));
}

TEST(UserAssetSlot, NeedsItsKindAndSubKind) {
    AssetSlot missing;
    // Used directly, the slot conversion throws. The UserAsset walk is what turns that exception
    // into a log line.
    EXPECT_THROW(UserAssetSlot{missing}, std::invalid_argument);
    EXPECT_THROW(UserAssetSlot{*slot(1, "material", {}, true, {})}, std::invalid_argument);
    EXPECT_EQ(UserAssetSlot{*slot(1, "material", "eye", true, {})}.name, "material_eye");
}

} // namespace
} // namespace pelmora::core
