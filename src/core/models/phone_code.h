#pragma once

#include "core/models/base_model.h"

namespace pelmora::core {

// One country calling code of the phone-number login.
struct PhoneCode : BaseModel {
    int code = 0; // such as 86
    Text country;
    Text icon;

    static constexpr auto fields() {
        return std::tuple{field("code", &PhoneCode::code), field("country", &PhoneCode::country),
                          field("icon", &PhoneCode::icon)};
    }
};

} // namespace pelmora::core
