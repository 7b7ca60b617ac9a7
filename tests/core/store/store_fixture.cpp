/*
 * Supplies the scripted server's request mechanism and sample assets for the store tests. A
 * request hands back an open promise at once and queues a function that settles it when the test
 * answers.
 */
#include "store_fixture.h"

#include "core/models/model_json.h"

namespace pelmora::core {

template <class Response>
Promise<Ref<Response>> ScriptedServer::call(const char* name) {
    // Thrown before anything is recorded, so calls and pending stay as they were.
    if (throwWhileBuilding)
        throw std::runtime_error("cannot build the request");
    calls.emplace_back(name);
    Promise<Ref<Response>> promise;
    // The queued copy of the promise settles the one returned to the caller.
    pending.push_back([promise](const std::string* json) mutable {
        if (!json) {
            promise.reject(std::runtime_error("NetworkError"));
        } else if (*json == "null") {
            promise.resolve(nullptr);
        } else {
            promise.resolve(std::make_shared<Response>(parseJsonString<Response>(*json)));
        }
    });
    return promise;
}

// The template's body is visible only in this source file, so a reply type used by the header's
// overrides needs its instantiation here or linking fails.
template Promise<Ref<AssetsResponse>> ScriptedServer::call<AssetsResponse>(const char*);
template Promise<Ref<MaterialsResponse>> ScriptedServer::call<MaterialsResponse>(const char*);
template Promise<Ref<UserResponse>> ScriptedServer::call<UserResponse>(const char*);
template Promise<Ref<VerifyCodeResponse>> ScriptedServer::call<VerifyCodeResponse>(const char*);
template Promise<Ref<PhoneCodesResponse>> ScriptedServer::call<PhoneCodesResponse>(const char*);
template Promise<Ref<PresetResponse>> ScriptedServer::call<PresetResponse>(const char*);
template Promise<Ref<PresetsResponse>> ScriptedServer::call<PresetsResponse>(const char*);

// For id 2 the picture's address ends in "2.png".
Ref<Asset> pictured(int id, std::string title) {
    auto asset = std::make_shared<Asset>();
    asset->id = id;
    asset->title = std::move(title);
    auto picture = std::make_shared<AssetPreview>();
    picture->url = "https://pictures/" + std::to_string(id) + ".png";
    asset->preview = std::vector{picture};
    return asset;
}

} // namespace pelmora::core
