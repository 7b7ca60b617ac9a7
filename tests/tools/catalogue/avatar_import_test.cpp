// Adding an avatar made in a modelling tool: the file is made here as an exporter writes one, added
// to a catalogue folder, and read back as the app reads it, then moved by tracked faces.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>

#include "facetrack/components.h"
#include "facetrack/controller_fixture.h"
#include "facetrack/quorvel_retargeter.h"
#include "modules/quorvel/blend_shapes.h"
#include "output/avatar_import.h"
#include "output/bundle_writer.h"
#include "output/catalogue_writer.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/bundles/loaded_bundle.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "support/temporary_folder.h"

namespace pelmora::catalogue {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Quaternion;
using engine::Vector3;

// Sizes the buffer from the file first and reads it in one go. A missing file makes file_size
// throw, which fails the test.
std::vector<std::uint8_t> read(const fs::path& path) {
    std::vector<std::uint8_t> bytes(fs::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Replaces a file that is already there. The stream is a temporary, so the file is closed and
// complete when this returns.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Throws when the file is missing or is not valid JSON, so a caller never goes on with an empty
// document.
Json json(const fs::path& path) {
    return Json::parse(std::ifstream(path));
}

// ---------------------------------------------------------------------------------------------
// A head as an exporter writes it: glTF's own space (right-handed, the face towards +z, its own
// left towards +x), metres, morph targets named in the mesh's extras, no components.
//
//   Armature            at the feet
//     Neck              1.5 m up
//       Head
//         Face          a ball with a nose, and the morph targets
//         Eye_L, Eye_R  small balls
//         HatSocket

struct ExportOptions {
    // ball() chooses how each target moves from its name, so a name it does not know gives a
    // target that moves nothing. An empty list gives a face with no morph targets at all.
    std::vector<std::string> shapes{"blink_L", "blink_R", "jawOpen", "smile_L"};
    bool nameShapes = true;
    bool skinned = false; // the face a skinned mesh beside the armature, bound to Head
    // The neck and an eye rig turned, their children turned back: the same model in the world, with
    // joints whose parents' axes are not the world's, as rigs often have them.
    bool turnedJoints = false;
};

// Builds a glTF model piece by piece in one shared buffer. Each method appends its part and
// returns that part's index, by which later parts refer to it. So the order runs from the bottom
// up: accessors, meshes, child nodes, parents, and finish() last, once.
class Exporter {
public:
    tinygltf::Model model;

    // Buffer 0 has to exist before floats() or indices() is called, as both append to it.
    Exporter() {
        model.asset.version = "2.0";
        model.buffers.emplace_back();
    }

    // Appends the values with a view and an accessor of their own, and returns the accessor's
    // index. The count is in elements, not floats: 12 floats as VEC3 make 4.
    int floats(const std::vector<float>& values, int type, bool bounds) {
        auto& data = model.buffers[0].data;
        tinygltf::BufferView view;
        view.buffer = 0;
        // Taken before the bytes are appended, so it is where they begin. It stays a multiple of
        // 4, as floats need, because indices() pads what it adds.
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(float);
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), bytes, bytes + view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor accessor;
        accessor.bufferView = int(model.bufferViews.size()) - 1;
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        accessor.type = type;
        accessor.count = values.size() / std::size_t(tinygltf::GetNumComponentsInType(type));
        // glTF requires the bounds for positions. The index `i % 3` picks the axis, so `bounds`
        // may be set only for VEC3 data.
        if (bounds) {
            accessor.minValues = {1e9, 1e9, 1e9};
            accessor.maxValues = {-1e9, -1e9, -1e9};
            for (std::size_t i = 0; i < values.size(); ++i) {
                accessor.minValues[i % 3] = std::min(accessor.minValues[i % 3], double(values[i]));
                accessor.maxValues[i % 3] = std::max(accessor.maxValues[i % 3], double(values[i]));
            }
        }
        model.accessors.push_back(accessor);
        return int(model.accessors.size()) - 1;
    }

    // Stores the values as 16-bit scalars. Besides triangle indices, skin() uses it for joint
    // numbers and then changes the accessor's type.
    int indices(const std::vector<std::uint16_t>& values) {
        auto& data = model.buffers[0].data;
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(std::uint16_t);
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), bytes, bytes + view.byteLength);
        // Keeps the next view on a multiple of 4. Three indices take 6 bytes and are followed by
        // two zeros, which the view's length, set above, does not count.
        while (data.size() % 4 != 0)
            data.push_back(0);
        model.bufferViews.push_back(view);
        tinygltf::Accessor accessor;
        accessor.bufferView = int(model.bufferViews.size()) - 1;
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        accessor.type = TINYGLTF_TYPE_SCALAR;
        accessor.count = values.size();
        model.accessors.push_back(accessor);
        return int(model.accessors.size()) - 1;
    }

