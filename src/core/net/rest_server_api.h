// The store's server interface, answered by the REST calls against the configured server.
#pragma once

#include "core/store/services.h"

namespace pelmora::core {

// Implements the store's interface without any state of its own, by forwarding to the static REST
// calls and wrapping their replies in shared pointers. The parameters are taken by non-const
// reference because the call underneath writes the common fields into the caller's record before
// it is posted.
class RestServerApi : public ServerApi {
public:
    Promise<Ref<AssetsResponse>> FetchAssets(AssetsParameter& parameters) override;
    Promise<Ref<MaterialsResponse>> FetchMaterials(MaterialsParameter& parameters) override;
    Promise<Ref<UserResponse>> LoginByMobile(LoginParameter& parameters) override;
    Promise<Ref<UserResponse>> LoginByPwd(LoginParameter& parameters) override;
    Promise<Ref<VerifyCodeResponse>> SendVerifyCode(LoginParameter& parameters) override;
    Promise<Ref<PhoneCodesResponse>> LoadPhoneCodes() override;
    Promise<Ref<UserResponse>> Register(UserParameter& parameters) override;
    Promise<Ref<PresetResponse>> PresetUpdate(PresetParameter& parameters) override;
    Promise<Ref<PresetsResponse>> FetchPresets(PresetsParameter& parameters) override;
    Promise<Ref<PresetResponse>> DeletePreset(PresetParameter& parameters) override;
};

} // namespace pelmora::core
