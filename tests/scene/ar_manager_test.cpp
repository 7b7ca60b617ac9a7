#include <gtest/gtest.h>

#include "core/storage/preference_records.h"
#include "facetrack/quorvel_retargeter.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "scene/ar_manager.h"
#include "scene_fixture.h"

namespace pelmora::scene::testing {
namespace {

using core::Ref;
using core::UserAsset;

class LoaderTest : public SceneTest {
protected:
    // A preset of the character with its default outfit, made the one on the avatar.
    UserAsset& usePreset(int character) {
        auto wrapper = std::make_shared<core::UserPresetWrapper>();
        wrapper->presets = std::make_shared<core::UserPreset>();
        wrapper->presets->rootAsset = std::make_shared<UserAsset>(*asset(character), true);
        state().userPresetState.lastPreset = wrapper;
        return root();
    }
    Ref<UserAsset> child(int id, const Ref<core::UserAssetSlot>& slot) {
        auto node = std::make_shared<UserAsset>(*asset(id), false);
        // A copy, as the preset construction makes one: the slot holds the node.
        node->parentSlot = std::make_shared<core::UserAssetSlot>(*slot);
        node->parentSlot->childAssets.clear();
        return node;
    }
    engine::GameObject& loaded(const std::string& key) {
        const auto* object = scene.loader->gameObjects().get(key);
        EXPECT_TRUE(object && *object) << key;
        return **object;
    }
    // Points the first child of a slot at another address.
    void readdress(UserAsset& preset, const std::string& slot, const std::string& address) {
        preset.assetSlots[slot]->childAssets.begin()->second->addressable = address;
    }
    void expectAllDialogsClosedAndTracking() {
        EXPECT_GT(dialogs->shown, 0);
        EXPECT_EQ(dialogs->open(), 0);
        EXPECT_TRUE(scene.controller->running());
        EXPECT_EQ(scene.loader->pendingLoads(), 0u);
    }
};

TEST_F(LoaderTest, WithNoStoredPresetAndNoCharactersNothingLoads) {
    scene.loader->LoadDefault();
    settle();
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_TRUE(loadedKeys().empty());
    EXPECT_EQ(state().userPresetState.lastPreset->presets->rootAsset, nullptr);
}

TEST_F(LoaderTest, TheFirstCharacterIsDressedPlacedAndLitAndTheCameraPointed) {
    loadCharacters();
    scene.loader->LoadDefault();
    settle();

    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "character"}));
    EXPECT_EQ(root().id, kShark);
    expectAllDialogsClosedAndTracking();
    EXPECT_EQ(dialogs->messages.front(), "Loading...");
    EXPECT_EQ(state().assetState.roleSelectIndex, selected({kShark}));
    EXPECT_EQ(state().assetState.sceneSelectIndex, selected({kOcean}));
    EXPECT_EQ(state().userPresetState.lastPreset->presets->audioEffect->name, "原声");

    auto& character = loaded("character");
    EXPECT_EQ(character.transform().parent(), &scene.container->transform());
    const auto& portrait = *asset(kShark)->portrait;
    const auto at = character.transform().position();
    EXPECT_NEAR(at.y, portrait.defaultPosition->y, 1e-4f);
    EXPECT_NEAR(character.transform().localScale().x, portrait.defaultScale->x, 1e-4f);
    auto retargeter = character.getComponent<facetrack::QuorvelRetargeter>();
    ASSERT_TRUE(retargeter);
    // The bundle's settings reached it: without its recipe the avatar would never move.
    ASSERT_TRUE(retargeter->recipe);
    EXPECT_NE(retargeter->recipe->find("rotate HeadPose"), std::string::npos);
    EXPECT_EQ(retargeter->cameraAdditionalRotationPortrait, 15);
    EXPECT_EQ(retargeter->movingCameraWhenFixedHead.get(), scene.mainCamera.get());
    EXPECT_NEAR(scene.mainCamera->fieldOfView, portrait.camera->fov, 1e-4f);
    EXPECT_NEAR(scene.mainCamera->transform().position().z, portrait.camera->defaultPosition->z, 1e-4f);
    // The ocean covers the camera picture, so its camera rests.
    EXPECT_FALSE(scene.arCamera->enabled());
}

