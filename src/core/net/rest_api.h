// The server's calls, one operation each. Every call fills the common fields of the caller's
// parameter record, posts it in the signed envelope to the API root plus the call's path, and
// returns a promise of the decrypted, parsed reply.
//
// A reply with any code resolves the promise: telling refusals apart is the caller's work. The
// promise rejects when no reply came, the status was not 200 (HttpManager), the reply does not
// decrypt or parse, or the request could not be built. An empty list written where a map belongs
// reads as an empty map in every answer. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/models/wire/parameters.h"
#include "core/models/wire/responses.h"
#include "platform/base/promise.h"
#include "platform/net/web_request.h"

namespace pelmora::core {

struct AssetRestApi {
    static Promise<AssetsResponse> FetchAssets(AssetsParameter& parameter);
    static Promise<MaterialsResponse> FetchMaterials(MaterialsParameter& parameter);
    static Promise<TagsResponse> FetchTags(TagsParameter& parameter);
    // Sent through the network component (BrindleNetworkManager), one request at a time; the reply
    // is handed over as it came, neither decrypted nor parsed, and nothing when none came.
    static void SyncAddressables(SyncAssetsParameter& parameter,
                                 std::function<void(const std::optional<net::Response>&)> callback);
};

struct UserPresetRestApi {
    static Promise<PresetResponse> PresetUpdate(PresetParameter& parameter);
    static Promise<PresetsResponse> FetchPresets(PresetsParameter& parameter);
    static Promise<PresetResponse> DeletePreset(PresetParameter& parameter);
};

struct UserRestApi {
    static Promise<UserResponse> LoginByMobile(LoginParameter& parameter);
    static Promise<UserResponse> LoginByPwd(LoginParameter& parameter);
    static Promise<VerifyCodeResponse> SendVerifyCode(LoginParameter& parameter);
    static Promise<UserResponse> Register(UserParameter& parameter);
    static Promise<PhoneCodesResponse> LoadPhoneCodes();
};

// A reply body decrypted and parsed as the reply record; throws on anything else. The calls above
// use it; it is the fuzz target of reply decoding.
template <class Response>
Response DecodeReply(std::string_view body);

} // namespace pelmora::core