    // A ball about `centre`, with a bump towards +z when it has a nose; `shape` gives each morph
    // target's offset of a vertex.
    int ball(const std::string& name, std::array<float, 3> centre, float radius, bool nose,
             const std::vector<std::string>& shapes = {}, bool nameShapes = true) {
        // Gives 13 rings of 17 points, 221 vertices in all. The last point of a ring repeats the
        // first, so vertex `s` of ring `r` is at r * 17 + s, which the skinned face's test relies
        // on.
        constexpr int kRings = 12, kSegments = 16;
        std::vector<float> positions, normals;
        std::vector<std::array<float, 3>> points;
        for (int r = 0; r <= kRings; ++r)
            for (int s = 0; s <= kSegments; ++s) {
                // Ring 0 is the pole at +y, and segment 0 of each ring faces +z. So ring 6,
                // segment 0 is the direction (0, 0, 1), the tip of the nose.
                const float theta = std::numbers::pi_v<float> * float(r) / kRings;
                const float phi = 2 * std::numbers::pi_v<float> * float(s) / kSegments;
                std::array<float, 3> n{std::sin(theta) * std::sin(phi), std::cos(theta),
                                       std::sin(theta) * std::cos(phi)};
                float length = radius;
                // The points nearest to +z are pushed out by 30%: with a radius of 0.1 the tip
                // lies 0.13 from the centre. The normals stay those of the plain ball.
                if (nose && n[2] > 0.9f)
                    length *= 1.3f;
                points.push_back(n);
                for (int k = 0; k < 3; ++k) {
                    positions.push_back(centre[k] + n[k] * length);
                    normals.push_back(n[k]);
                }
            }
        std::vector<std::uint16_t> triangles;
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                // `b` lies right below `a` on the next ring. For r = 0 and s = 0 the triangles are
                // 0, 17, 1 and 1, 17, 18, which run counter-clockwise seen from outside, as glTF
                // expects of a front face.
                const auto a = std::uint16_t(r * (kSegments + 1) + s), b = std::uint16_t(a + kSegments + 1);
                triangles.insert(triangles.end(),
                                 {a, b, std::uint16_t(a + 1), std::uint16_t(a + 1), b, std::uint16_t(b + 1)});
            }
        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = floats(positions, TINYGLTF_TYPE_VEC3, true);
        primitive.attributes["NORMAL"] = floats(normals, TINYGLTF_TYPE_VEC3, false);
        primitive.indices = indices(triangles);
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Value::Array names;
        for (const auto& shape : shapes) {
            // Each shape moves the vertices of its own region a little: the lids over an eye down,
            // the chin down, a mouth corner up.
            std::vector<float> deltas;
            // Goes through the unit directions rather than the positions, so the regions are the
            // same whatever the ball's centre and radius.
            for (const auto& n : points) {
                float dy = 0;
                // The face looks towards +z with its own left at +x, so `left` is the character's
                // left and not the viewer's.
                const bool left = n[0] > 0.2f, right = n[0]<-0.2f, front = n[2]> 0.5f;
                if (shape.starts_with("blink") && front && n[1] > 0.2f &&
                    (shape.ends_with("_L") ? left : right))
                    dy = -0.01f;
                else if (shape == "jawOpen" && n[1] < -0.3f)
                    dy = -0.02f;
                else if (shape.starts_with("smile") && front && left && n[1] < 0)
                    dy = 0.01f;
                // Vertices outside the region get a zero offset rather than none, because a target
                // must have as many entries as the mesh has vertices, in the same order.
                deltas.insert(deltas.end(), {0, dy, 0});
            }
            primitive.targets.push_back({{"POSITION", floats(deltas, TINYGLTF_TYPE_VEC3, true)}});
            names.emplace_back(shape);
        }
        tinygltf::Mesh mesh;
        mesh.name = name;
        mesh.primitives.push_back(primitive);
        if (!shapes.empty()) {
            // One weight for each target, all zero, so that the face is at rest until something
            // drives it.
            mesh.weights.assign(shapes.size(), 0);
            // glTF has no field of its own for target names, and exporters put them here by
            // convention. Leaving them out makes the file that the importer refuses as unnamed.
            if (nameShapes)
                mesh.extras =
                    tinygltf::Value(tinygltf::Value::Object{{"targetNames", tinygltf::Value(names)}});
        }
        model.meshes.push_back(mesh);
        return int(model.meshes.size()) - 1;
    }

    // Binds every vertex of the mesh fully to one joint, which lies at `jointAt` in the bind pose.
    int skin(int mesh, int joint, std::array<float, 3> jointAt) {
        // This reference stays valid below, since floats() and indices() add to the buffer, the
        // views and the accessors but not to the meshes.
        auto& primitive = model.meshes[std::size_t(mesh)].primitives[0];
        const std::size_t count = model.accessors[std::size_t(primitive.attributes.at("POSITION"))].count;
        std::vector<float> weights;
        // Four influences to a vertex, of which the first takes the full weight.
        for (std::size_t i = 0; i < count; ++i)
            weights.insert(weights.end(), {1, 0, 0, 0});
        primitive.attributes["WEIGHTS_0"] = floats(weights, TINYGLTF_TYPE_VEC4, false);
        // These zeros are positions in skin.joints, not node numbers, so they mean the one joint
        // listed there.
        const int joints = indices(std::vector<std::uint16_t>(count * 4, 0));
        // indices() made an accessor of single numbers. Read four at a time it has one entry per
        // vertex: for the face 884 scalars become 221 entries.
        model.accessors[std::size_t(joints)].type = TINYGLTF_TYPE_VEC4;
        model.accessors[std::size_t(joints)].count = count;
        primitive.attributes["JOINTS_0"] = joints;
        tinygltf::Skin skin;
        skin.joints = {joint};
        // A matrix in column order, so the last four values are its translation. It takes a vertex
        // from the model's space into the joint's by subtracting the joint's place, and it holds
        // no turn, so the joint must stand unturned in the bind pose.
        skin.inverseBindMatrices =
            floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -jointAt[0], -jointAt[1], -jointAt[2], 1},
                   TINYGLTF_TYPE_MAT4, false);
        model.skins.push_back(skin);
        return int(model.skins.size()) - 1;
    }

    // The children must have been added already, as they are given by index. A mesh of -1 means
    // none, and an empty translation leaves the node at its parent's origin.
    int node(const std::string& name, std::vector<double> translation, int mesh = -1,
             std::vector<int> children = {}) {
        tinygltf::Node node;
        node.name = name;
        node.translation = std::move(translation);
        node.mesh = mesh;
        node.children = std::move(children);
        model.nodes.push_back(node);
        return int(model.nodes.size()) - 1;
    }

    // Adds the one scene and writes the model in glTF's binary form, the flag `true` at the end of
    // the call. To be called once, after every node is there.
    std::vector<std::uint8_t> finish(std::vector<int> roots) {
        tinygltf::Scene scene;
        scene.nodes = std::move(roots);
        model.scenes.push_back(scene);
        model.defaultScene = 0;
        tinygltf::TinyGLTF saver;
        std::ostringstream out;
        saver.WriteGltfSceneToStream(&model, out, false, true);
        const std::string text = out.str();
        return {text.begin(), text.end()};
    }
};

