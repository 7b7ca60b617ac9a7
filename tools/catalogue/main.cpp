// pelmora-catalogue: models the catalogue's characters, bodies, accessories, scenes and make-up and
// writes them as bundles with their listing, or renders look sheets of the faces; or adds an avatar
// made in a modelling tool to a catalogue folder.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <exception>
#include <fstream>
#include <iterator>

#include "output/avatar_import.h"
#include "output/catalogue_writer.h"
#include "output/look_sheet.h"

namespace {

// Reads the whole file in one go, in binary mode so that line endings arrive unchanged. An empty
// file gives an empty string; one that cannot be opened throws, which main turns into exit code 1.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// Runs one of two jobs: writing a whole catalogue (--out) or adding one avatar (--add). Ends with
// 0 on success, 1 when a job throws and 2 when neither job was asked for; a parse error or --help
// leaves through CLI11_PARSE before any work starts.
int main(int argc, char** argv) {
    CLI::App app{"Makes Pelmora's catalogue of avatars, scenes and outfits, or adds an avatar to one."};
    pelmora::catalogue::CatalogueOptions options;
    std::string looks;
    auto* out = app.add_option("--out", options.folder, "folder that receives the catalogue");
    app.add_option("--built-in", options.builtInFolder, "folder for the bundles that ship with the app")
        ->needs(out);
    app.add_option("--base-address", options.baseAddress, "address the catalogue is served from")->needs(out);
    app.add_option("--looks", looks,
                   "also render each face at rest and in strong expressions into this folder")
        ->needs(out);

    pelmora::catalogue::AvatarImport avatar;
    std::string recipeFile;
    auto* add = app.add_option("--add", avatar.bundle, "a glTF binary file (.glb) to add as an avatar")
                    ->check(CLI::ExistingFile)
                    ->excludes(out);
    app.add_option("--title", avatar.title, "the avatar's name in the app")->needs(add);
    app.add_option("--recipe", recipeFile,
                   "its recipe (a text file); one is made from its shape keys if none")
        ->check(CLI::ExistingFile)
        ->needs(add);
    std::string kind = "character";
    app.add_option("--kind", kind, "character (a whole one) or head (stands on a body); character by default")
        ->check(CLI::IsMember({"character", "head"}))
        ->needs(add);
    auto* into = app.add_option("--into", avatar.folder, "the catalogue folder that receives it")
                     ->check(CLI::ExistingDirectory)
                     ->needs(add);
    // The --into option already needs --add; this makes the tie hold both ways, and it has to wait
    // until `into` exists. Either one without the other is refused during parsing.
    add->needs(into);
    CLI11_PARSE(app, argc, argv);
    // An option converts to true when it was given on the command line. This catches a bare call,
    // which breaks none of the needs or excludes rules above.
    if (!*out && !*add) {
        fmt::print(stderr, "pelmora-catalogue: give --out DIR, or --add FILE.glb --title NAME --into DIR\n");
        return 2;
    }
    try {
        if (*add) {
            // The title is not tied to --add by a needs rule, so it is tested here; the test also
            // stops a title given as empty text.
            if (avatar.title.empty())
                throw std::runtime_error("--add needs --title");
            // The IsMember check lets only two words through, so whatever is not head is character
            // here.
            avatar.kind = kind == "head" ? pelmora::catalogue::AvatarKind::Head
                                         : pelmora::catalogue::AvatarKind::Character;
            if (!recipeFile.empty())
                avatar.recipe = readText(recipeFile);
            const auto added = pelmora::catalogue::importAvatar(avatar);
            fmt::print("{} \"{}\" as {}: its recipe moves {} blend shapes and {} joints\n",
                       added.replaced ? "Replaced" : "Added", avatar.title, added.key, added.drivenShapes,
                       added.drivenJoints);
            return 0;
        }
        const auto summary = pelmora::catalogue::writeCatalogue(options);
        // The sheets come after the catalogue, so a failed write throws past them.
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
