/*
 * Runs the avatar's loading as a chain of callbacks: a step picks a node from the stored preset,
 * starts its load and names the step to run when it ends. Results arrive later, so each load
 * carries a Ticket with the chain_ and, for the other slots, the pass_ of its start; a result
 * whose ticket is out of date is dropped. Models are kept in gameObjects_ by slot key, so that a
 * new one replaces the old, while materials go straight onto a skin. endLoad closes a load's
 * dialog and resumes tracking.
 */
#include "scene/ar_manager.h"

#include <fmt/core.h>

#include <stdexcept>

#include "core/storage/preference_records.h"
#include "core/store/store_provider.h"
#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_retargeter.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "scene/global_manager.h"

namespace pelmora::scene {

using core::Ref;
using core::UserAsset;

namespace {

constexpr const char* kLoadingMessage = "Loading...";
constexpr const char* kContainer = "ARContainer";
// Turns the avatar's head source up by this much, so that a user looking at the screen sees the
// avatar look back.
constexpr int kCameraAdditionalRotationPortrait = 15;

core::AppStore& store() {
    return core::StoreProvider::store();
}

template <class Action>
void dispatch(Action action) {
    store().dispatch(core::Action(std::move(action)));
}

void selectId(int tab, int id) {
    core::UpdateSelectAction action;
    action.selectTabType = tab;
    action.selectId = id;
    dispatch(action);
}

engine::Vector3 vectorOf(const core::AssetVector& vector) {
    return {vector.x, vector.y, vector.z};
}

engine::Color colorOf(const Ref<core::ColorSetting>& color, const char* name) {
    if (!color)
        throw std::invalid_argument(fmt::format("the lighting has no {}", name));
    return {color->r, color->g, color->b, color->a};
}

// The orientation is read at the call, so a model is placed for the screen as it is when the load
// completes, not when it began. The result may be empty.
Ref<core::AssetSetting> settingFor(const UserAsset& node) {
    return store().state().screenState.isPortrait ? node.portrait : node.landscape;
}

// Whether the source named a mode.
bool applyLighting(const core::EnvironmentLighting& lighting) {
    using engine::RenderSettings;
    const std::string source = lighting.source.value_or("");
    if (source == "Skybox") {
        RenderSettings::ambientMode = engine::AmbientMode::Skybox;
        RenderSettings::ambientIntensity = lighting.intensityMultiplier;
    } else if (source == "Gradient") {
        // All three colours are read before any setting is written, so a missing one throws and
        // leaves the previous lighting whole.
        const auto sky = colorOf(lighting.ambientSkyColor, "sky colour");
        const auto equator = colorOf(lighting.ambientEquatorColor, "equator colour");
        const auto ground = colorOf(lighting.ambientGroundColor, "ground colour");
        RenderSettings::ambientMode = engine::AmbientMode::Trilight;
        RenderSettings::ambientSkyColor = sky;
        RenderSettings::ambientEquatorColor = equator;
        RenderSettings::ambientGroundColor = ground;
    } else if (source == "Color") {
        const auto color = colorOf(lighting.ambientLight, "ambient colour");
        RenderSettings::ambientMode = engine::AmbientMode::Flat;
        RenderSettings::ambientLight = color;
        RenderSettings::ambientIntensity = lighting.ambientLight->i;
    } else {
        return false;
    }
    return true;
}

Ref<UserAsset> firstChild(const core::UserAssetSlot& slot, const char* key) {
    if (slot.childAssets.empty() || !slot.childAssets.begin()->second)
        throw std::runtime_error(fmt::format("the \"{}\" slot holds nothing", key));
    return slot.childAssets.begin()->second;
}

engine::SkinnedMeshRenderer* skinOf(const std::string& objectName) {
    auto object = engine::GameObject::find(objectName);
    if (!object)
        throw std::runtime_error(fmt::format("no object \"{}\" takes the make-up", objectName));
    auto renderer = object->getComponent<engine::SkinnedMeshRenderer>();
    if (!renderer)
        renderer = object->getComponentInChildren<engine::SkinnedMeshRenderer>();
    if (!renderer)
        throw std::runtime_error(fmt::format("\"{}\" has no skinned mesh", objectName));
    return renderer.get();
}

// Released objects go at the end of the frame; hidden at once, no later find lands in them.
void releaseObject(engine::GameObject& object) {
    object.setActive(false);
    engine::asset_bundles::releaseInstance(object);
}

std::string describe(const std::exception_ptr& failure) {
    return failure ? errorMessage(failure) : std::string("it made nothing");
}

} // namespace

// One load from start to end. For a model, pending_, the promise handlers and the timer share it,
// so a late arrival can still read `ended` after the entry in pending_ is gone.
struct ARManager::PendingLoad {
    std::uint64_t id = 0;
    Ref<UserAsset> node;
    std::string key;
    Callback callBack;
    Ticket ticket;
    std::unique_ptr<core::LoadingDialog> dialog;
    bool ended = false;
};

ARManager::ARManager() = default;
ARManager::~ARManager() = default;

void ARManager::onDestroy() {
    // endLoad erases from pending_, so the loop walks a copy; on the map itself the iterator would
    // dangle. The loads' callbacks are not run.
    auto loads = pending_;
    for (auto& [id, load] : loads)
        endLoad(*load);
    begun_.clear();
}

// Throws when a link on the way to the root is empty, so callers need no null checks. The
// reference points into the store's preset and must not outlive it.
core::UserAsset& ARManager::rootAsset() const {
    const auto& last = store().state().userPresetState.lastPreset;
    if (!last || !last->presets || !last->presets->rootAsset)
        throw std::runtime_error("there is no preset on the avatar");
    return *last->presets->rootAsset;
}

// Models with the same key replace one another. An exclusive slot "body" gives "body" whatever the
// node, so it holds one model; a non-exclusive slot "hat" with nodes 4 and 9 gives "hat_4" and
// "hat_9", which coexist.
std::string ARManager::keyOf(const UserAsset& node) {
    if (!node.parentSlot)
        throw std::invalid_argument(fmt::format("the asset {} names no slot", node.id));
    const std::string name = node.parentSlot->name.value_or("");
    return node.parentSlot->exclusive ? name : fmt::format("{}_{}", name, node.id);
}

Ref<core::AudioEffect> ARManager::defaultVoiceEffect() {
    auto effect = std::make_shared<core::AudioEffect>();
    effect->id = 1;
    effect->name = "原声";
    effect->icon = "";
    effect->pitchShift = 1;
    return effect;
}

// Restores the stored preset when it has a root asset and loads it with LoadAll; otherwise wraps
// the first role in a new preset and dispatches it as the picked character. With no usable role it
// changes nothing. Standard exceptions end here in the log.
void ARManager::LoadDefault() {
    try {
        auto stored = core::UserInfoManager::GetUserLastPresets();
        if (stored && stored->presets && stored->presets->rootAsset) {
            core::UploadPresetSuccessAction restore;
            restore.presetId = stored->id;
            restore.presets = stored->presets;
            dispatch(restore);
            if (!stored->presets->audioEffect)
                stored->presets->audioEffect = defaultVoiceEffect();
            core::AudioEffectSelectAction voice;
            voice.selectEffect = stored->presets->audioEffect;
            dispatch(voice);
            LoadAll();
            return;
        }
        const auto& roles = store().state().assetState.roles;
        if (roles.empty() || !roles.front() || !roles.front()->asset)
            return;
        const auto asset = roles.front()->asset;
        auto wrapper = std::make_shared<core::UserPresetWrapper>();
        wrapper->presets = std::make_shared<core::UserPreset>();
        wrapper->presets->rootAsset = std::make_shared<UserAsset>(*asset, true);
        store().state().userPresetState.lastPreset = wrapper;
        core::AudioEffectSelectAction voice;
        voice.selectEffect = defaultVoiceEffect();
        dispatch(voice);
        core::CommonSelectAction pick;
        pick.selectTabType = core::TabCharacter;
        pick.selectAsset = asset;
        dispatch(pick);
    } catch (const std::exception& error) {
        log::info(fmt::format("The default avatar did not load: {}", error.what()));
    }
}

void ARManager::LoadAll() {
    try {
        // Raising chain_ first puts the tickets handed out so far out of date, so a model still on
        // its way is released on arrival and does not land in the avatar being rebuilt.
        ++chain_;
        ++pass_;
        ClearAssets();
        const std::uint64_t chain = chain_;
        LoadScene([this, chain] {
            if (chain == chain_)
                LoadBody();
        });
    } catch (const std::exception& error) {
        log::info(fmt::format("The avatar did not load: {}", error.what()));
    }
}

// Releases what has arrived, not what is pending: chain_ is untouched, so a caller that also wants
// to discard running loads must raise it first, as LoadAll does.
void ARManager::ClearAssets() {
    for (auto& [key, object] : gameObjects_)
        if (object)
            releaseObject(*object);
    gameObjects_.clear();
    updateCameraBackground();
}

// The chain's steps go on to the next one when theirs fails, so that what can load does.
void ARManager::LoadScene(Callback callBack) {
    Ref<UserAsset> child;
    try {
        if (const auto* slot = rootAsset().assetSlots.get("scene"); slot && *slot) {
            child = firstChild(**slot, "scene");
            selectId(core::TabScene, child->id);
        }
    } catch (const std::exception& error) {
        log::error(fmt::format("The scene did not load: {}", error.what()));
        child.reset();
    }
    // A preset without a scene, or a scene slot that throws, still runs callBack; otherwise the
    // body and the character would not load.
    if (child)
        LoadAsset(child, std::move(callBack));
    else if (callBack)
        callBack();
}

void ARManager::LoadBody() {
    Ref<UserAsset> child;
    try {
        if (const auto* slot = rootAsset().assetSlots.get("body"); slot && *slot) {
            child = firstChild(**slot, "body");
            selectId(core::TabBody, child->id);
        }
    } catch (const std::exception& error) {
        log::error(fmt::format("The body did not load: {}", error.what()));
        child.reset();
    }
    const std::uint64_t chain = chain_;
    if (child)
        LoadAsset(child, [this, chain] {
            if (chain == chain_)
                LoadCharacter();
        });
    else
        LoadCharacter();
}

// Comes before the other slots because their parents and skins are looked up by object name: one
// that arrives with the character must be in the scene by then.
void ARManager::LoadCharacter() {
    try {
        const auto& last = store().state().userPresetState.lastPreset;
        if (!last || !last->presets || !last->presets->rootAsset)
            throw std::runtime_error("there is no preset on the avatar");
        const Ref<UserAsset> root = last->presets->rootAsset;
        selectId(core::TabCharacter, root->id);
        const std::uint64_t chain = chain_;
        LoadAsset(root, [this, chain] {
            if (chain == chain_)
                LoadOtherSlots();
        });
    } catch (const std::exception& error) {
        log::error(fmt::format("The character did not load: {}", error.what()));
    }
}

void ARManager::LoadOtherSlots() {
    // Raises pass_ alone, so a repeated call drops the accessories and make-up of the earlier pass
    // but leaves the scene, body and character loads valid. With chain 3 and pass 7, the next call
    // issues {3, 8}: {3, 7} is now out of date, while a ticket of chain 3 without a pass still
    // counts.
    const Ticket ticket{chain_, ++pass_};
    core::CommonClearAction clear;
    clear.selectTabType = core::TabAccessory;
    dispatch(clear);
    clear.selectTabType = core::TabMaterial;
    dispatch(clear);
    const UserAsset* root = nullptr;
    try {
        root = &rootAsset();
    } catch (const std::exception& error) {
        log::error(fmt::format("The accessories and make-up did not load: {}", error.what()));
        return;
    }
    for (const auto& [key, slot] : root->assetSlots) {
        if (key == "scene" || key == "body" || !slot)
            continue;
        try {
            if (key.starts_with("material")) {
                auto* skin = skinOf(slot->gameObject.value_or(""));
                // completeMaterial adds layers behind the first material. Cutting the list back,
                // [base, a, b] to [base], keeps a repeated pass from stacking them and also clears
                // a slot that has lost its children.
                auto first = skin->material();
                skin->setMaterials(first ? std::vector{first}
                                         : std::vector<std::shared_ptr<engine::Material>>{});
            }
        } catch (const std::exception& error) {
            log::error(fmt::format("The slot \"{}\" was skipped: {}", key, error.what()));
            continue;
        }
        for (const auto& [id, child] : slot->childAssets) {
            if (!child)
                continue;
            selectId(key.starts_with("accessory") ? core::TabAccessory : core::TabMaterial, child->id);
            loadAsset(child, nullptr, ticket);
        }
    }
}

void ARManager::LoadAsset(const Ref<UserAsset>& userAsset, Callback callBack) {
    loadAsset(userAsset, std::move(callBack), Ticket{chain_, std::nullopt});
}

bool ARManager::current(const Ticket& ticket) const {
    return ticket.chain == chain_ && (!ticket.pass || *ticket.pass == pass_);
}

// The slot type decides the path: a model keeps its dialog until it arrives, fails or times out,
// while a material gives it up as soon as its request is out. Another type, a null node or a
// missing slot throws into the handler at the end, which logs it, ends the load and, if the ticket
// still counts, lets the chain go on.
void ARManager::loadAsset(const Ref<UserAsset>& node, Callback callBack, Ticket ticket) {
    auto load = std::make_shared<PendingLoad>();
    load->id = ++lastLoad_;
    load->node = node;
    load->callBack = std::move(callBack);
    load->ticket = ticket;
    if (dialogs)
        load->dialog = dialogs->showLoadingDialog(kLoadingMessage);
    PauseQuorvel();
    try {
        if (!node)
            throw std::invalid_argument("no asset to load");
        load->key = keyOf(*node);
        const std::string slotType = node->parentSlot->slotType.value_or("");
        const std::string address = node->addressable.value_or("");
        if (slotType == "model") {
            // Entered before the request, so that even an immediate completion finds the entry to
            // erase.
            pending_[load->id] = load;
            engine::Ref<ARManager> self(this);
            engine::asset_bundles::instantiate(address)
                .then([self, load](const engine::Ref<engine::GameObject>& object) {
                    if (self)
                        self->completeModel(load, object, nullptr);
                    else if (object)
                        releaseObject(*object);
                })
                .catch_([self, load](const std::exception_ptr& failure) {
                    if (self)
                        self->completeModel(load, {}, failure);
                });
            // The name holds the load's number, so endLoad cancels this timer alone. On a timeout
            // the load ends first and then the chain goes on; a model that arrives later sees
            // `ended` and is released.
            invoke(fmt::format("load {}", load->id), loadTimeoutSeconds, [this, load] {
                if (load->ended)
                    return;
                log::error(fmt::format("The asset {} took too long to load", load->node->id));
                endLoad(*load);
                if (load->callBack && current(load->ticket))
                    load->callBack();
            });
            return;
        }
        if (slotType == "skinnedMesh") {
            engine::Ref<ARManager> self(this);
            // Counted until it arrives or is given up; one given up is not applied should it come.
            auto arriving = std::make_shared<bool>(true);
            ++materialsArriving_;
            // Both the timeout and finally_ call this. The flag they share lets just the first
            // call lower materialsArriving_, which is unsigned and would wrap if it went below
            // zero.
            const auto stopWaiting = [self, arriving] {
                if (self && *arriving)
                    --self->materialsArriving_;
                *arriving = false;
            };
            const std::string timer = fmt::format("material {}", load->id);
            invoke(timer, loadTimeoutSeconds, [node, stopWaiting] {
                log::error(fmt::format("The material {} took too long to load", node->id));
                stopWaiting();
            });
            engine::asset_bundles::loadMaterial(address)
                .then([self, node, ticket, arriving](const std::shared_ptr<engine::Material>& material) {
                    if (self && *arriving)
                        self->completeMaterial(node, ticket, material);
                })
                .catch_([node](const std::exception_ptr& failure) {
                    log::error(
                        fmt::format("The material {} did not load: {}", node->id, errorMessage(failure)));
                })
                .finally_([self, stopWaiting, timer] {
                    stopWaiting();
                    if (self)
                        self->cancelInvoke(timer);
                });
            // Closes the dialog and resumes tracking without waiting for the material, which from
            // here on is counted by materialsArriving_, not by pending_.
            endLoad(*load);
            return;
        }
        throw std::invalid_argument(fmt::format("the slot type \"{}\" is not one that loads", slotType));
    } catch (const std::exception& error) {
        pending_.erase(load->id);
        endLoad(*load);
        log::error(fmt::format("The asset {} did not load: {}", node ? node->id : 0, error.what()));
        if (load->callBack && current(ticket))
            load->callBack();
    }
}

// Ends a load once, whichever comes first: completion, timeout, failure or onDestroy. `ended` is
// set before the other steps, so a second call does nothing. The callback is left to the caller,
// because a superseded load must not run it.
void ARManager::endLoad(PendingLoad& load) {
    if (load.ended)
        return;
    load.ended = true;
    pending_.erase(load.id);
    cancelInvoke(fmt::format("load {}", load.id));
    ResumeQuorvel();
    if (load.dialog)
        load.dialog->close();
    load.dialog.reset();
}

void ARManager::completeModel(const std::shared_ptr<PendingLoad>& load,
                              const engine::Ref<engine::GameObject>& object,
                              const std::exception_ptr& failure) {
    if (load->ended || !current(load->ticket)) {
        // Superseded or given up: it must not change the avatar.
        if (object)
            releaseObject(*object);
        endLoad(*load);
        return;
    }
    // The old model goes before place() runs: once hidden, it cannot be found by name as the new
    // one's parent. It goes even when the new load failed, which leaves the slot empty.
    release(load->key);
    if (object) {
        try {
            place(*object, *load->node);
        } catch (const std::exception& error) {
            log::error(fmt::format("The asset {} is not placed fully: {}", load->node->id, error.what()));
        }
        // Stored even when place() threw part way, so that ClearAssets or a later release can
        // still reach it.
        gameObjects_[load->key] = object;
        if (load->node->isMainRoot) {
            try {
                MoveCamera(*load->node);
            } catch (const std::exception& error) {
                log::error(fmt::format("The camera was not moved: {}", error.what()));
            }
        }
    } else {
        log::error(fmt::format("The asset {} did not load: {}", load->node->id, describe(failure)));
    }
    // The load must end before its callback runs: the callback may start the next load, which
    // pauses tracking again, and ending this one afterwards would resume tracking in the middle of
    // it.
    endLoad(*load);
    updateCameraBackground();
    if (load->callBack)
        load->callBack();
}

// Sets the parent, the transform, the retargeter and the lighting in that order; a throw skips
// what follows it, and completeModel logs it and keeps the model. When no parent is found, the
// object is not attached to one.
void ARManager::place(engine::GameObject& object, const UserAsset& node) {
    const std::string parentName = node.parentSlot->gameObject.value_or("");
    if (auto parent = engine::GameObject::find(parentName))
        object.transform().setParent(&parent->transform(), false);
    if (const auto setting = settingFor(node)) {
        if (!setting->defaultScale || !setting->defaultPosition)
            throw std::invalid_argument("its setting lacks a default scale or position");
        object.transform().setLocalScale(vectorOf(*setting->defaultScale));
        // Under the container the position is set in world space; under another parent it is an
        // offset from that parent, and the local rotation is zeroed so that the model takes the
        // parent's.
        if (parentName == kContainer) {
            object.transform().setPosition(vectorOf(*setting->defaultPosition));
        } else {
            object.transform().setLocalPosition(vectorOf(*setting->defaultPosition));
            object.transform().setLocalEulerAngles({0, 0, 0});
        }
    }
    if (auto retargeter = object.getComponent<facetrack::QuorvelRetargeter>()) {
        retargeter->cameraAdditionalRotationPortrait = kCameraAdditionalRotationPortrait;
        if (store().state().settingState.userSetting.movingCameraWhenFixedHead) {
            retargeter->movingCameraWhenFixedHead = engine::Camera::main();
            // This is the position the preset gives, not the camera's present one: for the
            // character itself, MoveCamera runs after place().
            retargeter->movingCameraDefaultPosition = CurrentCameraPosition();
        }
    }
    if (node.environmentLighting && applyLighting(*node.environmentLighting) && onLightingApplied)
        onLightingApplied(*node.environmentLighting);
}

void ARManager::completeMaterial(const Ref<UserAsset>& node, Ticket ticket,
                                 const std::shared_ptr<engine::Material>& material) {
    if (!material || !current(ticket))
        return;
    try {
        auto* skin = skinOf(node->parentSlot->gameObject.value_or(""));
        // This list is a copy, so it has to be set back on the skin. From [base], an exclusive m
        // gives [m], while a non-exclusive a and then b give [base, a, b], in order of arrival.
        auto materials = skin->materials();
        if (node->parentSlot->exclusive && !materials.empty())
            materials.front() = material;
        else
            materials.push_back(material);
        skin->setMaterials(std::move(materials));
    } catch (const std::exception& error) {
        log::error(fmt::format("The material {} was not applied: {}", node->id, error.what()));
    }
}

void ARManager::MoveCamera(const UserAsset& userAsset) {
    auto camera = engine::Camera::main();
    if (!camera)
        return;
    // Taken before the setting is checked, so the reference is fresh even when the node has no
    // camera setting.
    cameraTransform = engine::Ref<engine::Transform>(camera->transform());
    const auto setting = settingFor(userAsset);
    if (!setting || !setting->camera)
        return;
    camera->fieldOfView = setting->camera->fov;
    if (!setting->camera->defaultPosition)
        throw std::invalid_argument("the camera setting has no position");
    cameraTransform->setPosition(vectorOf(*setting->camera->defaultPosition));
}

// Reads the root asset's setting for the present orientation, wherever the camera stands; throws
// when there is no preset or no position in it.
engine::Vector3 ARManager::CurrentCameraPosition() const {
    const auto setting = settingFor(rootAsset());
    if (!setting || !setting->camera || !setting->camera->defaultPosition)
        throw std::invalid_argument("the character has no camera position");
    return vectorOf(*setting->camera->defaultPosition);
}

void ARManager::LoadBegin() {
    if (dialogs)
        begun_.push_back(dialogs->showLoadingDialog(kLoadingMessage));
    PauseQuorvel();
}

// Pairs with LoadBegin and closes the dialog opened last, so nested pairs close from the inside
// out. With no dialog open it still resumes tracking.
void ARManager::LoadEnd() {
    ResumeQuorvel();
    if (!begun_.empty()) {
        if (begun_.back())
            begun_.back()->close();
        begun_.pop_back();
    }
}

void ARManager::PauseQuorvel() {
    if (quorvelController)
        quorvelController->setRunning(false);
}

void ARManager::ResumeQuorvel() {
    if (quorvelController)
        quorvelController->setRunning(true);
}

void ARManager::release(const std::string& key) {
    if (auto* object = gameObjects_.get(key)) {
        if (*object)
            releaseObject(**object);
        gameObjects_.erase(key);
    }
}

// Derived afresh from the map, so it must run after a change to the "scene" entry. With a scene in
// place, arCamera is off and the main camera clears to a solid colour; without one, the main
// camera clears depth alone, so that the picture arCamera draws stays behind the avatar. When
// arCamera is empty, neither camera is touched.
void ARManager::updateCameraBackground() {
    const bool covered = gameObjects_.contains("scene");
    if (arCamera)
        arCamera->setEnabled(!covered);
    if (auto main = engine::Camera::main(); main && arCamera)
        main->clearFlags = covered ? engine::CameraClearFlags::SolidColor : engine::CameraClearFlags::Depth;
}

} // namespace pelmora::scene
