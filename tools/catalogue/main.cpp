// pelmora-catalogue: models the catalogue's characters, bodies, accessories, scenes and make-up and
// writes them as bundles with their listing, or renders look sheets of the faces.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <exception>

#include "output/catalogue_writer.h"
#include "output/look_sheet.h"

int main(int argc, char** argv) {
    CLI::App app{"Makes Pelmora's catalogue of avatars, scenes and outfits."};
    pelmora::catalogue::CatalogueOptions options;
    std::string looks;
    app.add_option("--out", options.folder, "folder that receives the catalogue")->required();
    app.add_option("--built-in", options.builtInFolder, "folder for the bundles that ship with the app");
    app.add_option("--base-address", options.baseAddress, "address the catalogue is served from");
    app.add_option("--looks", looks,
                   "also render each face at rest and in strong expressions into this folder");
    CLI11_PARSE(app, argc, argv);
    try {
        const auto summary = pelmora::catalogue::writeCatalogue(options);
        if (!looks.empty())
            pelmora::catalogue::writeLookSheets(looks);
        fmt::print("{} bundles; a dressed character has at most {} triangles\n", summary.bundles,
                   summary.largestDressedCharacter);
    } catch (const std::exception& error) {
        fmt::print(stderr, "pelmora-catalogue: {}\n", error.what());
        return 1;
    }
    return 0;
}