TEST_F(LoaderTest, AHeadLoadsSceneBodyCharacterThenItsAccessoriesAndMakeUp) {
    auto& preset = usePreset(kBunny);
    scene.loader->LoadAll();
    settle();
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "body", "character", "accessory_hat"}));
    // The hat sits on the head's socket; the non-exclusive paint is laid over the skin.
    auto& hat = loaded("accessory_hat");
    ASSERT_NE(hat.transform().parent(), nullptr);
    EXPECT_EQ(hat.transform().parent()->gameObject().name(), "HatSocket");
    auto skin = engine::GameObject::find("CloverSkin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->getComponent<engine::SkinnedMeshRenderer>()->materials().size(), 2u);
    EXPECT_EQ(state().assetState.accessorySelectIndex, selected({107}));
    EXPECT_EQ(state().assetState.materialSelectIndex, selected({115}));
    expectAllDialogsClosedAndTracking();
    EXPECT_EQ(preset.assetSlots.size(), 6u);
}

TEST_F(LoaderTest, MaterialsReplaceInAnExclusiveSlotAndStackInAnOpenOne) {
    auto& preset = usePreset(kCat);
    auto tone = preset.assetSlots["material_tone"];
    auto paint = preset.assetSlots["material_paint"];
    tone->childAssets[113] = child(113, tone);
    paint->childAssets[115] = child(115, paint);
    paint->childAssets[116] = child(116, paint);
    scene.loader->LoadAll();
    settle();
    auto renderer = engine::GameObject::find("MochiSkin")->getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_EQ(renderer->materials().size(), 3u);
    // A reload starts again from the skin's own first material.
    tone->childAssets.clear();
    paint->childAssets.clear();
    scene.loader->LoadOtherSlots();
    settle();
    EXPECT_EQ(renderer->materials().size(), 1u);
}

TEST_F(LoaderTest, ALoadThatANewerOneSupersededIsReleasedAndGoesNoFurther) {
    loadCharacters();
    scene.loader->LoadDefault();
    // Two quick picks before anything has arrived: only the last one dresses the avatar.
    pick(core::TabCharacter, kCat);
    pick(core::TabCharacter, kGhost);
    settle();
    EXPECT_EQ(root().id, kGhost);
    const auto roots = engine::findObjectsOfType<facetrack::QuorvelRetargeter>();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->gameObject().name(), loaded("character").name());
    EXPECT_EQ(state().assetState.roleSelectIndex, selected({kGhost}));
    expectAllDialogsClosedAndTracking();
    engine::frame_loop::frame();
    EXPECT_EQ(engine::asset_bundles::loadedCount(), loadedKeys().size());
}

TEST_F(LoaderTest, AnOlderPassOverTheSlotsDoesNotReplaceTheNewerOnesAccessory) {
    auto& preset = usePreset(kCat);
    scene.loader->LoadAll();
    settle();
    auto hats = preset.assetSlots["accessory_hat"];
    hats->childAssets.clear();
    hats->childAssets[107] = child(107, hats);
    scene.loader->LoadOtherSlots();
    hats->childAssets.clear();
    hats->childAssets[109] = child(109, hats);
    scene.loader->LoadOtherSlots();
    settle();
    engine::frame_loop::frame();
    EXPECT_EQ(loaded("accessory_hat").name(), "Crown");
    EXPECT_FALSE(engine::GameObject::find("Beanie"));
    EXPECT_EQ(engine::findObjectsOfType<facetrack::QuorvelRetargeter>().size(), 1u);
    EXPECT_EQ(dialogs->open(), 0);
}

