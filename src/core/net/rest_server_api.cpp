/*
 * Adapts the REST calls to the store's interface, whose promises carry shared pointers instead of
 * plain records. Each method starts the matching static call and passes its promise to shared,
 * which moves the answer to the heap. No state is kept between calls, and parsing and failure
 * handling stay with the REST layer.
 */
#include "core/net/rest_server_api.h"

#include "core/net/rest_api.h"

namespace pelmora::core {
namespace {

// Response is deduced from the promise passed in, so the methods below need not name it.
template <class Response>
Promise<Ref<Response>> shared(Promise<Response> reply) {
    // The handler sees the reply through a const reference, so the record is copied into the new
    // shared object, which then lives as long as its holders.
    return reply.then([](const Response& response) { return std::make_shared<Response>(response); });
}

} // namespace

Promise<Ref<AssetsResponse>> RestServerApi::FetchAssets(AssetsParameter& parameters) {
    return shared(AssetRestApi::FetchAssets(parameters));
}

Promise<Ref<MaterialsResponse>> RestServerApi::FetchMaterials(MaterialsParameter& parameters) {
    return shared(AssetRestApi::FetchMaterials(parameters));
}

Promise<Ref<UserResponse>> RestServerApi::LoginByMobile(LoginParameter& parameters) {
    return shared(UserRestApi::LoginByMobile(parameters));
}

Promise<Ref<UserResponse>> RestServerApi::LoginByPwd(LoginParameter& parameters) {
    return shared(UserRestApi::LoginByPwd(parameters));
}

Promise<Ref<VerifyCodeResponse>> RestServerApi::SendVerifyCode(LoginParameter& parameters) {
    return shared(UserRestApi::SendVerifyCode(parameters));
}

Promise<Ref<PhoneCodesResponse>> RestServerApi::LoadPhoneCodes() {
    return shared(UserRestApi::LoadPhoneCodes());
}

Promise<Ref<UserResponse>> RestServerApi::Register(UserParameter& parameters) {
    return shared(UserRestApi::Register(parameters));
}

Promise<Ref<PresetResponse>> RestServerApi::PresetUpdate(PresetParameter& parameters) {
    return shared(UserPresetRestApi::PresetUpdate(parameters));
}

Promise<Ref<PresetsResponse>> RestServerApi::FetchPresets(PresetsParameter& parameters) {
    return shared(UserPresetRestApi::FetchPresets(parameters));
}

Promise<Ref<PresetResponse>> RestServerApi::DeletePreset(PresetParameter& parameters) {
    return shared(UserPresetRestApi::DeletePreset(parameters));
}

} // namespace pelmora::core
