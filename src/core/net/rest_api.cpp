/*
 * Funnels the promise-returning operations through one template, call, which completes the
 * caller's record, seals and posts it, and chains decryption and parsing onto the reply body.
 * SyncAddressables goes another way: it posts through the network component and passes the raw
 * reply to a callback. DecodeReply applies the same decryption and parsing to a body given
 * directly, so both routes meet in parseReply and share its depth limit.
 */
#include "core/net/rest_api.h"

#include "core/models/model_json.h"
#include "core/net/brindle_network_manager.h"
#include "core/net/crypto_utils.h"
#include "core/net/http_manager.h"
#include "core/util/config.h"
#include "platform/base/log.h"

namespace pelmora::core {
namespace {

// Chosen per operation: with Message the decrypted reply goes to the debug log, with Quiet it is
// not logged here.
enum class ReplyLog { Quiet, Message };

// Deeper than any reply of the server; the records' readers recurse as deep as the text nests.
constexpr std::size_t maximumReplyDepth = 128;

template <class Response>
Response parseReply(const std::string& plain) {
    const Json document = parseJsonText(plain);
    // Checked between parsing and fromJson because the record readers recurse with the nesting: a
    // depth of 128 is still read, while 129 throws before any reader starts.
    if (nestingDepth(document) > maximumReplyDepth)
        throw JsonError("the reply nests too deeply");
    return fromJson<Response>(document);
}

// The common shape of a call. A failure while the request is built rejects the promise too, so
// that the caller has one failure path.
template <class Response, class Parameter>
Promise<Response> call(const char* path, Parameter& parameter, ReplyLog replyLog = ReplyLog::Quiet) {
    Promise<std::string> body;
    try {
        // Must run before SealedEnvelope, which is built from the same record; fields filled later
        // would not be in the posted text. The caller's own record is changed.
        BuildUserInfo(parameter);
        body =
            HttpManager::resume(HttpManager::POST(Config::ApiUriPrefix() + path, SealedEnvelope(parameter)));
    } catch (...) {
        return Promise<Response>::rejected(std::current_exception());
    }
    // The handler captures the log choice by value and nothing else, since it runs after this
    // function has returned and the parameter record may be gone by then. An exception thrown
    // inside it rejects the returned promise.
    return body.then([replyLog](const std::string& reply) {
        const std::string plain = CryptoUtils::AescbcDecrypt(reply);
        // Logged before parsing, so the text of a reply that then fails to parse is still in the
        // log.
        if (replyLog == ReplyLog::Message)
            log::debugMessage(plain);
        return parseReply<Response>(plain);
    });
}

} // namespace

template <class Response>
Response DecodeReply(std::string_view body) {
    return parseReply<Response>(CryptoUtils::AescbcDecrypt(std::string(body)));
}

// The template's body is visible only in this source file, so each reply type that others decode
// needs its line here; without one, their use of it fails to link.
template AssetsResponse DecodeReply(std::string_view);
template MaterialsResponse DecodeReply(std::string_view);
template TagsResponse DecodeReply(std::string_view);
template SyncAssetsResponse DecodeReply(std::string_view);
template PresetResponse DecodeReply(std::string_view);
template PresetsResponse DecodeReply(std::string_view);
template UserResponse DecodeReply(std::string_view);
template VerifyCodeResponse DecodeReply(std::string_view);
template PhoneCodesResponse DecodeReply(std::string_view);

Promise<AssetsResponse> AssetRestApi::FetchAssets(AssetsParameter& parameter) {
    return call<AssetsResponse>("/assets", parameter);
}

Promise<MaterialsResponse> AssetRestApi::FetchMaterials(MaterialsParameter& parameter) {
    return call<MaterialsResponse>("/asset-materials", parameter, ReplyLog::Message);
}

Promise<TagsResponse> AssetRestApi::FetchTags(TagsParameter& parameter) {
    return call<TagsResponse>("/asset-tags", parameter, ReplyLog::Message);
}

void AssetRestApi::SyncAddressables(SyncAssetsParameter& parameter,
                                    std::function<void(const std::optional<net::Response>&)> callback) {
    // Outside the promise path: an exception from building the request, or the one below for a
    // missing manager, reaches the caller directly and the callback is not called.
    BuildUserInfo(parameter);
    auto manager = BrindleNetworkManager::Instance();
    if (!manager)
        throw std::logic_error("the network component is gone while the app quits");
    manager->resume(manager->POST(Config::ApiUriPrefix() + "/assets/addressable", SealedEnvelope(parameter)),
                    std::move(callback));
}

Promise<PresetResponse> UserPresetRestApi::PresetUpdate(PresetParameter& parameter) {
    return call<PresetResponse>("/users/profile/presets/update", parameter);
}

Promise<PresetsResponse> UserPresetRestApi::FetchPresets(PresetsParameter& parameter) {
    return call<PresetsResponse>("/users/profile/presets", parameter);
}

Promise<PresetResponse> UserPresetRestApi::DeletePreset(PresetParameter& parameter) {
    return call<PresetResponse>("/users/profile/presets/delete", parameter);
}

Promise<UserResponse> UserRestApi::LoginByMobile(LoginParameter& parameter) {
    return call<UserResponse>("/users/login/by-code", parameter);
}

Promise<UserResponse> UserRestApi::LoginByPwd(LoginParameter& parameter) {
    return call<UserResponse>("/users/login", parameter);
}

Promise<VerifyCodeResponse> UserRestApi::SendVerifyCode(LoginParameter& parameter) {
    return call<VerifyCodeResponse>("/users/login/verify-code", parameter);
}

Promise<UserResponse> UserRestApi::Register(UserParameter& parameter) {
    return call<UserResponse>("/users/register", parameter);
}

Promise<PhoneCodesResponse> UserRestApi::LoadPhoneCodes() {
    // A local record is enough, because call seals it into the request before returning.
    CommonParameter parameter;
    return call<PhoneCodesResponse>("/common/country-codes", parameter);
}

} // namespace pelmora::core
