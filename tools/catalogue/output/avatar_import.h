// Adds an avatar made in a modelling tool (a glTF binary file with morph targets and joints) to a
// catalogue folder as one more character or head, beside everything the folder holds already.
//
// The file is read back through the engine's bundle loader. Unless it carries a retargeter of its
// own, it is given one: a root named after the title holds the file's scene with its neck moved
// to the origin, where the catalogue's characters stand, and a node `HeadTurn` is put above the
// head joint, so that the head pose turns a model exported facing glTF's +z the way it turns the
// catalogue's own characters. Its recipe, given or made for the shapes and joints the model has,
// is compiled by the app's recipe compiler against the model; a name it cannot resolve is an
// error. Then the bundle, its digest, a preview and the listing are written, each to a temporary
// file first and renamed into place only once all of them are written, so that a failure leaves
// the folder as it was. Adding the same title again replaces the earlier one.
//
// Main thread only; it draws the preview offscreen, so no other studio may be alive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace pelmora::catalogue {

enum class AvatarKind { Character, Head };

inline constexpr const char* kHeadTurn = "HeadTurn";

struct AvatarImport {
    std::filesystem::path bundle;      // the .glb file
    std::string title;                 // shown in the app; also names the root node
    std::optional<std::string> recipe; // the recipe's text; made from the model's shapes when none
    AvatarKind kind = AvatarKind::Character;
    std::filesystem::path folder; // the catalogue folder
    int previewSize = 256;
};

struct ImportedAvatar {
    std::string key; // file names: <key>.prefab.glb, <key>.png
    std::string address;
    bool replaced = false;        // an earlier avatar of the same title made way
    bool ownRetargeter = false;   // the file carried its recipe; it was written unchanged
    std::size_t drivenShapes = 0; // blend shapes that the recipe moves
    std::size_t drivenJoints = 0; // joints that it turns or moves
};

// Bad input: a file that does not load, a model without morph targets, a recipe that does not fit
// the model, a folder that is no catalogue. Nothing has been written when it is thrown.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ImportedAvatar importAvatar(const AvatarImport& request);

} // namespace pelmora::catalogue
