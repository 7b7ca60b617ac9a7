#pragma once

#include "core/models/base_model.h"

namespace pelmora::core {

// The signed-in user, as the login and registration replies carry it and as it is stored.
struct UserInfo : BaseModel {
    int userId = 0;
    Text username;
    Text token;
    Text mobile;
    int phoneCode = 0;
    Text avatar;

    static constexpr auto fields() {
        return std::tuple{field("userId", &UserInfo::userId),       field("username", &UserInfo::username),
                          field("token", &UserInfo::token),         field("mobile", &UserInfo::mobile),
                          field("phoneCode", &UserInfo::phoneCode), field("avatar", &UserInfo::avatar)};
    }
};

} // namespace pelmora::core
