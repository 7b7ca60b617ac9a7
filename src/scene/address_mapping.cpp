/*
 * Turns a location's internal id into the address to load from: a file in the runtime bundle
 * folder, a signed address on the API server, or the id unchanged.
 */
#include "scene/address_mapping.h"

#include <stdexcept>
#include <string_view>

#include "core/models/wire/common_parameter.h"
#include "core/net/crypto_utils.h"
#include "core/util/config.h"

namespace pelmora::scene {
namespace {

// Our build lays the two built-in bundles flat in the app's bundle folder.
struct BuiltInBundle {
    std::string_view marker;
    std::string_view file;
};
constexpr BuiltInBundle kBuiltInBundles[] = {
    {"a001_shark.prefab", "a001_shark.prefab.glb"},
    {"bg_002_ocean.prefab", "bg_002_ocean.prefab.glb"},
};

constexpr std::string_view kFolder = "/addressable/";
// Past "https://" and the first letter of the host.
constexpr std::size_t kFolderSearchStart = 9;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string signedToken() {
    core::GetParameter credentials;
    core::BuildUserInfo(credentials);
    return core::SealedEnvelope(credentials);
}

// Drops the host and whatever else precedes the first "/addressable/", strips that folder from the
// rest and puts one back in front: "/addressable/x/a" is cut to "/x/a" and goes out as the API
// prefix, "/addressable/x/a" and the token.
std::string serverAddress(const std::string& internalId) {
    const auto at = internalId.find(kFolder, kFolderSearchStart);
    if (at == std::string::npos)
        throw std::invalid_argument("a remote address without an /addressable/ folder");
    std::string rest = internalId.substr(at);
    for (auto found = rest.find(kFolder); found != std::string::npos; found = rest.find(kFolder, found + 1))
        rest.replace(found, kFolder.size(), "/");
    return core::Config::ApiUriPrefix() + "/addressable" + rest + "?token=" + signedToken();
}

} // namespace

std::string MyCustomTransform(const engine::AssetLocation& location) {
    const bool bundle = location.type == engine::ResourceType::AssetBundle;
    const std::string& id = location.internalId;
    // The built-in markers are tested before the remote check, so a bundle whose remote id
    // contains one still loads from the local folder.
    if (bundle)
        for (const auto& builtIn : kBuiltInBundles)
            if (contains(id, builtIn.marker))
                return (engine::asset_bundles::settings().runtimeFolder / builtIn.file).string();
    const bool remote = id.starts_with("http");
    if ((bundle && remote) || (remote && contains(id, "catalog")))
        return serverAddress(id);
    // Local ids pass through as they are, and so do remote ones that are neither a bundle nor a
    // catalogue.
    return id;
}

void SetInternalIdTransform() {
    engine::asset_bundles::setAddressHook(&MyCustomTransform);
}

} // namespace pelmora::scene
