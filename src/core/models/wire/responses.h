// The reply records of the server's calls. Each carries the result code of BaseResponse; a code
// other than 20000 is a refusal in a well-formed reply, which the caller tells apart.
#pragma once

#include "core/models/phone_code.h"
#include "core/models/preset.h"
#include "core/models/user_info.h"

namespace pelmora::core {

struct ApiCodeDefination {
    static constexpr int Success = 20000;
    // The SMS code was accepted, but the account needs its registration data.
    static constexpr int NeedReg = 42002;
};

struct AssetsResponse : BaseResponse {
    List<Ref<Asset>> assets;
    int total = 0; // items of the whole query

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(), std::tuple{field("assets", &AssetsResponse::assets),
                                                                 field("total", &AssetsResponse::total)});
    }
};

struct MaterialsResponse : BaseResponse {
    List<Ref<Asset>> materials;
    int total = 0;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(),
                              std::tuple{field("materials", &MaterialsResponse::materials),
                                         field("total", &MaterialsResponse::total)});
    }
};

struct TagsResponse : BaseResponse {
    List<Ref<AssetTag>> tags;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(), std::tuple{field("tags", &TagsResponse::tags)});
    }
};

struct SyncAssetsResponse : BaseResponse {
    int success = 0;
    int repeats = 0;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(),
                              std::tuple{field("success", &SyncAssetsResponse::success),
                                         field("repeats", &SyncAssetsResponse::repeats)});
    }
};

struct PresetResponse : BaseResponse {
    int presetId = 0;
    Ref<UserPreset> presets;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(), std::tuple{field("presetId", &PresetResponse::presetId),
                                                                 field("presets", &PresetResponse::presets)});
    }
};

struct PresetsResponse : BaseResponse {
    List<Ref<UserPresetWrapper>> presets;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(),
                              std::tuple{field("presets", &PresetsResponse::presets)});
    }
};

struct UserResponse : BaseResponse {
    Ref<UserInfo> user;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(), std::tuple{field("user", &UserResponse::user)});
    }
};

struct VerifyCodeResponse : BaseResponse {
    Text message;      // the server's words for a refusal
    int timeCheck = 0; // the verify-code countdown in seconds

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(),
                              std::tuple{field("message", &VerifyCodeResponse::message),
                                         field("timeCheck", &VerifyCodeResponse::timeCheck)});
    }
};

struct PhoneCodesResponse : BaseResponse {
    List<Ref<PhoneCode>> codes;

    static constexpr auto fields() {
        return std::tuple_cat(BaseResponse::fields(), std::tuple{field("codes", &PhoneCodesResponse::codes)});
    }
};

} // namespace pelmora::core
