// The server's catalogue of avatar items: assets with their categories, placements, preview
// pictures, lighting and slots.
//
// An asset's `slot` is a back-reference to the catalogue slot that offers it. The server may send
// it; the preset construction (preset.h) links it to the slot it walks, which holds the asset in its
// `loadableAssets`. A linked slot is held weakly, so the catalogue graph owns no cycle, and it is
// written without its own item list, so the written form is always a tree.
#pragma once

#include <cstdint>
#include <memory>

#include "core/models/base_model.h"

namespace pelmora::core {

struct AssetCategory : BaseModel {
    int id = 0;
    Text name; // the kind: "scene", "body", "accessory", "material" …
    Text displayName;
    int parentId = 0;

    static constexpr auto fields() {
        return std::tuple{field("id", &AssetCategory::id), field("name", &AssetCategory::name),
                          field("displayName", &AssetCategory::displayName),
                          field("parentId", &AssetCategory::parentId)};
    }
};

struct AssetVector : BaseModel {
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr auto fields() {
        return std::tuple{field("x", &AssetVector::x), field("y", &AssetVector::y),
                          field("z", &AssetVector::z)};
    }
};

struct AssetPreview : BaseModel {
    Text url;
    Text type;

    static constexpr auto fields() {
        return std::tuple{field("url", &AssetPreview::url), field("type", &AssetPreview::type)};
    }
};

struct CameraSetting : BaseModel {
    Ref<AssetVector> defaultPosition;
    Ref<AssetVector> defaultRotation;
    float fov = 0;
    Ref<AssetVector> position;
    Ref<AssetVector> rotation;
    Ref<AssetVector> scale;

    static constexpr auto fields() {
        return std::tuple{field("defaultPosition", &CameraSetting::defaultPosition),
                          field("defaultRotation", &CameraSetting::defaultRotation),
                          field("fov", &CameraSetting::fov),
                          field("position", &CameraSetting::position),
                          field("rotation", &CameraSetting::rotation),
                          field("scale", &CameraSetting::scale)};
    }
};

// Placement for one screen orientation.
struct AssetSetting : BaseModel {
    Ref<AssetVector> defaultPosition;
    Ref<AssetVector> defaultScale;
    Ref<AssetVector> defaultRotation;
    Ref<CameraSetting> camera;

    static constexpr auto fields() {
        return std::tuple{field("defaultPosition", &AssetSetting::defaultPosition),
                          field("defaultScale", &AssetSetting::defaultScale),
                          field("defaultRotation", &AssetSetting::defaultRotation),
                          field("camera", &AssetSetting::camera)};
    }
};

struct AssetAnimation : BaseModel {
    Text name;
    Text animationName;
    Ref<CameraSetting> camera;

    static constexpr auto fields() {
        return std::tuple{field("name", &AssetAnimation::name),
                          field("animationName", &AssetAnimation::animationName),
                          field("camera", &AssetAnimation::camera)};
    }
};

struct AssetAnimations : BaseModel {
    Ref<AssetAnimation> orientationLandscape;
    Ref<AssetAnimation> orientationPortrait;

    static constexpr auto fields() {
        return std::tuple{omittedWhenEmpty("orientation-landscape", &AssetAnimations::orientationLandscape),
                          omittedWhenEmpty("orientation-portrait", &AssetAnimations::orientationPortrait)};
    }
};

struct ColorSetting : BaseModel {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    float i = 0; // intensity

    static constexpr auto fields() {
        return std::tuple{field("r", &ColorSetting::r), field("g", &ColorSetting::g),
                          field("b", &ColorSetting::b), field("a", &ColorSetting::a),
                          field("i", &ColorSetting::i)};
    }
};

struct EnvironmentLighting : BaseModel {
    Text source;
    Text ambientMode;
    float intensityMultiplier = 0;
    Ref<ColorSetting> ambientSkyColor;
    Ref<ColorSetting> ambientEquatorColor;
    Ref<ColorSetting> ambientGroundColor;
    Ref<ColorSetting> ambientLight;

    static constexpr auto fields() {
        return std::tuple{field("source", &EnvironmentLighting::source),
                          field("ambientMode", &EnvironmentLighting::ambientMode),
                          field("intensityMultiplier", &EnvironmentLighting::intensityMultiplier),
                          field("ambientSkyColor", &EnvironmentLighting::ambientSkyColor),
                          field("ambientEquatorColor", &EnvironmentLighting::ambientEquatorColor),
                          field("ambientGroundColor", &EnvironmentLighting::ambientGroundColor),
                          field("ambientLight", &EnvironmentLighting::ambientLight)};
    }
};

struct Asset;

// A place on a character that takes items.
struct AssetSlot : BaseModel {
    int id = 0;
    Ref<AssetCategory> type;    // its name is the slot kind
    Ref<AssetCategory> subType; // which accessory or material slot
    Text gameObject;
    Ref<AssetVector> defaultPosition;
    Ref<AssetVector> defaultScale;
    Ref<AssetVector> defaultRotation;
    List<Ref<Asset>> loadableAssets;
    bool exclusive = false;
    bool required = false;
    bool sceneCommon = false;