// Each case spoils one part of a head's outfit; the rest still loads and nothing stays open.
struct BadInput {
    const char* name;
    void (*spoil)(UserAsset& preset, const std::filesystem::path& folder);
    std::vector<std::string> loaded;
    const char* logged;
};

const BadInput kBadInputs[] = {
    {"missing bundle",
     [](UserAsset& preset, const std::filesystem::path& folder) {
         preset.assetSlots["scene"]->childAssets.begin()->second->addressable =
             (folder / "gone.glb").string();
     },
     {"body", "character", "accessory_hat"},
     "did not load"},
    {"corrupt bundle",
     [](UserAsset& preset, const std::filesystem::path& folder) {
         files::writeAtomically(folder / "bad.glb", std::string_view("glTF\x02\0\0\0garbage", 15));
         preset.assetSlots["body"]->childAssets.begin()->second->addressable = (folder / "bad.glb").string();
     },
     {"scene", "character", "accessory_hat"},
     "did not load"},
    {"unknown slot type",
     [](UserAsset& preset, const std::filesystem::path&) {
         preset.assetSlots["scene"]->childAssets.begin()->second->parentSlot->slotType = "hologram";
     },
     {"body", "character", "accessory_hat"},
     "hologram"},
    {"empty scene slot",
     [](UserAsset& preset, const std::filesystem::path&) { preset.assetSlots["scene"]->childAssets.clear(); },
     {"body", "character", "accessory_hat"},
     "holds nothing"},
    {"setting without a scale",
     [](UserAsset& preset, const std::filesystem::path&) {
         auto body = preset.assetSlots["body"]->childAssets.begin()->second;
         body->portrait = std::make_shared<core::AssetSetting>(*body->portrait);
         body->portrait->defaultScale.reset();
     },
     {"scene", "body", "character", "accessory_hat"},
     "not placed fully"},
    {"make-up on a missing object",
     [](UserAsset& preset, const std::filesystem::path&) {
         preset.assetSlots["material_paint"]->gameObject = "NoSuchSkin";
     },
     {"scene", "body", "character", "accessory_hat"},
     "NoSuchSkin"},
    {"accessory socket missing",
     [](UserAsset& preset, const std::filesystem::path&) {
         preset.assetSlots["accessory_hat"]->childAssets.begin()->second->parentSlot->gameObject = "NoSocket";
     },
     {"scene", "body", "character", "accessory_hat"},
     nullptr},
};

TEST_F(LoaderTest, BadInputClosesItsDialogResumesTrackingAndTheRestLoads) {
    for (const auto& bad : kBadInputs) {
        SCOPED_TRACE(bad.name);
        log::Capture log;
        auto& preset = usePreset(kBunny);
        bad.spoil(preset, folder.path());
        dialogs->shown = dialogs->closed = 0;
        scene.loader->LoadAll();
        settle();
        std::string said;
        for (const auto& [key, object] : scene.loader->gameObjects())
            said += key + (object ? " alive\n" : " dead\n");
        for (const auto& line : log.lines())
            said += line.text + "\n";
        EXPECT_EQ(loadedKeys(), bad.loaded) << said;
        expectAllDialogsClosedAndTracking();
        if (bad.logged) {
            EXPECT_TRUE(log.contains(bad.logged));
        }
    }
}

// A fetcher whose downloads never finish.
class StalledFetcher final : public engine::BundleFetcher {
public:
    Promise<std::vector<std::byte>> fetch(const std::string&) override { return {}; }
};