// Puts the head together from the leaves up. The options change how the model is built but not
// where its parts stand, so that the tests can compare one build with another.
std::vector<std::uint8_t> exportedHead(const ExportOptions& options = {}) {
    Exporter e;
    // Bound to a skin, the face's vertices are in the model's space: the head's joint stands at 1.55 m.
    const float y = options.skinned ? 1.65f : 0.1f;
    // Hung under the head, the ball's centre is 0.1 above the joint. In the model's space that is
    // 1.5 + 0.05 + 0.1 = 1.65, the height used for the skinned face.
    const int face = e.ball("Face", {0, y, 0}, 0.1f, true, options.shapes, options.nameShapes);
    std::vector<int> parts;
    // A rigid face follows the head as its child. A skinned one is left out here and becomes a
    // root of its own further down, moved by its bone alone.
    if (!options.skinned)
        parts.push_back(e.node("Face", {}, face));
    const double half = std::sqrt(0.5);
    std::vector<int> eyes;
    // The character's left eye comes first, at +x.
    for (const double side : {1.0, -1.0}) {
        const int eye = e.node(side > 0 ? "Eye_L" : "Eye_R", {0.035 * side, 0.12, 0.085},
                               e.ball("Eye", {0, 0, 0}, 0.015f, true));
        if (options.turnedJoints) { // under a rig turned 90 degrees about +y
            // The rig's turn takes (x, y, z) to (z, y, -x), so this becomes (0.035 * side, 0.12,
            // 0.085), the eye's place without the rig. The opposite rotation below keeps the eye
            // looking the same way too.
            e.model.nodes.back().translation = {-0.085, 0.12, 0.035 * side};
            e.model.nodes.back().rotation = {0, -half, 0, half};
        }
        eyes.push_back(eye);
    }
    if (options.turnedJoints) {
        // The rig stands at the head's own origin, so that only its turn has to be undone in the
        // eyes.
        parts.push_back(e.node("EyeRig", {}, -1, eyes));
        e.model.nodes.back().rotation = {0, half, 0, half};
    } else {
        parts.insert(parts.end(), eyes.begin(), eyes.end());
    }
    // The top of the ball: its centre at 0.1 plus the radius of 0.1.
    parts.push_back(e.node("HatSocket", {0, 0.2, 0}));
    const int head = e.node("Head", {0, 0.05, 0}, -1, parts);
    if (options.turnedJoints) { // under a neck turned 90 degrees about +x
        // The neck's turn takes (x, y, z) to (x, -z, y), so this is (0, 0.05, 0) again once the
        // neck is turned.
        e.model.nodes.back().translation = {0, 0, -0.05};
        e.model.nodes.back().rotation = {-half, 0, 0, half};
    }
    const int neck = e.node("Neck", {0, 1.5, 0}, -1, {head});
    if (options.turnedJoints)
        e.model.nodes.back().rotation = {half, 0, 0, half};
    std::vector<int> roots{e.node("Armature", {}, -1, {neck})};
    if (options.skinned) {
        roots.push_back(e.node("Face", {}, face));
        // The joint stands at 1.5 + 0.05 = 1.55 m, and with that taken off, the face's centre is
        // 0.1 above it, as for the rigid one.
        e.model.nodes.back().skin = e.skin(face, head, {0, 1.55f, 0});
    }
    return e.finish(roots);
}

