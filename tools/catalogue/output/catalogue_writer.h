// Writes the whole catalogue into a folder, laid out as the local server serves it:
//
//   catalogue.json                    {"assets": [...], "tags": []}: every character with its
//                                     slots and what they offer, then every item on its own
//   addressable/content_catalog.json  {"bundles": {address: {"bundle", "sha256", "kind"}}}
//   addressable/bundles/<key>.prefab.glb
//   previews/<key>.png
//
// Bundle addresses are whole (base address, "/addressable/bundles/", file), so that the app's
// address hook sends them to its own server; preview addresses are relative to previews/, which
// the server makes whole. The two built-in bundles are also written into the app's bundle folder.
#pragma once

#include <filesystem>
#include <string>

namespace pelmora::catalogue {

struct CatalogueOptions {
    std::filesystem::path folder;
    std::filesystem::path builtInFolder; // where the app's own two bundles go; empty for none
    std::string baseAddress = "http://catalogue.pelmora";
    int previewSize = 256;
};

struct CatalogueSummary {
    int bundles = 0;
    std::size_t largestDressedCharacter = 0; // triangles: character, body and every accessory it offers
};

CatalogueSummary writeCatalogue(const CatalogueOptions& options);

} // namespace pelmora::catalogue