TEST_F(LoaderTest, AStalledBundleIsGivenUpAndTheRestLoads) {
    ManualClock clock;
    auto& preset = usePreset(kBunny);
    auto settings = engine::asset_bundles::settings();
    settings.fetcher = std::make_shared<StalledFetcher>();
    settings.cacheFolder = folder / "empty-cache";
    engine::asset_bundles::configure(settings);
    // Every remote bundle stalls; the body and the hat come from local files.
    const auto local = [](const std::string& file) {
        return (kCatalogueFolder / "addressable/bundles" / file).string();
    };
    preset.assetSlots["body"]->childAssets.begin()->second->addressable = local("b001_hoodie.prefab.glb");
    preset.addressable = local("h001_bunny.prefab.glb");
    preset.assetSlots["accessory_hat"]->childAssets.begin()->second->addressable =
        local("x001_beanie.prefab.glb");
    log::Capture log;
    scene.loader->LoadAll();
    for (int i = 0; i < 5; ++i)
        engine::frame_loop::frame();
    EXPECT_EQ(dialogs->open(), 1);
    EXPECT_FALSE(scene.controller->running());
    // The scene is given up after 20 seconds, the make-up that follows the character likewise.
    settle([&] { clock.advance(std::chrono::seconds(1)); });
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"body", "character", "accessory_hat"}));
    expectAllDialogsClosedAndTracking();
    EXPECT_TRUE(log.contains("took too long"));
}

TEST_F(LoaderTest, WithTheMovingCameraOffTheRetargeterKeepsItsCameraButTurns15Degrees) {
    state().settingState.userSetting.movingCameraWhenFixedHead = false;
    usePreset(kShark);
    scene.loader->LoadAll();
    settle();
    auto retargeter = loaded("character").getComponent<facetrack::QuorvelRetargeter>();
    ASSERT_TRUE(retargeter);
    EXPECT_FALSE(retargeter->movingCameraWhenFixedHead);
    EXPECT_EQ(retargeter->cameraAdditionalRotationPortrait, 15);
}

TEST_F(LoaderTest, WithoutABackgroundSceneTheCameraPictureShows) {
    auto& preset = usePreset(kShark);
    preset.assetSlots.erase("scene");
    scene.loader->LoadAll();
    settle();
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"character"}));
    EXPECT_TRUE(scene.arCamera->enabled());
    EXPECT_EQ(scene.mainCamera->clearFlags, engine::CameraClearFlags::Depth);
}

TEST_F(LoaderTest, AStoredPresetIsRestoredWithTheDefaultVoice) {
    loadCharacters();
    auto wrapper = std::make_shared<core::UserPresetWrapper>();
    wrapper->id = 42;
    wrapper->presets = std::make_shared<core::UserPreset>();
    wrapper->presets->rootAsset = std::make_shared<UserAsset>(*asset(kCat), true);
    core::UserInfoManager::SaveUserLastPresets(wrapper);
    scene.loader->LoadDefault();
    settle();
    EXPECT_EQ(state().userPresetState.lastPreset->id, 42);
    EXPECT_EQ(root().id, kCat);
    const auto& voice = state().userPresetState.lastPreset->presets->audioEffect;
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->id, 1);
    EXPECT_EQ(voice->pitchShift, 1);
    EXPECT_EQ(state().assetState.audioSelectIndex, selected({1}));
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "character", "accessory_hat"}));
}

TEST_F(LoaderTest, AmbientLightingFollowsTheLastModelThatCarriesIt) {
    loadCharacters();
    struct Case {
        int character;
        int background;
        engine::AmbientMode mode;
    };
    // The scene loads first and the character after it: a character with lighting wins.
    for (const Case& each :
         {Case{kGhost, kMeadow, engine::AmbientMode::Trilight},
          Case{kShark, kMeadow, engine::AmbientMode::Skybox}, Case{kShark, 102, engine::AmbientMode::Flat}}) {
        SCOPED_TRACE(each.character * 1000 + each.background);
        usePreset(each.character);
        pick(core::TabScene, each.background);
        settle();
        EXPECT_EQ(engine::RenderSettings::ambientMode, each.mode);
        if (each.mode == engine::AmbientMode::Flat) {
            EXPECT_EQ(engine::RenderSettings::ambientIntensity,
                      asset(102)->environmentLighting->ambientLight->i);
        }
    }
}

} // namespace
} // namespace pelmora::scene::testing
