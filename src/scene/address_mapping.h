// The address hook of the asset-bundle system: the two bundles that ship with the app come from
// its own bundle folder, and every remote bundle or catalogue comes from the API server under
// "/addressable", with a signed token of the stored user in the query.
//
// The token is appended as the serialiser writes it; the fetcher escapes the address before it
// goes out (web_bundle_fetcher.h). Every rewrite signs a new envelope, so one remote address maps
// to a different text each time. Main thread.
#pragma once

#include <string>

#include "platform/engine/bundles/asset_bundles.h"

namespace pelmora::scene {

// The internal id to use for the location. Throws std::invalid_argument for a remote address with
// no "/addressable/" past its scheme and host.
std::string MyCustomTransform(const engine::AssetLocation& location);

// Installs MyCustomTransform as the asset-bundle system's hook; once, after the first scene.
void SetInternalIdTransform();

} // namespace pelmora::scene
