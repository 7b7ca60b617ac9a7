// Writes the whole catalogue into a folder: the bundles, their preview pictures, the server's
// listing of assets and the content catalogue that gives each address its bundle and SHA-256.
//
//   assets.json            the listing: every character, with its slots and what they offer
//   content.json           {"bundles": {"<Kind>/<key>.prefab": {"bundle":
//   "<base>/addressable/bundles/<key>.prefab.glb",
//                                                              "sha256": "<hex>"}}}
//   bundles/<key>.prefab.glb  (the built-in ones also in the app's own bundle folder)
//   previews/<key>.png
#pragma once

#include <filesystem>
#include <string>

namespace pelmora::catalogue {

struct CatalogueOptions {
    std::filesystem::path folder;
    std::filesystem::path builtInFolder; // where the app's own two bundles go; empty for none
    std::string baseAddress = "http://127.0.0.1:8080";
    int previewSize = 256;
};

struct CatalogueSummary {
    int bundles = 0;
    std::size_t largestDressedCharacter = 0; // triangles: character, body and every accessory it offers
};

CatalogueSummary writeCatalogue(const CatalogueOptions& options);

} // namespace pelmora::catalogue
