/*
 * Gives an asset's slot reference and a date their own JSON forms, and instantiates the text
 * conversions of the core's records. parseJsonString parses the text, calls checkJsonDepth and
 * only then fills the record, which is when the readJson functions here come into play.
 */
#include "core/models/model_json.h"

#include <fmt/core.h>

#include "core/models/audio_effect.h"
#include "core/models/avatar_select_list_item.h"
#include "core/models/file_record_lite.h"
#include "core/models/phone_code.h"
#include "core/models/preset.h"
#include "core/models/user_info.h"
#include "core/models/user_setting.h"
#include "core/models/video_lite.h"
#include "core/models/wire/parameters.h"
#include "core/models/wire/responses.h"

namespace pelmora::core {

// A depth of exactly 128 passes; 129 throws.
void checkJsonDepth(const Json& document) {
    if (nestingDepth(document) > static_cast<std::size_t>(MaximumJsonDepth))
        throw JsonError(fmt::format("the text nests deeper than {} levels", MaximumJsonDepth));
}

void writeJson(Json& out, const AssetSlotLink& link) {
    // A weak link whose catalogue slot is gone also gives null here, so it is written like an
    // empty one. Otherwise the shared_ptr keeps the slot alive while it is written.
    const auto slot = link.get();
    if (!slot) {
        out = nullptr;
        return;
    }
    // The copy shares the nested records but has its own list, so clearing that list leaves the
    // catalogue slot's items in place.
    AssetSlot reference = *slot;
    reference.loadableAssets.reset();
    json::write(out, reference);
}

void readJson(const Json& in, AssetSlotLink& link) {
    if (in.is_null()) {
        link.reset();
        return;
    }
    auto slot = std::make_shared<AssetSlot>();
    json::read(in, *slot);
    // Handed over only after the read has succeeded, so a throw leaves the link as it was.
    link.own(std::move(slot));
}

void writeJson(Json& out, const DateTime& time) {
    out = time.text();
}

// Null keeps the time that the record already has, which for a new one is 0001-01-01 00:00:00. A
// text that fails to parse throws before the time is changed.
void readJson(const Json& in, DateTime& time) {
    if (in.is_null())
        return;
    if (!in.is_string())
        throw JsonError("expected a date and time text");
    const auto parsed = DateTime::parse(in.get<std::string>());
    if (!parsed)
        throw JsonError("\"" + in.get<std::string>() +
                        "\" is not a date and time of the form yyyy-MM-dd HH:mm:ss");
    time = *parsed;
}

// The type must be a single macro argument: one with a comma outside parentheses, such as a map's
// key and value, needs an alias first.
#define PELMORA_MODEL_JSON(Type)                                 \
    template std::string toJsonString<Type>(const Type& record); \
    template Type parseJsonString<Type>(std::string_view text);

// A record that files convert with only base_model.h included must be listed here, or those calls
// do not link.
PELMORA_MODEL_JSON(BaseResponse)
PELMORA_MODEL_JSON(AssetCategory)
PELMORA_MODEL_JSON(AssetVector)
PELMORA_MODEL_JSON(AssetPreview)
PELMORA_MODEL_JSON(CameraSetting)
PELMORA_MODEL_JSON(AssetSetting)
PELMORA_MODEL_JSON(AssetAnimation)
PELMORA_MODEL_JSON(AssetAnimations)
PELMORA_MODEL_JSON(ColorSetting)
PELMORA_MODEL_JSON(EnvironmentLighting)
PELMORA_MODEL_JSON(AssetSlot)
PELMORA_MODEL_JSON(Asset)
PELMORA_MODEL_JSON(AssetMaterial)
PELMORA_MODEL_JSON(AssetTag)
PELMORA_MODEL_JSON(AudioEffect)
PELMORA_MODEL_JSON(PhoneCode)
PELMORA_MODEL_JSON(UserAssetSlot)
PELMORA_MODEL_JSON(UserAsset)
PELMORA_MODEL_JSON(UserPreset)
PELMORA_MODEL_JSON(UserPresetWrapper)
PELMORA_MODEL_JSON(AvatarSelectListItem)
PELMORA_MODEL_JSON(std::vector<Ref<AvatarSelectListItem>>)
PELMORA_MODEL_JSON(List<Ref<Asset>>)
PELMORA_MODEL_JSON(UserInfo)
PELMORA_MODEL_JSON(UserSetting)
PELMORA_MODEL_JSON(VideoLite)
PELMORA_MODEL_JSON(FileRecordLite)
PELMORA_MODEL_JSON(DeviceInfo)
PELMORA_MODEL_JSON(CommonParameter)
PELMORA_MODEL_JSON(GetParameter)
PELMORA_MODEL_JSON(AssetsParameter)
PELMORA_MODEL_JSON(MaterialsParameter)
PELMORA_MODEL_JSON(TagsParameter)
PELMORA_MODEL_JSON(SyncAssetsParameter)
PELMORA_MODEL_JSON(PresetParameter)
PELMORA_MODEL_JSON(PresetsParameter)
PELMORA_MODEL_JSON(LoginParameter)
PELMORA_MODEL_JSON(UserParameter)
PELMORA_MODEL_JSON(AssetsResponse)
PELMORA_MODEL_JSON(MaterialsResponse)
PELMORA_MODEL_JSON(TagsResponse)
PELMORA_MODEL_JSON(SyncAssetsResponse)
PELMORA_MODEL_JSON(PresetResponse)
PELMORA_MODEL_JSON(PresetsResponse)
PELMORA_MODEL_JSON(UserResponse)
PELMORA_MODEL_JSON(VerifyCodeResponse)
PELMORA_MODEL_JSON(PhoneCodesResponse)

} // namespace pelmora::core
