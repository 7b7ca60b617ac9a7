// The parameter records of the server's calls. Each derives from CommonParameter; the caller fills
// the request's own fields and the call fills the common ones.
#pragma once

#include "core/models/preset.h"
#include "core/models/wire/common_parameter.h"

namespace pelmora::core {

// Asks for one page of a filtered list. Pages hold pageSize items, so a query with 45 items in
// total and a pageSize of 20 ends on page 3, which holds 5.
struct AssetsParameter : CommonParameter {
    List<std::string> category;
    List<std::string> subCategory;
    int page = 0; // counted from 1
    int pageSize = 0;
    int assetId = 0; // the chosen character, for pages whose items depend on it

    // The record's own fields() hides the static one of its base, and nothing merges the two by
    // itself. Without CommonParameter::fields() in the tuple, the user, token, device and locale
    // would drop out of the field list. The records below follow the same pattern.
    static constexpr auto fields() {
        return std::tuple_cat(
            CommonParameter::fields(),
            std::tuple{field("category", &AssetsParameter::category),
                       field("subCategory", &AssetsParameter::subCategory),
                       field("page", &AssetsParameter::page), field("pageSize", &AssetsParameter::pageSize),
                       field("assetId", &AssetsParameter::assetId)});
    }
};

// Like AssetsParameter, but without subCategory. A new member must also be named in fields(), or
// the field list does not know of it.
struct MaterialsParameter : CommonParameter {
    List<std::string> category;
    int page = 0;
    int pageSize = 0;
    int assetId = 0;

    static constexpr auto fields() {
        return std::tuple_cat(CommonParameter::fields(),
                              std::tuple{field("category", &MaterialsParameter::category),
                                         field("page", &MaterialsParameter::page),
                                         field("pageSize", &MaterialsParameter::pageSize),
                                         field("assetId", &MaterialsParameter::assetId)});
    }
};

// The type can be absent, since Text can hold no value. The parentId has no such state: left
// alone, it is 0.
struct TagsParameter : CommonParameter {
    Text type;
    int parentId = 0;

    static constexpr auto fields() {
        return std::tuple_cat(
            CommonParameter::fields(),
            std::tuple{field("type", &TagsParameter::type), field("parentId", &TagsParameter::parentId)});
    }
};

struct SyncAssetsParameter : CommonParameter {
    // Starts as an empty list, whereas the category lists above are left at the default of List,
    // so an untouched record already holds a list here.
    List<std::string> addresses = std::vector<std::string>{};

    static constexpr auto fields() {
        return std::tuple_cat(CommonParameter::fields(),
                              std::tuple{field("addresses", &SyncAssetsParameter::addresses)});
    }
};

// One record serves both saving and deleting, and its two fields together tell the cases apart: id
// 0 with presets is a new preset, an id without presets is a delete.
struct PresetParameter : CommonParameter {
    int presetId = 0;        // 0 saves a new preset
    Ref<UserPreset> presets; // none for a delete

    static constexpr auto fields() {
        return std::tuple_cat(CommonParameter::fields(),
                              std::tuple{field("presetId", &PresetParameter::presetId),
                                         field("presets", &PresetParameter::presets)});
    }
};

struct PresetsParameter : CommonParameter {
    int page = 0;
    int pageSize = 0;

    static constexpr auto fields() {
        return std::tuple_cat(CommonParameter::fields(),
                              std::tuple{field("page", &PresetsParameter::page),
                                         field("pageSize", &PresetsParameter::pageSize)});
    }
};

// The phone-number login, the password login and the verify-code request.
struct LoginParameter : CommonParameter {
    // Three calls share this record, so a caller fills the members that its own call needs and
    // leaves the rest at their defaults.
    int phoneCode = 0;
    Text mobile;
    Text password;
    Text code; // the SMS code

    static constexpr auto fields() {
        return std::tuple_cat(
            CommonParameter::fields(),
            std::tuple{field("phoneCode", &LoginParameter::phoneCode),
                       field("mobile", &LoginParameter::mobile), field("password", &LoginParameter::password),
                       field("code", &LoginParameter::code)});
    }
};

// Repeats the four members of LoginParameter instead of deriving from it, so a change to one of
// those keys has to be made in both records.
struct UserParameter : CommonParameter {
    int phoneCode = 0;
    Text mobile;
    Text code;
    Text password;
    Text username;
    Text avatar;

    static constexpr auto fields() {
        return std::tuple_cat(
            CommonParameter::fields(),
            std::tuple{field("phoneCode", &UserParameter::phoneCode), field("mobile", &UserParameter::mobile),
                       field("code", &UserParameter::code), field("password", &UserParameter::password),
                       field("username", &UserParameter::username), field("avatar", &UserParameter::avatar)});
    }
};

} // namespace pelmora::core