// ---------------------------------------------------------------------------------------------

// Every file below a folder with its bytes, to see that nothing changed.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& folder) {
    // Keyed by the path relative to the folder. Only regular files are recorded, so an empty
    // folder makes no difference between two snapshots.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = read(entry.path());
    return files;
}

// The catalogue is written once for the whole suite, and each test works in a copy of its own. A
// test may thus change or spoil its folder without another one seeing it.
class AvatarImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        made_ = new testing::TemporaryFolder;
        writeCatalogue({.folder = *made_ / "catalogue", .previewSize = 32});
    }
    static void TearDownTestSuite() { delete made_; }

    AvatarImportTest() {
        fs::copy(*made_ / "catalogue", catalogue(), fs::copy_options::recursive);
        // Placed beside the catalogue and not in it, so that snapshots of the catalogue do not
        // include the inputs.
        write(folder / "head.glb", exportedHead());
    }

    fs::path catalogue() const { return folder / "catalogue"; }

    // Imports into this test's copy. Without a recipe the importer is left to find one itself,
    // from the file or from the names of its shapes.
    ImportedAvatar add(const std::string& title, std::optional<std::string> recipe = {},
                       AvatarKind kind = AvatarKind::Character, const std::string& file = "head.glb") {
        return importAvatar({.bundle = folder / file,
                             .title = title,
                             .recipe = std::move(recipe),
                             .kind = kind,
                             .folder = catalogue(),
                             .previewSize = 48});
    }

    // Finds the entry by its `name`, which holds the avatar's key and not its title. Returns a
    // copy, or a JSON null when there is none, so callers check is_object() or compare a field.
    Json listed(const std::string& key) const {
        const Json listing = json(catalogue() / "catalogue.json");
        for (const auto& asset : listing["assets"])
            if (asset["name"] == key)
                return asset;
        return nullptr;
    }

    static inline testing::TemporaryFolder* made_ = nullptr;
    testing::TemporaryFolder folder;
};

TEST_F(AvatarImportTest, ListsTheAvatarBesideEveryEarlierEntryWithItsDigestAndPreview) {
    const Json before = json(catalogue() / "catalogue.json");
    const auto added = add("Mira Test");
    // The key comes from the title: "Mira Test" in lower case, joined by an underscore, after
    // "import_".
    EXPECT_EQ(added.key, "import_mira_test");
    EXPECT_FALSE(added.replaced);
    EXPECT_FALSE(added.ownRetargeter);

    const Json after = json(catalogue() / "catalogue.json");
    ASSERT_EQ(after["assets"].size(), before["assets"].size() + 1);
    // Each earlier entry must still be there with the same id, since other entries refer to
    // characters by id. The place in the list does not matter.
    for (const auto& asset : before["assets"]) {
        bool kept = false;
        for (const auto& now : after["assets"])
            kept = kept || (now["id"] == asset["id"] && now["name"] == asset["name"]);
        EXPECT_TRUE(kept) << asset["name"];
    }
    const Json entry = listed(added.key);
    ASSERT_TRUE(entry.is_object());
    EXPECT_EQ(entry["title"], "Mira Test");
    EXPECT_EQ(entry["category"]["name"], "role");
    EXPECT_EQ(entry["addressable"], added.address);
    // The framing of the catalogue's own characters.
    EXPECT_EQ(entry["portrait"], before["assets"][0]["portrait"]);
    EXPECT_TRUE(fs::exists(catalogue() / "previews" / entry["preview"][0]["url"].get<std::string>()));
    // Make-up goes on the mesh with the shapes; the hat has its socket, the face things none.
    std::set<std::string> sockets;
    for (const auto& slot : entry["slots"])
        sockets.insert(slot["gameObject"].get<std::string>());
    EXPECT_EQ(sockets, (std::set<std::string>{"ARContainer", "HatSocket", "Face"}));
    // The items it offers know it.
    for (const auto& asset : after["assets"])
        if (asset.contains("characters") && asset["category"]["name"] == "scene") {
            EXPECT_NE(std::find(asset["characters"].begin(), asset["characters"].end(), entry["id"]),
                      asset["characters"].end());
        }

    const auto content =
        engine::ContentCatalogue::parse(json(catalogue() / "addressable/content_catalog.json").dump());
    const auto* bundle = content.find(added.address);
    ASSERT_NE(bundle, nullptr);
    const auto file = catalogue() / "addressable/bundles" / (added.key + ".prefab.glb");
    // The digest has to be that of the file as it lies in the folder, because load() further down
    // compares the two in the same way.
    EXPECT_EQ(bundle->sha256, sha256(read(file)));
}

