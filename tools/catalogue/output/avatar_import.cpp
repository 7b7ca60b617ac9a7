/*
 * Imports an avatar from a glTF binary into a catalogue folder. A bundle that already carries a
 * retargeter keeps its bytes; a plain one is instantiated, given a new root, a turning node above
 * its head and a retargeter with a recipe, and encoded again. Either way the recipe is compiled
 * against a fresh instance of the final bytes, an entry modelled on an existing character is put
 * in the catalogue, and a preview is drawn. Only after all of that are files staged and renamed
 * into place, so a failure in the earlier steps leaves the folder as it was.
 */
#include "output/avatar_import.h"

#include <fmt/format.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "facetrack/quorvel_retargeter.h"
#include "facetrack/recipe.h"
#include "facetrack/recipe_locators.h"
#include "model/pose.h"
#include "model/recipe.h"
#include "modules/quorvel/blend_shapes.h"
#include "output/bundle_writer.h"
#include "output/png.h"
#include "output/studio.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/bundles/loaded_bundle.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::catalogue {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quaternion;
using engine::Vector3;

// The type name by which a retargeter is recognised in a node's extras, and under which fit() adds
// one; the two must agree.
constexpr const char* kRetargeter = "QuorvelRetargeter";
constexpr const char* kNeckSocket = "NeckSocket";
// The app turns every character's head source up by this much (see the scene's AR manager); the
// catalogue's heads rest turned down as far, and so does an imported one.
constexpr float kHeadSourceTilt = 15;
// Used when the catalogue lists no bundle to take the address from.
constexpr const char* kDefaultBaseAddress = "http://catalogue.pelmora";
// Serves both ways: baseAddress cuts existing addresses at this text, and importAvatar joins it to
// the base again for the new bundle.
constexpr const char* kBundleFolder = "/addressable/bundles/";

std::vector<std::uint8_t> readFile(const fs::path& path) {
    // Opened at the end so that the first position read is the file's size; the stream then goes
    // back to the start for the data.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw ImportError(fmt::format("cannot read {}", path.string()));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw ImportError(fmt::format("cannot read {}", path.string()));
    return bytes;
}