    static constexpr auto fields() {
        return std::tuple{field("id", &AssetSlot::id),
                          field("type", &AssetSlot::type),
                          field("subType", &AssetSlot::subType),
                          field("gameObject", &AssetSlot::gameObject),
                          field("defaultPosition", &AssetSlot::defaultPosition),
                          field("defaultScale", &AssetSlot::defaultScale),
                          field("defaultRotation", &AssetSlot::defaultRotation),
                          field("loadableAssets", &AssetSlot::loadableAssets),
                          field("exclusive", &AssetSlot::exclusive),
                          field("required", &AssetSlot::required),
                          field("sceneCommon", &AssetSlot::sceneCommon)};
    }
};

// An asset's reference to the slot that offers it: owned when it was read, held weakly when the
// preset construction linked it to a slot of the catalogue graph.
class AssetSlotLink {
public:
    AssetSlotLink() = default;

    std::shared_ptr<AssetSlot> get() const { return owned_ ? owned_ : linked_.lock(); }
    explicit operator bool() const { return get() != nullptr; }

    void own(std::shared_ptr<AssetSlot> slot) {
        owned_ = std::move(slot);
        linked_.reset();
    }
    void link(const std::shared_ptr<AssetSlot>& slot) {
        owned_.reset();
        linked_ = slot;
    }
    void reset() {
        owned_.reset();
        linked_.reset();
    }

private:
    std::shared_ptr<AssetSlot> owned_;
    std::weak_ptr<AssetSlot> linked_;
};

// One catalogue item as the server sends it.
struct Asset : BaseModel {
    int id = 0;
    Text title;
    Text name; // shown when the title is missing
    Text addressable;
    Ref<AssetCategory> category;
    Ref<AssetCategory> subCategory;
    Ref<AssetSetting> portrait;
    Ref<AssetSetting> landscape;
    Text gameObject;
    List<Ref<AssetPreview>> preview; // the first one is the list picture
    AssetSlotLink slot;
    List<Ref<AssetSlot>> slots;
    bool disableSystemLight = false;
    Ref<EnvironmentLighting> environmentLighting;
    Text replacePath;
    Ref<AssetAnimations> animations;
    bool usable = false;
    bool isDefault = false; // inside a slot's loadableAssets: part of the slot's default outfit
    Text createdAt;

    static constexpr auto fields() {
        return std::tuple{field("id", &Asset::id),
                          field("title", &Asset::title),
                          field("name", &Asset::name),
                          field("addressable", &Asset::addressable),
                          field("category", &Asset::category),
                          field("subCategory", &Asset::subCategory),
                          omittedWhenEmpty("portrait", &Asset::portrait),
                          omittedWhenEmpty("landscape", &Asset::landscape),
                          field("gameObject", &Asset::gameObject),
                          field("preview", &Asset::preview),
                          field("slot", &Asset::slot),
                          field("slots", &Asset::slots),
                          field("disableSystemLight", &Asset::disableSystemLight),
                          field("environmentLighting", &Asset::environmentLighting),
                          field("replacePath", &Asset::replacePath),
                          omittedWhenEmpty("animations", &Asset::animations),
                          field("usable", &Asset::usable),
                          field("isDefault", &Asset::isDefault),
                          field("createdAt", &Asset::createdAt)};
    }
};

struct AssetMaterial : BaseModel {
    int id = 0;
    Text name;
    Text addressable;
    Ref<AssetCategory> category;

    static constexpr auto fields() {
        return std::tuple{field("id", &AssetMaterial::id), field("name", &AssetMaterial::name),
                          field("addressable", &AssetMaterial::addressable),
                          field("category", &AssetMaterial::category)};
    }
};

struct AssetTag : BaseModel {
    int id = 0;
    Text name;
    Text displayName;
    Text image;

    static constexpr auto fields() {
        return std::tuple{field("id", &AssetTag::id), field("name", &AssetTag::name),
                          field("displayName", &AssetTag::displayName), field("image", &AssetTag::image)};
    }
};

} // namespace pelmora::core