TEST_F(AvatarImportTest, AddingTheSameTitleAgainReplacesIt) {
    const auto first = add("Mira");
    const std::size_t count = json(catalogue() / "catalogue.json")["assets"].size();
    // The second import differs in recipe and kind as well, so the checks can tell a real
    // replacement from the first entry left in place. Its recipe has one line, hence one driven
    // shape.
    const auto second = add("Mira", "blend_shape EyeBlink_L Face blink_L", AvatarKind::Head);
    EXPECT_TRUE(second.replaced);
    EXPECT_EQ(second.drivenShapes, 1u);
    EXPECT_EQ(second.key, first.key);
    EXPECT_EQ(json(catalogue() / "catalogue.json")["assets"].size(), count);
    const Json entry = listed(second.key);
    EXPECT_EQ(entry["category"]["name"], "bs-head");
    // Counts how often the bodies name the avatar. An import that added its id again without
    // removing the earlier one would raise the number.
    int characters = 0;
    const Json listing = json(catalogue() / "catalogue.json");
    for (const auto& asset : listing["assets"])
        if (asset.contains("characters") && asset["category"]["name"] == "body")
            characters +=
                int(std::count(asset["characters"].begin(), asset["characters"].end(), entry["id"]));
    EXPECT_EQ(characters, 3); // every body, once
    const auto content = json(catalogue() / "addressable/content_catalog.json");
    // The content catalogue has to follow the new bundle. With the first import's digest left in
    // it, the file would no longer match.
    EXPECT_EQ(content["bundles"][second.address]["sha256"],
              sha256(read(catalogue() / "addressable/bundles" / (second.key + ".prefab.glb"))));
}

