#include <gtest/gtest.h>

#include "platform/engine/frame_loop.h"
#include "scene/ar_manager.h"
#include "scene_fixture.h"

namespace pelmora::scene::testing {
namespace {

using core::Ref;
using core::UserAsset;

class PresetTest : public SceneTest {
protected:
    void SetUp() override {
        loadCharacters();
        scene.loader->LoadDefault();
        settle();
    }
    std::vector<int> children(const std::string& slot) {
        std::vector<int> ids;
        if (const auto* found = root().assetSlots.get(slot); found && *found)
            for (const auto& [id, child] : (*found)->childAssets)
                ids.push_back(id);
        return ids;
    }
    std::vector<std::string> slots() {
        std::vector<std::string> keys;
        for (const auto& [key, slot] : root().assetSlots)
            keys.push_back(key);
        return keys;
    }
};

TEST_F(PresetTest, AHeadAfterACompleteCharacterBringsItsBodyAndBack) {
    pick(core::TabCharacter, kBunny);
    settle();
    EXPECT_EQ(children("body"), std::vector<int>{104});
    // The shark's empty accessory slots carry over, so the bunny's default hat does not come.
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "body", "character"}));
    pick(core::TabCharacter, kCat);
    // The body is dropped and its object released at once.
    EXPECT_FALSE(root().assetSlots.contains("body"));
    EXPECT_FALSE(scene.loader->gameObjects().contains("body"));
    settle();
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "character"}));
}

TEST_F(PresetTest, TheSameCategoryKeepsTheBodyAndOfferedAccessories) {
    pick(core::TabCharacter, kBunny);
    pick(core::TabBody, 106);
    pick(core::TabAccessory, 110);
    settle();
    pick(core::TabCharacter, kPanda);
    settle();
    EXPECT_EQ(root().id, kPanda);
    EXPECT_EQ(children("body"), std::vector<int>{106});
    EXPECT_EQ(children("accessory_face"), std::vector<int>{110});
    // The panda's own scene replaces the bunny's.
    EXPECT_EQ(children("scene"), std::vector<int>{100});
}

TEST_F(PresetTest, AccessoriesToggleInAnOpenSlotAndStayInAnExclusiveOne) {
    pick(core::TabAccessory, 110);
    pick(core::TabAccessory, 111);
    settle();
    EXPECT_EQ(children("accessory_face"), (std::vector<int>{110, 111}));
    EXPECT_TRUE(scene.loader->gameObjects().contains("accessory_face_110"));
    EXPECT_TRUE(scene.loader->gameObjects().contains("accessory_face_111"));
    pick(core::TabAccessory, 110);
    // Released at once, before the reload.
    EXPECT_EQ(children("accessory_face"), std::vector<int>{111});
    settle();
    EXPECT_FALSE(scene.loader->gameObjects().contains("accessory_face_110"));
    EXPECT_EQ(state().assetState.accessorySelectIndex, selected({111}));

    pick(core::TabAccessory, 108);
    pick(core::TabAccessory, 108);
    settle();
    EXPECT_EQ(children("accessory_hat"), std::vector<int>{108});
    EXPECT_TRUE(scene.loader->gameObjects().contains("accessory_hat"));
}

TEST_F(PresetTest, ItemsFromTheListsFindTheirSlotOnTheCurrentCharacter) {
    // The catalogue's list items carry no slot of their own.
    ASSERT_FALSE(asset(101)->slot);
    pick(core::TabScene, 101);
    pick(core::TabMaterial, 113);
    settle();
    EXPECT_EQ(children("scene"), std::vector<int>{101});
    EXPECT_EQ(children("material_tone"), std::vector<int>{113});
    EXPECT_EQ(state().assetState.sceneSelectIndex, selected({101}));
}

TEST_F(PresetTest, AFailedPickLeavesThePresetAsItWas) {
    const auto before = slots();
    // An item that the character offers in no slot, and a head whose body slot is missing.
    auto stray = std::make_shared<core::Asset>(*asset(104));
    stray->id = 999;
    core::CommonSelectAction action;
    action.selectTabType = core::TabBody;
    action.selectAsset = stray;
    core::StoreProvider::store().dispatch(core::Action(action));
    auto headless = std::make_shared<core::Asset>(*asset(kBunny));
    headless->slots->erase(headless->slots->begin() + 1);
    action.selectTabType = core::TabCharacter;
    action.selectAsset = headless;
    core::StoreProvider::store().dispatch(core::Action(action));
    settle();
    EXPECT_EQ(slots(), before);
    EXPECT_EQ(root().id, kShark);
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "character"}));
}

TEST_F(PresetTest, ACharacterThatDisablesTheLightTurnsItOff) {
    pick(core::TabCharacter, 119);
    EXPECT_FALSE(scene.light->activeSelf());
    pick(core::TabCharacter, kShark);
    EXPECT_TRUE(scene.light->activeSelf());
}

TEST_F(PresetTest, AnUnknownTabChangesNothing) {
    const auto before = core::toJsonString(root());
    scene.loader->UpdatePresets(6, asset(110));
    scene.loader->UpdatePresets(0, asset(110));
    EXPECT_EQ(core::toJsonString(root()), before);
}

} // namespace
} // namespace pelmora::scene::testing