Json readJson(const fs::path& path) {
    const auto bytes = readFile(path);
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        // The parser's message alone would not say which of the catalogue's files is broken, so
        // the path is put in front.
        throw ImportError(fmt::format("{} is not JSON: {}", path.string(), error.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// The file's layout: a 12-byte header, then chunks of a length, a type and data padded to 4 bytes.
// The engine's loader has already accepted the bytes; the JSON chunk is edited, the binary chunk
// goes through untouched.

constexpr std::uint32_t kGlbMagic = 0x46546C67;    // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"

struct Glb {
    Json json;
    // No value means that the file had no binary chunk, which differs from an empty one: encodeGlb
    // writes a chunk only when there is a value.
    std::optional<std::vector<std::uint8_t>> binary;
};

// Reads a little-endian word whatever the machine's byte order. It does not check the range, so
// the caller must know that four bytes follow.
std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// The lowest byte goes first, the reverse of wordAt: 2 is written as 02 00 00 00.
void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

Glb readGlb(const std::vector<std::uint8_t>& bytes) {
    // Twenty bytes are the file header of 12 and the 8 of the first chunk's header, the least that
    // a file with a JSON chunk can have.
    if (bytes.size() < 20 || wordAt(bytes, 0) != kGlbMagic)
        throw ImportError("it is not a glTF binary file");
    Glb glb;
    bool json = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t length = wordAt(bytes, at), type = wordAt(bytes, at + 4);
        at += 8;
        // Compared by subtraction, as adding a huge length to the position could wrap round where
        // sizes have 32 bits. The loop's condition has made sure that the position is within the
        // bytes.
        if (length > bytes.size() - at)
            throw ImportError("a chunk of the file runs past its end");
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        // The first chunk of each type counts. Chunks of other types are passed over and so do not
        // appear in what encodeGlb writes.
        if (type == kJsonChunk && !json) {
            glb.json = Json::parse(begin, begin + static_cast<std::ptrdiff_t>(length));
            json = true;
        } else if (type == kBinaryChunk && !glb.binary) {
            glb.binary.emplace(begin, begin + static_cast<std::ptrdiff_t>(length));
        }
        at += length;
    }
    if (!json)
        throw ImportError("the file has no JSON chunk");
    return glb;
}

std::vector<std::uint8_t> encodeGlb(const Glb& glb) {
    std::string text = glb.json.dump();
    // The format wants chunks aligned to 4 bytes, with spaces after JSON and zeros after binary
    // data, and the padding counted in the length. A text of 1001 bytes and a binary of 50 become
    // 1004 and 52, and the total is 12 + 8 + 1004 + 8 + 52 = 1084.
    while (text.size() % 4 != 0)
        text += ' ';
    std::vector<std::uint8_t> binary = glb.binary.value_or(std::vector<std::uint8_t>{});
    while (binary.size() % 4 != 0)
        binary.push_back(0);
    const std::size_t total = 12 + 8 + text.size() + (glb.binary ? 8 + binary.size() : 0);
    std::vector<std::uint8_t> out;
    out.reserve(total);
    putWord(out, kGlbMagic);
    // The version of the glTF container.
    putWord(out, 2);
    putWord(out, static_cast<std::uint32_t>(total));
    putWord(out, static_cast<std::uint32_t>(text.size()));
    putWord(out, kJsonChunk);
    out.insert(out.end(), text.begin(), text.end());
    if (glb.binary) {
        putWord(out, static_cast<std::uint32_t>(binary.size()));
        putWord(out, kBinaryChunk);
        out.insert(out.end(), binary.begin(), binary.end());
    }
    return out;
}

// glTF is right-handed and the app left-handed: z is mirrored.
Json gltfTranslation(Vector3 v) {
    return Json::array({v.x, v.y, -v.z});
}
// Mirroring z reverses turns about x and y and keeps those about z: 90 degrees about y, (0, 0.707,
// 0, 0.707), becomes (0, -0.707, 0, 0.707).
Json gltfRotation(Quaternion q) {
    return Json::array({-q.x, -q.y, q.z, q.w});
}
// Both sides are in the app's space, so nothing is mirrored; only the order differs, as glm's
// constructor takes w first.
glm::quat glmRotation(Quaternion q) {
    return {q.w, q.x, q.y, q.z};
}

// ---------------------------------------------------------------------------------------------
// The model as the engine made it, beside its glTF nodes.

struct Instance {
    engine::Ref<engine::GameObject> root;
    std::vector<engine::Transform*> byNode; // glTF node -> object; null for nodes not in the scene

    // The instance owns the objects and destroys them at its end, after which the pointers in
    // byNode no longer hold. A copy would destroy the same root a second time, so copying is ruled
    // out.
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        if (root)
            engine::destroyImmediate(root);
    }
};

// Reads the scene that the document names, or the first when it names none. The answer follows the
// document's current state: once fit() has changed the scene, it is the new root alone.
std::vector<int> sceneRoots(const Json& gltf) {
    if (!gltf.contains("scenes") || gltf["scenes"].empty())
        throw ImportError("it has no scene");
    const int scene = gltf.value("scene", 0);
    std::vector<int> roots;
    for (const auto& node : gltf["scenes"].at(static_cast<std::size_t>(scene)).value("nodes", Json::array()))
        roots.push_back(node.get<int>());
    return roots;
}

std::vector<int> childrenOf(const Json& gltf, int node) {
    std::vector<int> children;
    for (const auto& child : gltf["nodes"][static_cast<std::size_t>(node)].value("children", Json::array()))
        children.push_back(child.get<int>());
    return children;
}

void instantiate(const std::vector<std::uint8_t>& bytes, const Json& gltf, const std::string& label,
                 Instance& instance) {
    // The result goes into the caller's instance and not into a return value, so that the objects
    // already made are destroyed with it when a mismatch below throws.
    const auto bundle = engine::asset_bundles::parse(std::as_bytes(std::span(bytes)), label);
    {
        // The app's components are not made here; the engine names each one it skips.
        log::Capture quiet;
        instance.root = engine::asset_bundles::instantiate(*bundle);
    }
    const auto roots = sceneRoots(gltf);
    instance.byNode.assign(gltf["nodes"].size(), nullptr);
    // Walks the file's nodes and the engine's objects side by side, pairing them by their order
    // among siblings. Names are not compared; a differing number of children is what shows that
    // the pairing cannot be right.
    const std::function<void(int, engine::Transform&)> match = [&](int node, engine::Transform& object) {
        instance.byNode[static_cast<std::size_t>(node)] = &object;
        const auto children = childrenOf(gltf, node);
        if (children.size() != object.childCount())
            throw ImportError("the engine made another hierarchy than the file describes");
        for (std::size_t i = 0; i < children.size(); ++i)
            match(children[i], object.child(i));
    };
    // A single scene root is the instance's root object itself; with several, the instance's root
    // is an extra object that holds them.
    if (roots.size() == 1) {
        match(roots[0], instance.root->transform());
    } else {
        if (roots.size() != instance.root->transform().childCount())
            throw ImportError("the engine made another hierarchy than the file describes");
        for (std::size_t i = 0; i < roots.size(); ++i)
            match(roots[i], instance.root->transform().child(i));
    }
}

// The first node of that name, depth first, in any letter case; -1 for none.
int findNode(const Json& gltf, const std::string& name) {
    // The search starts at the scene's roots, so a node outside the scene is not found even if it
    // has the name.
    const std::string wanted = lowerCase(name);
    std::function<int(int)> search = [&](int node) {
        if (lowerCase(gltf["nodes"][static_cast<std::size_t>(node)].value("name", "")) == wanted)
            return node;
        for (int child : childrenOf(gltf, node))
            if (const int found = search(child); found >= 0)
                return found;
        return -1;
    };
    for (int root : sceneRoots(gltf))
        if (const int found = search(root); found >= 0)
            return found;
    return -1;
}

// A glTF node lists its children but not its parent, so the child lists are scanned until one
// holds the node; -1 when none does.
int parentOf(const Json& gltf, int node) {
    for (std::size_t i = 0; i < gltf["nodes"].size(); ++i)
        for (int child : childrenOf(gltf, static_cast<int>(i)))
            if (child == node)
                return static_cast<int>(i);
    return -1;
}

// The path of a node below the retargeter's root, as a recipe names it.
std::string pathOf(const Json& gltf, int node, int root) {
    // Climbs from the node and puts each name in front, leaving out the root's own: below a root
    // "Mia", the joint in Hips, then Neck, gives "Hips/Neck". It reads the document as edited so
    // far, so nodes inserted earlier are part of the path.
    std::string path;
    for (int at = node; at >= 0 && at != root; at = parentOf(gltf, at))
        path =
            gltf["nodes"][static_cast<std::size_t>(at)].value("name", "") + (path.empty() ? "" : "/" + path);
    return path;
}

bool carriesRetargeter(const Json& node) {
    // Extras may hold anything, and reading a value by key from something that is not an object
    // throws, so the kinds are tested first.
    if (!node.contains("extras") || !node["extras"].is_object() || !node["extras"].contains("components"))
        return false;
    const auto& components = node["extras"]["components"];
    return components.is_array() && std::any_of(components.begin(), components.end(), [](const Json& c) {
               return c.is_object() && c.value("type", "") == kRetargeter;
           });
}

// The node of the mesh with the most blend shapes: make-up goes there.
std::string meshWithMostShapes(engine::GameObject& root) {
    std::string name;
    int most = 0;
    // A mesh must have more shapes than the best so far, so the first wins a tie, and a model
    // without blend shapes gives an empty name.
    for (const auto& renderer : root.getComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        if (renderer->sharedMesh() && renderer->sharedMesh()->blendShapeCount() > most) {
            most = renderer->sharedMesh()->blendShapeCount();
            name = renderer->gameObject().name();
        }
    return name;
}

// ---------------------------------------------------------------------------------------------
// Fitting a plain export to the app.

struct Fitted {
    Glb glb;
    int root = -1;                          // the retargeter's node
    std::string headName;                   // of the node that the head pose turns; empty for none
    glm::quat headLookingAhead{1, 0, 0, 0}; // its local turn when the face looks into the camera
    std::string skinNode;                   // the mesh node with the most blend shapes: make-up goes there
};

void moveBy(Json& node, Vector3 offset) {
    // glTF gives a node either a matrix or separate parts. The matrix is stored by columns, so its
    // elements 12 to 14 are the translation. The offset comes in app space and is mirrored: (0,
    // -1.5, 0.2) adds (0, -1.5, -0.2).
    if (node.contains("matrix")) {
        const Json t = gltfTranslation(offset);
        for (std::size_t k = 0; k < 3; ++k)
            node["matrix"][12 + k] = node["matrix"][12 + k].get<double>() + t[k].get<double>();
        return;
    }
    Json translation = node.value("translation", Json::array({0.0, 0.0, 0.0}));
    const Json t = gltfTranslation(offset);
    for (std::size_t k = 0; k < 3; ++k)
        translation[k] = translation[k].get<double>() + t[k].get<double>();
    node["translation"] = translation;
}

// The fields other than the recipe are the same for every imported avatar. The text is parsed
// again in fit(), which stores the settings as an object.
std::string retargeterSettings(const std::string& recipe) {
    return Json{{"Recipe", recipe},
                {"FixHeadPosition", true},
                {"RotateHead180", true},
                {"Blend", 0.7},
                {"PuffMultiplier", 100}}
        .dump();
}

// A plain export faces glTF's +z, which the loader makes -z: the viewer. The head pose is made for
// a head whose parent turns it half round, as the catalogue's characters are built, so the head
// joint goes under a node that turns it so in the world, and itself turns back; it also turns
// down by as much as the app turns the head source up. Nothing moves on the screen.
Fitted fit(Glb glb, const Instance& original, const std::string& title,
           const std::optional<std::string>& givenRecipe) {
    Fitted fitted;
    Json& gltf = glb.json;
    Json& nodes = gltf["nodes"];
    // Positions and rotations are read from the instance made before any edit. Its node numbers
    // stay right throughout, because new nodes are only appended to the document.
    const auto transformOf = [&](int node) -> engine::Transform& {
        auto* found = original.byNode.at(static_cast<std::size_t>(node));
        if (!found)
            throw ImportError("a node of the scene was not made");
        return *found;
    };

    // Names are reduced to the form that modelledFaceRecipe looks up: "Face.Blink_L" is kept as
    // "blink_l". Being a set, it holds a shape once even if several meshes have it.
    ModelledFace face;
    for (const auto& renderer : original.root->getComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        if (const auto& mesh = renderer->sharedMesh())
            for (int s = 0; s < mesh->blendShapeCount(); ++s)
                face.shapes.insert(
                    std::string(facetrack::lastComponent(lowerCase(mesh->getBlendShapeName(s)), '.')));
    fitted.skinNode = meshWithMostShapes(*original.root);

    const int head = findNode(gltf, "Head");
    const int neck = findNode(gltf, "Neck");
    // The point that becomes the new root's origin: the neck if there is one, else the head, else
    // the origin as it was. The preview hangs a head on a body's neck socket by this root.
    const Vector3 origin = neck >= 0   ? transformOf(neck).position()
                           : head >= 0 ? transformOf(head).position()
                                       : Vector3::zero();

    // The old scene roots become the children of the new root, so they have to be read before the
    // scene is pointed at that root below.
    Json root{
        {"name", title}, {"children", sceneRoots(gltf)}, {"extras", Json{{"components", Json::array()}}}};
    // For a node at the top, local and world positions are the same, so moving these by the
    // negated origin is enough and everything below follows. With a neck at height 1.5, the top
    // nodes go down by 1.5.
    for (int child : sceneRoots(gltf))
        moveBy(nodes[static_cast<std::size_t>(child)], -origin);
    nodes.push_back(root);
    fitted.root = static_cast<int>(nodes.size()) - 1;
    auto& scenes = gltf["scenes"];
    scenes[static_cast<std::size_t>(gltf.value("scene", 0))]["nodes"] = Json::array({fitted.root});

    if (head >= 0) {
        engine::Transform& joint = transformOf(head);
        // Rotations here are in the world, and a head without a parent counts as having one that
        // does not turn.
        const Quaternion parent = joint.parent() ? joint.parent()->rotation() : Quaternion::identity();
        const Quaternion halfRound = Quaternion::angleAxis(180, Vector3::up());
        const Quaternion ahead = joint.rotation();
        // The parent's inverse cancels the parent's own rotation, so in the world this node is
        // turned by exactly 180 degrees about up, however the bones above it are turned.
        Json turn{{"name", kHeadTurn},
                  {"rotation", gltfRotation(Quaternion::inverse(parent) * halfRound)},
                  {"children", Json::array({head})}};
        // The new node takes over the head's place as well; the head's own translation is erased
        // below, or the offset from the neck would count twice.
        if (joint.localPosition() != Vector3::zero())
            turn["translation"] = gltfTranslation(joint.localPosition());
        const int parentNode = parentOf(gltf, head);
        nodes.push_back(turn);
        const int turnNode = static_cast<int>(nodes.size()) - 1;
        // Looked up only after the push, since growing the array may move its elements and leave
        // earlier references to nodes dangling.
        Json& siblings =
            nodes[static_cast<std::size_t>(parentNode >= 0 ? parentNode : fitted.root)]["children"];
        // The head's number is replaced where it stands: the head must hang below the turning node
        // alone, and its siblings keep their order.
        for (auto& sibling : siblings)
            if (sibling.get<int>() == head)
                sibling = turnNode;
        if (parentNode < 0) // a head at the top was moved with the others; its turn now carries that
            moveBy(nodes[static_cast<std::size_t>(turnNode)], -origin);

        Json& headNode = nodes[static_cast<std::size_t>(head)];
        const Vector3 scale = joint.localScale();
        // A matrix may not stand beside the separate parts written here, so it goes, and whatever
        // scale it held is written out from the joint below.
        headNode.erase("matrix");
        headNode.erase("translation");
        // The turning node's half turn times its inverse cancels out, which leaves the head's
        // original world rotation, changed only by the tilt. The tilt stands to the left, so it
        // applies in the frame of the turning node and not in the head's own.
        headNode["rotation"] = gltfRotation(Quaternion::angleAxis(-kHeadSourceTilt, Vector3::right()) *
                                            Quaternion::inverse(halfRound) * ahead);
        if (scale != Vector3::one())
            headNode["scale"] = Json::array({scale.x, scale.y, scale.z});
        fitted.headName = headNode.value("name", "");
        // The same turn without the tilt. The preview sets it on the head directly to show the
        // face as the file had it.
        fitted.headLookingAhead = glmRotation(Quaternion::inverse(halfRound) * ahead);
        // Taken after the turning node is in the tree, so that the path leads through it; a path
        // read earlier would no longer lead to the head.
        face.headPath = pathOf(gltf, head, fitted.root);
    }
    for (std::size_t e = 0; e < 2; ++e) {
        const int eye = findNode(gltf, e == 0 ? "Eye_L" : "Eye_R");
        if (eye < 0)
            continue;
        engine::Transform& joint = transformOf(eye);
        // The path follows the edited tree, while the parent's rotation comes from the original
        // instance, where the face still looks ahead as in the file. The recipe needs that
        // rotation to express up and right in the frame of the eye's parent.
        face.eyes[e] = ModelledFace::Eye{
            .path = pathOf(gltf, eye, fitted.root),
            .parentRotation =
                glmRotation(joint.parent() ? joint.parent()->rotation() : Quaternion::identity())};
    }

    // A recipe given with the request replaces the generated one as a whole; nothing of the two is
    // mixed.
    const std::string recipe = givenRecipe ? *givenRecipe : modelledFaceRecipe(face);
    nodes[static_cast<std::size_t>(fitted.root)]["extras"]["components"].push_back(
        Json{{"type", kRetargeter}, {"settings", Json::parse(retargeterSettings(recipe))}});
    // The names gltf and nodes refer into this document, so it is moved out only after the last
    // edit.
    fitted.glb = std::move(glb);
    return fitted;
}

// ---------------------------------------------------------------------------------------------
// The recipe, compiled by the app's compiler against the model as the app will hold it.

struct Driven {
    std::size_t shapes = 0;
    std::size_t joints = 0;
};

Driven compileAgainst(const std::vector<std::uint8_t>& bytes, const Json& gltf, int retargeterNode,
                      const std::string& label) {
    // A new instance is made from the encoded bytes, not the one that fit() measured, so the
    // recipe meets the hierarchy exactly as the written file gives it.
    Instance instance;
    instantiate(bytes, gltf, label, instance);
    engine::Transform* holder = instance.byNode.at(static_cast<std::size_t>(retargeterNode));
    const auto& node = gltf["nodes"][static_cast<std::size_t>(retargeterNode)];
    std::string settings;
    for (const auto& component : node["extras"]["components"])
        if (component.value("type", "") == kRetargeter)
            settings = component.value("settings", Json::object()).dump();
    // Instantiating leaves the app's components out, so the retargeter is added by hand and given
    // the settings that stand in the file.
    auto retargeter = holder->gameObject().addComponent<facetrack::QuorvelRetargeter>();
    try {
        retargeter->applySettings(settings);
    } catch (const std::exception& error) {
        throw ImportError(fmt::format("the settings of its {} do not read: {}", kRetargeter, error.what()));
    }
    if (!retargeter->recipe || retargeter->recipe->empty())
        throw ImportError(fmt::format("its {} has no recipe", kRetargeter));

    // Options that bear on compiling come from the component's settings, so an avatar with a
    // retargeter of its own is checked with its own values.
    facetrack::RecipeOptions options{.fixHeadPosition = retargeter->fixHeadPosition,
                                     .puffMultiplier = retargeter->puffMultiplier};
    for (const auto name : quorvel::kBlendShapeNames)
        options.blendShapeNames.emplace_back(name);
    facetrack::HierarchyResolver resolver;
    // Paths in the recipe start below the retargeter's node, so the resolver is rooted there.
    resolver.init(*holder);
    std::vector<std::string> problems;
    Driven driven;
    {
        // The compiler may log a warning and carry on. Here each line at warning level or above is
        // gathered and fails the import, so that all of them can be reported at once.
        log::Capture capture;
        try {
            const auto compiled = facetrack::compileRecipe(*retargeter->recipe, options, resolver);
            driven.shapes = compiled.blendShapeTargets.size();
            driven.joints = compiled.translationTargets.size() + compiled.rotationTargets.size();
        } catch (const facetrack::RecipeError& error) {
            problems.push_back(error.what());
        }
        for (const auto& line : capture.lines())
            if (line.level >= log::Level::Warning)
                problems.push_back(line.text);
    }
    if (!problems.empty()) {
        std::string text = "the recipe does not fit the model:";
        for (const auto& problem : problems)
            text += "\n  " + problem;
        throw ImportError(text);
    }
    // A recipe can compile without complaint and still have no target, for instance when it
    // consists of comments.
    if (driven.shapes + driven.joints == 0)
        throw ImportError("the recipe moves nothing of the model");
    return driven;
}

// ---------------------------------------------------------------------------------------------
// The listing.

std::string keyFor(const std::string& title) {
    // Makes the name for the files and the entry: "Mia & Tom 2" gives "import_mia_tom_2". A run of
    // other characters becomes one underscore, and none is added right after the prefix or at the
    // end. Titles that differ only in case or punctuation share a key, so importing one replaces
    // the other.
    std::string key = "import_";
    bool gap = false;
    // Unsigned, as the character functions are undefined for negative values. Bytes of 128 and
    // above, from UTF-8 letters outside ASCII, count as gaps.
    for (const unsigned char c : title) {
        if (std::isalnum(c) && c < 128) {
            if (gap && key.back() != '_')
                key += '_';
            key += static_cast<char>(std::tolower(c));
            gap = false;
        } else {
            gap = true;
        }
    }
    // Seven is the length of the bare prefix. The digest is taken from the whole title, so the
    // same title leads to the same key again.
    if (key.size() == 7) // no Latin letter or digit: the title's digest names the files
        key += sha256(std::span(reinterpret_cast<const std::uint8_t*>(title.data()), title.size()))
                   .substr(0, 12);
    return key;
}

// Having slots is what tells a character from the items it can wear; the category's name then
// tells heads from whole characters.
bool isCharacterOfKind(const Json& asset, const char* category) {
    return asset.contains("slots") && asset["slots"].is_array() && asset.contains("category") &&
           asset["category"].is_object() && asset["category"].value("name", "") == category;
}

int largestId(const Json& items) {
    // Starting from 0 makes the first number given out 1 when nothing has an id yet.
    int largest = 0;
    for (const auto& item : items)
        if (item.contains("id") && item["id"].is_number_integer())
            largest = std::max(largest, item["id"].get<int>());
    return largest;
}

struct Listing {
    Json catalogue;
    Json content;
    bool replaced = false;
    std::string bodyBundle; // for a head: the file of the body it stands on in its preview
};

// The new entry takes its framing, its lighting and the items it offers from the first character
// of the same kind; it wears nothing by default but the scene and (for a head) the body.
Listing list(Json catalogue, Json content, const AvatarImport& request, const std::string& key,
             const std::string& address, const std::string& skinNode, const Json& gltf) {
    // Works on its own copies of both documents; the caller writes them out later, once the
    // preview has been drawn.
    if (!catalogue.contains("assets") || !catalogue["assets"].is_array())
        throw ImportError("its catalogue.json lists no assets");
    if (!content.contains("bundles") || !content["bundles"].is_object())
        throw ImportError("its content catalogue lists no bundles");
    Json& assets = catalogue["assets"];
    const char* category = request.kind == AvatarKind::Head ? "bs-head" : "role";
    const auto model = std::find_if(assets.begin(), assets.end(),
                                    [&](const Json& asset) { return isCharacterOfKind(asset, category); });
    if (model == assets.end())
        throw ImportError(fmt::format("it has no {} to take the framing and the offered items from",
                                      request.kind == AvatarKind::Head ? "head" : "character"));

    Listing out;
    const auto earlier = std::find_if(assets.begin(), assets.end(),
                                      [&](const Json& asset) { return asset.value("name", "") == key; });
    out.replaced = earlier != assets.end();
    // A replaced avatar keeps its id, so the items that already name it go on doing so; a new one
    // gets the next number after the largest.
    const int id = out.replaced ? (*earlier)["id"].get<int>() : largestId(assets) + 1;
    // Slot ids are counted across the whole catalogue and not per character, so the new slots
    // start after the largest that any entry uses.
    int slotId = 0;
    for (const auto& asset : assets)
        if (asset.contains("slots") && asset["slots"].is_array())
            slotId = std::max(slotId, largestId(asset["slots"]));

    // A full copy, so fields not set below carry over from the model character. It is taken before
    // the insertion further down, which may invalidate the iterators into the array.
    Json entry = *model;
    entry["id"] = id;
    entry["title"] = request.title;
    entry["name"] = key;
    entry["addressable"] = address;
    entry["preview"] = Json::array({Json{{"url", key + ".png"}, {"type", "image"}}});
    entry["disableSystemLight"] = false;
    entry["environmentLighting"] = nullptr;
    entry["isDefault"] = false;
    Json slots = Json::array();
    std::vector<std::string> offered;
    for (Json slot : (*model)["slots"]) {
        const std::string socket = slot.value("gameObject", "");
        const std::string type =
            slot.contains("type") && slot["type"].is_object() ? slot["type"].value("name", "") : "";
        if (type == "material") {
            // A material slot paints a mesh, which has another name in each avatar, so it is
            // pointed at the mesh with the most blend shapes. Without such a mesh the slot is left
            // out.
            if (skinNode.empty())
                continue;
            slot["gameObject"] = skinNode;
        } else if (type == "accessory" &&
                   std::none_of(gltf["nodes"].begin(), gltf["nodes"].end(),
                                [&](const Json& node) { return node.value("name", "") == socket; })) {
            continue; // no socket to wear it on: the app finds sockets by their exact name
        }
        slot["id"] = ++slotId;
        // Scenes and required slots keep the defaults of the model character. In the other slots
        // each item is marked as not default, so it is offered but not worn.
        const bool keepDefault = type == "scene" || slot.value("required", false);
        bool hasDefault = false;
        for (auto& item : slot["loadableAssets"]) {
            item["isDefault"] = keepDefault && item.value("isDefault", false);
            hasDefault = hasDefault || item["isDefault"].get<bool>();
            offered.push_back(item.value("addressable", ""));
        }
        if (type == "body") {
            const Json* body = nullptr;
            // The first item is taken until one marked as default comes along, so a body is found
            // even when none is marked.
            for (const auto& item : slot["loadableAssets"])
                if (!body || item.value("isDefault", false))
                    body = &item;
            if (body)
                out.bodyBundle = body->value("addressable", "");
        }
        slots.push_back(slot);
    }
    entry["slots"] = slots;

    if (out.replaced) {
        *earlier = entry;
    } else {
        // A new entry goes right after the last character, which keeps it ahead of any items
        // listed behind them; with no character found it would go to the end.
        auto last = assets.end();
        for (auto it = assets.begin(); it != assets.end(); ++it)
            if (it->contains("slots") && (*it)["slots"].is_array())
                last = it;
        assets.insert(last == assets.end() ? assets.end() : std::next(last), entry);
    }
    // Each item names the characters that offer it.
    for (auto& asset : assets)
        if (asset.contains("characters") && asset["characters"].is_array() &&
            std::find(offered.begin(), offered.end(), asset.value("addressable", "")) != offered.end()) {
            auto& characters = asset["characters"];
            // On a repeated import the id is often in the list already and must not be added a
            // second time.
            if (std::find(characters.begin(), characters.end(), Json(id)) == characters.end())
                characters.push_back(id);
        }

    // The digest stays empty here, because this function does not get the bundle's bytes;
    // importAvatar fills it in.
    content["bundles"][address] = Json{{"bundle", address}, {"sha256", ""}, {"kind", "Characters"}};
    out.catalogue = std::move(catalogue);
    out.content = std::move(content);
    return out;
}

std::string baseAddress(const Json& content) {
    // The first address that contains the bundle folder decides, and the part before the folder is
    // the base for the new bundle too.
    for (const auto& [address, entry] : content["bundles"].items())
        if (const auto at = address.find(kBundleFolder); at != std::string::npos)
            return address.substr(0, at);
    return kDefaultBaseAddress;
}

fs::path bundleFile(const fs::path& folder, const std::string& address) {
    // Only the part after the last slash names the file. An address without a slash is used whole,
    // since adding 1 to the "not found" position gives 0.
    return folder / "addressable" / "bundles" / address.substr(address.rfind('/') + 1);
}

// ---------------------------------------------------------------------------------------------
// Writing: every file goes to a temporary one beside it, and only when all are written are they
// renamed into place.

class Staged {
public:
    // Clears away what was staged but not committed. Errors are dropped, because a destructor may
    // run while another exception is on its way.
    ~Staged() {
        for (const auto& [temporary, final] : files_) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
        }
    }
    void add(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        // What would stop a rename is found now, before anything has moved.
        if (fs::is_directory(path))
            throw ImportError(fmt::format("{} is a folder", path.string()));
        fs::create_directories(path.parent_path());
        // In the same folder as its target, so that the rename stays within one file system and
        // needs no copying.
        const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".new");
        // Noted before it is written, so that a file left half written by an error is removed as
        // well.
        files_.emplace_back(temporary, path);
        writeFile(temporary, bytes);
    }
    void add(const fs::path& path, const Json& json) {
        const std::string text = json.dump(2) + "\n";
        add(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void commit() {
        // Files move in the order in which they were added. If a rename throws, those before it
        // stay in place, and the destructor removes the temporary files that remain.
        for (const auto& [temporary, final] : files_)
            fs::rename(temporary, final);
        // Emptied so that the destructor has nothing left to remove.
        files_.clear();
    }

private:
    std::vector<std::pair<fs::path, fs::path>> files_;
};

// Where a vertex of a mesh lies in the world: through its bones, as the renderer skins it, or
// else through its node.
Vector3 worldOf(const engine::SkinnedMeshRenderer& renderer, std::size_t vertex) {
    const auto& mesh = *renderer.sharedMesh();
    const Vector3 v = mesh.vertices[vertex];
    // Skinning needs bind poses and one set of weights per vertex. A mesh that only has blend
    // shapes lacks them and simply follows its node.
    if (mesh.bindPoses.empty() || mesh.boneWeights.size() != mesh.vertices.size())
        return renderer.transform().localToWorldMatrix().multiplyPoint3x4(v);
    Vector3 sum;
    const auto& weight = mesh.boneWeights[vertex];
    for (std::size_t k = 0; k < weight.bones.size(); ++k) {
        const std::size_t bone = weight.bones[k];
        // Tested before use: unused influences have weight 0, and a bone's number may lie outside
        // the list or its entry may be empty.
        if (weight.weights[k] == 0 || bone >= renderer.bones.size() || !renderer.bones[bone])
            continue;
        // The bind pose takes the vertex into the bone's space as it was when bound, and the
        // bone's current matrix takes it from there to the world, so a turned head carries its
        // vertices along.
        sum += (renderer.bones[bone]->localToWorldMatrix() * mesh.bindPoses[bone]).multiplyPoint3x4(v) *
               weight.weights[k];
    }
    return sum;
}

Bounds boundsOf(engine::GameObject& root) {
    Bounds bounds;
    for (const auto& renderer : root.getComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        if (!renderer->sharedMesh())
            continue;
        // Measures the vertices as they stand in the mesh, without blend shapes, but with the
        // bones in their current pose.
        for (std::size_t i = 0; i < renderer->sharedMesh()->vertices.size(); ++i) {
            const Vector3 w = worldOf(*renderer, i);
            bounds.low = glm::min(bounds.low, glm::vec3(w.x, w.y, w.z));
            bounds.high = glm::max(bounds.high, glm::vec3(w.x, w.y, w.z));
        }
    }
    return bounds;
}

// The preview: the avatar as the app shows it when the face looks into the camera, a head on the
// body it stands on by default.
Image drawPreview(const std::vector<std::uint8_t>& bytes, const Json& gltf, const std::string& label,
                  const AvatarImport& request, const std::string& bodyAddress, const std::string& headName,
                  glm::quat headLookingAhead) {
    // The pose goes to the studio by name, and the same turn is set on a separate instance for
    // measuring, so that the framing fits the head as it is drawn.
    Pose lookingAhead;
    if (!headName.empty())
        lookingAhead.rotations[headName] = headLookingAhead;
    Bounds bounds;
    {
        // Lives only within this block: it is needed for the bounds, and its objects are gone
        // before the studio draws.
        Instance posed;
        instantiate(bytes, gltf, label, posed);
        if (!headName.empty())
            if (auto* head = posed.root->transform().findDeep(headName))
                head->setLocalRotation(Quaternion(headLookingAhead.x, headLookingAhead.y, headLookingAhead.z,
                                                  headLookingAhead.w));
        bounds = boundsOf(*posed.root);
    }
    std::vector<std::uint8_t> body;
    std::vector<Piece> pieces;
    if (request.kind == AvatarKind::Head) {
        if (bodyAddress.empty())
            throw ImportError("the catalogue's head offers no body to stand on");
        // Kept in a variable outside this branch, so the bytes are still there when the picture is
        // taken.
        body = readFile(bundleFile(request.folder, bodyAddress));
        pieces.push_back({.bundle = body});
        bounds.low.y -= 0.12f; // a head shows with the top of its body, as the catalogue's heads do
    }
    // A head is placed under the neck socket of the body added before it; a whole character stands
    // by itself, with no parent named.
    pieces.push_back({.bundle = bytes,
                      .under = request.kind == AvatarKind::Head ? kNeckSocket : "",
                      .pose = lookingAhead});
    try {
        Studio studio;
        return studio.take(pieces, framedOn(bounds, request.previewSize));
    } catch (const std::exception& error) {
        throw ImportError(fmt::format("its preview cannot be drawn: {}", error.what()));
    }
}

} // namespace

ImportedAvatar importAvatar(const AvatarImport& request) {
    if (request.title.empty())
        throw ImportError("the avatar needs a title");
    const std::string label = request.bundle.filename().string();
    // Reads and checks the inputs first, in the order of cost: the title, the files and the
    // catalogue come before parsing, fitting and drawing.
    const auto given = readFile(request.bundle);
    const fs::path catalogueFile = request.folder / "catalogue.json";
    const fs::path contentFile = request.folder / "addressable" / "content_catalog.json";
    if (!fs::exists(catalogueFile) || !fs::exists(contentFile))
        throw ImportError(
            fmt::format("{} is not a catalogue folder: it needs catalogue.json and "
                        "addressable/content_catalog.json",
                        request.folder.string()));
    const Json catalogue = readJson(catalogueFile), content = readJson(contentFile);

    Glb glb;
    try {
        // The result is not kept; the call is there so that a file the engine cannot load is
        // refused before its JSON is edited.
        engine::asset_bundles::parse(std::as_bytes(std::span(given)), label);
        glb = readGlb(given);
    } catch (const std::exception& error) {
        throw ImportError(fmt::format("{} does not load: {}", request.bundle.string(), error.what()));
    }
    Json& gltf = glb.json;
    bool morphs = false;
    for (const auto& mesh : gltf.value("meshes", Json::array()))
        for (const auto& primitive : mesh.value("primitives", Json::array()))
            if (primitive.contains("targets") && !primitive["targets"].empty()) {
                morphs = true;
                // The recipe finds shapes by name, and glTF itself keeps such names only by
                // convention in the mesh's extras. There must be as many names as targets, or
                // names and shapes would not match one to one.
                const bool named = mesh.contains("extras") && mesh["extras"].is_object() &&
                                   mesh["extras"].contains("targetNames") &&
                                   mesh["extras"]["targetNames"].size() == primitive["targets"].size();
                if (!named)
                    throw ImportError(
                        fmt::format("the mesh \"{}\" of {} does not name its morph targets in "
                                    "extras.targetNames",
                                    mesh.value("name", ""), label));
            }
    if (!morphs)
        throw ImportError(
            fmt::format("{} has no mesh with morph targets (shape keys): its face could not move", label));

    ImportedAvatar result;
    std::vector<std::uint8_t> bytes;
    int retargeterNode = -1;
    std::string skinNode;
    std::string headName;
    glm::quat headLookingAhead(1, 0, 0, 0);
    // The last node with a retargeter is the one used, should there be several.
    for (std::size_t i = 0; i < gltf["nodes"].size(); ++i)
        if (carriesRetargeter(gltf["nodes"][i]))
            retargeterNode = static_cast<int>(i);
    if (retargeterNode >= 0) {
        if (request.recipe)
            throw ImportError(
                fmt::format("{} carries a {} with its own recipe; leave --recipe out", label, kRetargeter));
        result.ownRetargeter = true;
        // The file is taken over byte for byte; a plain export goes through fit() and is encoded
        // anew.
        bytes = given;
        // As the catalogue's own characters are drawn: the head upright.
        headName = "Head";
        Instance instance;
        instantiate(bytes, gltf, label, instance);
        skinNode = meshWithMostShapes(*instance.root);
    } else {
        Instance original;
        instantiate(given, gltf, label, original);
        Fitted fitted = fit(std::move(glb), original, request.title, request.recipe);
        bytes = encodeGlb(fitted.glb);
        // The document was moved into fit(), so the edited one is put back: the steps below read
        // glb.json and use node numbers that exist only there.
        glb = std::move(fitted.glb);
        retargeterNode = fitted.root;
        skinNode = fitted.skinNode;
        headName = fitted.headName;
        headLookingAhead = fitted.headLookingAhead;
    }
    // Runs for both kinds of bundle, so a retargeter that came with the file has to fit its model
    // just as a generated one does.
    const Driven driven = compileAgainst(bytes, glb.json, retargeterNode, label);
    result.drivenShapes = driven.shapes;
    result.drivenJoints = driven.joints;

    result.key = keyFor(request.title);
    const std::string file = result.key + ".prefab.glb";
    result.address = baseAddress(content) + kBundleFolder + file;
    Listing listing = list(catalogue, content, request, result.key, result.address, skinNode, glb.json);
    // Taken from the final bytes, the same ones that are staged below, so that the digest matches
    // the file on disk.
    listing.content["bundles"][result.address]["sha256"] = sha256(bytes);
    result.replaced = listing.replaced;

    // Drawn before anything is staged: an avatar that cannot be shown is not listed either.
    const Image preview =
        drawPreview(bytes, glb.json, label, request, listing.bodyBundle, headName, headLookingAhead);

    Staged staged;
    // The bundle and the preview come first and the two catalogues last, so the lists that refer
    // to the new files move into place after them.
    staged.add(request.folder / "addressable" / "bundles" / file, bytes);
    staged.add(request.folder / "previews" / (result.key + ".png"), encodePng(preview));
    staged.add(contentFile, listing.content);
    staged.add(catalogueFile, listing.catalogue);
    staged.commit();
    return result;
}

} // namespace pelmora::catalogue