TEST_F(AvatarImportTest, BadInputIsRefusedAndLeavesTheFolderAsItWas) {
    // A binary glTF header that gives a total length of 9 bytes, fewer than the 12 the header
    // itself takes.
    write(folder / "junk.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 9, 0, 0, 0});
    write(folder / "still.glb", exportedHead({.shapes = {}}));
    write(folder / "unnamed.glb", exportedHead({.nameShapes = false}));
    add("Carried");
    // A finished import, which carries the recipe compiled into it. It is the input for the case
    // where a second recipe is given on top.
    write(folder / "carried.glb", read(catalogue() / "addressable/bundles/import_carried.prefab.glb"));
    // `message` is a part of the expected error, enough to show that the file was refused for the
    // right reason and not for another one.
    struct Case {
        const char* file;
        std::optional<std::string> recipe;
        const char* message;
    };
    // Two of the recipes begin with a good line and fail on a later one, so a recipe that is right
    // only in part must be refused as a whole.
    const std::vector<Case> cases{
        {"junk.glb", {}, "does not load"},
        {"still.glb", {}, "has no mesh with morph targets"},
        {"unnamed.glb", {}, "does not name its morph targets"},
        {"head.glb", "blend_shape JawOpen * jawOpen\nblend_shape Puff * cheekPuff",
         "Cannot find the blend shape"},
        {"head.glb", "rotate JawOpen Jaw 20 1 0 0", "Cannot find the joint"},
        {"head.glb", "weight Grin 1 Smile", "Grin, which is no source parameter"},
        {"head.glb", "blend_shape JawOpen * jawOpen | wobble Head", "Unrecognized line"},
        {"head.glb", "# nothing but a comment", "moves nothing"},
        {"carried.glb", "rotate HeadPose Head", "leave --recipe out"},
    };
    // Taken after "Carried" was added, so that this import counts as part of the folder's earlier
    // state.
    const auto before = snapshot(catalogue());
    for (const auto& c : cases) {
        try {
            add("Broken", c.recipe, AvatarKind::Character, c.file);
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const ImportError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // Compared after each case, so a change is reported with the file that caused it. Written
        // as a plain comparison, a failure does not print the bytes of the whole folder.
        EXPECT_TRUE(snapshot(catalogue()) == before) << c.file << " changed the folder";
    }
    // A file that cannot be replaced, met after the bundle is ready: nothing moves either.
    fs::create_directory(catalogue() / "previews/import_broken.png");
    // The title "Broken" gives the key import_broken, so the new folder stands where its preview
    // has to go. The snapshot is taken with that obstacle in place.
    const auto blocked = snapshot(catalogue());
    EXPECT_THROW(add("Broken"), ImportError);
    EXPECT_TRUE(snapshot(catalogue()) == blocked);
    try {
        // The test's own folder holds the catalogue one level down but is not one itself.
        importAvatar({.bundle = folder / "head.glb", .title = "Lost", .folder = folder.path()});
        ADD_FAILURE() << "a folder without a catalogue was taken";
    } catch (const ImportError& error) {
        EXPECT_NE(std::string(error.what()).find("not a catalogue folder"), std::string::npos);
    }
}

TEST_F(AvatarImportTest, AFileThatCarriesItsOwnRecipeIsAddedUnchanged) {
    const auto shark = catalogue() / "addressable/bundles/a001_shark.prefab.glb";
    // The shark is one of the catalogue's own characters, and its bundle already has a retargeter.
    fs::copy_file(shark, folder / "shark.glb");
    const auto added = add("Finn Again", {}, AvatarKind::Character, "shark.glb");
    EXPECT_TRUE(added.ownRetargeter);
    EXPECT_GT(added.drivenShapes, 30u);
    // Equal to the last byte: a file with its own recipe is copied and not written anew, and only
    // the listings around it are made.
    EXPECT_EQ(read(catalogue() / "addressable/bundles" / (added.key + ".prefab.glb")), read(shark));
}

// ---------------------------------------------------------------------------------------------
// In the app: the bundle through the content catalogue and the engine's loader, its components
// made from the registry, moved by the real retargeter under a tracking controller.

class AvatarInTheAppTest : public facetrack::testing::ControllerFixture {
protected:
    // Imports the same head in three builds, with a rigid face, with a skinned face and with
    // turned joints, into one catalogue for the suite. The tests only read from it, so they can
    // share it.
    static void SetUpTestSuite() {
        made_ = new testing::TemporaryFolder;
        writeCatalogue({.folder = *made_ / "catalogue", .previewSize = 32});
        write(*made_ / "head.glb", exportedHead());
        added_ =
            importAvatar({.bundle = *made_ / "head.glb", .title = "Mira", .folder = *made_ / "catalogue"});
        write(*made_ / "skinned.glb", exportedHead({.skinned = true}));
        skinned_ = importAvatar(
            {.bundle = *made_ / "skinned.glb", .title = "Skinned Mira", .folder = *made_ / "catalogue"});
        write(*made_ / "turned.glb", exportedHead({.turnedJoints = true}));
        turned_ = importAvatar(
            {.bundle = *made_ / "turned.glb", .title = "Turned Mira", .folder = *made_ / "catalogue"});
    }
    static void TearDownTestSuite() { delete made_; }

    AvatarInTheAppTest() {
        // Has to come before the first load(), since a bundle's components are made from this
        // registry.
        facetrack::registerComponents();
        makeController();
        frames();
    }

    // As the AR manager places a character.
    engine::Ref<engine::GameObject> load(const std::string& address) {
        // Follows the app's own path: the address leads to an entry in the content catalogue, and
        // the entry to the bundle and its digest.
        const auto content = engine::ContentCatalogue::parse(
            json(*made_ / "catalogue/addressable/content_catalog.json").dump());
        const auto* entry = content.find(address);
        EXPECT_NE(entry, nullptr) << address;
        if (!entry)
            return {};
        // Keeps what follows the last slash of the entry's address, which is the file's name in
        // the bundles folder.
        const auto bytes = read(*made_ / "catalogue/addressable/bundles" /
                                entry->bundle.substr(entry->bundle.rfind('/') + 1));
        EXPECT_EQ(sha256(bytes), entry->sha256);
        auto object = engine::asset_bundles::instantiate(
            *engine::asset_bundles::parse(std::as_bytes(std::span(bytes))));
        // Set alike on each character that has a retargeter, so the shark and the imported heads
        // can be compared under the same camera.
        if (auto retargeter = object->getComponent<facetrack::QuorvelRetargeter>())
            retargeter->cameraAdditionalRotationPortrait = 15;
        return object;
    }

    // Puts one tracked face in front of the controller and runs it until the characters have taken
    // the pose. The angles are in degrees, and a yaw of 180 is a user looking into the camera.
    void show(float yaw, float pitch, float roll, std::map<std::string, float> weights = {}) {
        auto pose = std::make_shared<facetrack::QuorvelPose>();
        pose->faceId = 7;
        // Starts from zero for each pose, so a shape that is not named goes back to rest even if
        // the pose before had raised it.
        pose->blendShapeWeights.assign(quorvel::kBlendShapeCount, 0);
        // The place of a name in kBlendShapeNames is its index in the weights, so the names have
        // to be spelled as they are there.
        for (const auto& [name, weight] : weights)
            pose->blendShapeWeights[std::size_t(
                std::find(quorvel::kBlendShapeNames.begin(), quorvel::kBlendShapeNames.end(), name) -
                quorvel::kBlendShapeNames.begin())] = weight;
        pose->headPosition = {0, 0, 0.5f};
        // Quaternion::euler takes the angles about x, y and z, hence the pitch before the yaw.
        pose->headRotation = Quaternion::euler(pitch, yaw, roll);
        pose->eyePositions = {{0.03f, 0, 0.5f}, {-0.03f, 0, 0.5f}};
        pose->eyeRotations = {Quaternion::identity(), Quaternion::identity()};
        controller->poseOverrides = std::vector<facetrack::PoseHandle>{pose};
        frames(30); // the retargeter blends towards each pose
    }

    static inline testing::TemporaryFolder* made_ = nullptr;
    static inline ImportedAvatar added_;
    static inline ImportedAvatar skinned_;
    static inline ImportedAvatar turned_;
};

// Gives the weight on the engine's scale of 0 to 100, where the tracked weights run from 0 to 1.
// The avatar must have an object "Face" with a skinned renderer, and the shape must be one of its
// mesh.
float weightOf(engine::GameObject& root, const std::string& shape) {
    auto* face = root.transform().findDeep("Face");
    const auto renderer = face->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    return renderer->getBlendShapeWeight(renderer->sharedMesh()->getBlendShapeIndex(shape));
}

TEST_F(AvatarInTheAppTest, ItsRecipeIsCompiledAndDrivesItsShapes) {
    auto mira = load(added_.address);
    ASSERT_TRUE(mira);
    auto retargeter = mira->getComponent<facetrack::QuorvelRetargeter>();
    ASSERT_TRUE(retargeter);
    // The object carries the title, not the key or the file's name.
    EXPECT_EQ(mira->name(), "Mira");
    show(180, 0, 0, {{"EyeBlink_L", 1}, {"JawOpen", 0.5f}});
    // Checked after show(), as the retargeter needs frames with a tracked face to get ready.
    ASSERT_TRUE(retargeter->initialized());
    // Along the whole path a tracked weight of 1 becomes 100 and 0.5 becomes 50. The right eye
    // stays at rest, which shows that the two sides are not mixed up.
    EXPECT_NEAR(weightOf(*mira, "blink_L"), 100, 0.1);
    EXPECT_NEAR(weightOf(*mira, "blink_R"), 0, 0.1);
    EXPECT_NEAR(weightOf(*mira, "jawOpen"), 50, 0.1);
    show(180, 0, 0, {{"MouthSmile_L", 0.4f}});
    EXPECT_NEAR(weightOf(*mira, "smile_L"), 40, 0.1);
    // The second pose does not name the blink, so the shape has to come back down from 100.
    EXPECT_NEAR(weightOf(*mira, "blink_L"), 0, 0.1);
}

// Turned as the user turns, exactly as the catalogue's own characters are: the shark's face looks
// along its head's +z, the exported one's along its head's -z.
TEST_F(AvatarInTheAppTest, TheHeadAndEyesTurnAsTheCatalogueCharactersDo) {
    auto plain = load(added_.address), turned = load(turned_.address);
    // The shark comes with the catalogue and serves as the measure for the two imported heads.
    auto finn = load("http://catalogue.pelmora/addressable/bundles/a001_shark.prefab.glb");
    ASSERT_TRUE(plain && turned && finn);
    struct Turn {
        float yaw, pitch, roll;
        std::map<std::string, float> gaze;
    };
    // First a face straight ahead, then each axis turned alone, then all three together with a
    // gaze. The gaze weights differ between the eyes, so that an exchange of left and right would
    // show.
    const std::vector<Turn> turns{{180, 0, 0, {}},
                                  {180 + 30, 0, 0, {}},
                                  {180, 20, 0, {}},
                                  {180, 0, 15, {}},
                                  {180 - 20, -10, 10, {{"EyelidLeft_L", 1}, {"EyelidUp_R", 0.5f}}},
                                  {180, 0, 0, {{"EyelidRight_R", 1}, {"EyelidDown_L", 1}}}};
    // On directions of length 1 this allows for about a tenth of a degree.
    const auto close = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 2e-3f; };
    for (const auto& t : turns) {
        show(t.yaw, t.pitch, t.roll, t.gaze);
        for (const auto* mira : {&plain, &turned})
            for (const char* joint : {"Head", "Eye_L", "Eye_R"}) {
                const auto& ours = *(*mira)->transform().findDeep(joint);
                const auto& theirs = *finn->transform().findDeep(joint);
                // The rotations themselves cannot be compared, because the two models look along
                // opposite axes of their heads. The directions they look in, in world space, can.
                const Vector3 looks = ours.rotation() * Vector3::back(),
                              expected = theirs.rotation() * Vector3::forward();
                EXPECT_TRUE(close(looks, expected))
                    << (*mira)->name() << " " << joint << " at yaw " << t.yaw << " pitch " << t.pitch
                    << " roll " << t.roll << ": " << looks.x << " " << looks.y << " " << looks.z << " for "
                    << expected.x << " " << expected.y << " " << expected.z;
                // The direction alone would leave a roll about it unnoticed. With the up axis
                // checked as well, the whole orientation is fixed.
                EXPECT_TRUE(close(ours.rotation() * Vector3::up(), theirs.rotation() * Vector3::up()))
                    << joint;
            }
    }
    // Looking into the camera, the face looks at the viewer, who stands at -z.
    show(180, 0, 0);
    EXPECT_TRUE(close(plain->transform().findDeep("Head")->rotation() * Vector3::back(), Vector3::back()));
}

// Where the renderer draws a vertex of the face: through its bone when it has one.
Vector3 drawnAt(engine::GameObject& root, std::size_t vertex) {
    const auto renderer =
        root.transform().findDeep("Face")->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    const auto& mesh = *renderer->sharedMesh();
    // Without bind poses the mesh hangs on its own node and is moved by that node's matrix.
    if (mesh.bindPoses.empty())
        return renderer->transform().localToWorldMatrix().multiplyPoint3x4(mesh.vertices[vertex]);
    // The bind pose takes the vertex into the bone's space and the bone takes it to the world. The
    // node's own matrix plays no part, and bone 0 is enough since skin() binds each vertex fully
    // to one joint.
    return (renderer->bones.at(0)->localToWorldMatrix() * mesh.bindPoses[0])
        .multiplyPoint3x4(mesh.vertices[vertex]);
}

TEST_F(AvatarInTheAppTest, ASkinnedFaceStandsAndTurnsAsOneThatHangsUnderItsHead) {
    auto rigid = load(added_.address);
    auto skinned = load(skinned_.address);
    ASSERT_TRUE(rigid && skinned);
    // Both faces come from the same ball, so vertex `i` is the same point in each and one count
    // serves for both.
    const std::size_t vertices = rigid->transform()
                                     .findDeep("Face")
                                     ->gameObject()
                                     .getComponent<engine::SkinnedMeshRenderer>()
                                     ->sharedMesh()
                                     ->vertices.size();
    for (const float yaw : {180.0f, 150.0f, 200.0f}) {
        show(yaw, 10, -5, {{"JawOpen", 1}});
        float worst = 0;
        // Keeps the largest distance between the two faces, so a single vertex out of place is
        // enough to fail.
        for (std::size_t i = 0; i < vertices; ++i)
            worst = std::max(worst, (drawnAt(*rigid, i) - drawnAt(*skinned, i)).magnitude());
        // The models are in metres, so this is a tenth of a millimetre.
        EXPECT_LT(worst, 1e-4f) << "yaw " << yaw;
        EXPECT_NEAR(weightOf(*skinned, "jawOpen"), 100, 0.1);
    }
    // Looking into the camera: the neck at the origin, the head above it, the nose towards the
    // viewer at -z. The nose's tip is the ring's first vertex halfway down the ball.
    show(180, 0, 0);
    // Ring 6 of 17 points, segment 0.
    const Vector3 tip = drawnAt(*skinned, 6 * 17);
    // The height is the head's 0.05 above the neck plus the ball's 0.1. The nose reaches 0.1 * 1.3
    // = 0.13 forward, which is -z here although the exporter's face looks towards +z.
    EXPECT_LT((tip - Vector3(0, 0.15f, -0.13f)).magnitude(), 1e-3f) << tip.x << " " << tip.y << " " << tip.z;
}

} // namespace
} // namespace pelmora::catalogue
