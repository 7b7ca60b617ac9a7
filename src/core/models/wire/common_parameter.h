// The fields that every request carries, and the bare credentials record.
#pragma once

#include "core/models/base_model.h"

namespace pelmora::core {

// The device, described afresh before every request.
struct DeviceInfo {
    Text deviceId;
    Text platform; // "android", "ios", or empty elsewhere
    Text model;
    Text manufacture; // never set
    Text os;
    Text version;
    Text buildCode;

    static constexpr auto fields() {
        return std::tuple{field("deviceId", &DeviceInfo::deviceId),
                          field("platform", &DeviceInfo::platform),
                          field("model", &DeviceInfo::model),
                          field("manufacture", &DeviceInfo::manufacture),
                          field("os", &DeviceInfo::os),
                          field("version", &DeviceInfo::version),
                          field("buildCode", &DeviceInfo::buildCode)};
    }
};

// The base of every request's parameter record; its fields stand beside the request's own in one
// JSON object.
struct CommonParameter : BaseParameter {
    int _userId = 0;
    Text _token;
    Ref<DeviceInfo> _device;
    Text _locale; // "zh_CN" while a user is logged in

    static constexpr auto fields() {
        return std::tuple{
            field("_userId", &CommonParameter::_userId), field("_token", &CommonParameter::_token),
            field("_device", &CommonParameter::_device), field("_locale", &CommonParameter::_locale)};
    }
};

// The credentials alone, without device or locale.
struct GetParameter : BaseParameter {
    int _userId = 0;
    Text _token;

    static constexpr auto fields() {
        return std::tuple{field("_userId", &GetParameter::_userId), field("_token", &GetParameter::_token)};
    }
};

} // namespace pelmora::core
