/*
 * Runs writeCatalogue once into a temporary folder, then checks what it left on disk: binary glTF
 * bundles, two JSON documents and PNG previews. The tests share that one output and only read it,
 * so they can run in any order. Bundles are hashed, reloaded through tinygltf and checked for
 * consistent offsets and indices; the JSON documents are checked against each other and against
 * fixed counts; previews are reduced to a few pixel statistics, so small rendering differences
 * don't fail a test.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <tiny_gltf.h>

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "model/face.h"
#include "output/catalogue_writer.h"
#include "output/png.h"
#include "support/temporary_folder.h"

namespace pelmora::catalogue {
namespace {

using Json = nlohmann::json;

// Binary mode keeps the bytes exactly as stored, which the digest and byte-for-byte comparisons
// need. A file that cannot be opened gives an empty vector rather than an error.
std::vector<std::uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string sha256(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string out;
    // Two padded digits per byte keep the text at a fixed length: a byte of 10 becomes "0a", and a
    // 32-byte digest gives 64 lowercase characters.
    for (unsigned int i = 0; i < length; ++i)
        out += fmt::format("{:02x}", digest[i]);
    return out;
}

class Catalogue : public ::testing::Test {
protected:
    // Suite-level set-up runs once before the first test, so the costly writing and drawing isn't
    // repeated. The folder pointer is static because no fixture object exists yet at this point.
    static void SetUpTestSuite() {
        folder_ = new testing::TemporaryFolder;
        writeCatalogue(
            {.folder = *folder_ / "catalogue", .builtInFolder = *folder_ / "bundles", .previewSize = 64});
    }
    static void TearDownTestSuite() { delete folder_; }

    static std::filesystem::path path(const std::string& name) { return *folder_ / name; }
    // A missing or malformed file makes the parse throw, which GoogleTest reports as a failure of
    // the calling test.
    static Json json(const std::string& name) { return Json::parse(std::ifstream(path(name))); }

    // Uses EXPECT because ASSERT can only return from a void function. After a failed load the
    // test therefore goes on with whatever the loader put in the model.
    static tinygltf::Model load(const std::filesystem::path& file) {
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error, warning;
        EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, file.string()))
            << file << ": " << error;
        return model;
    }

    static inline testing::TemporaryFolder* folder_ = nullptr;
};

// Checks the ranges from the inside out: accessor within view, view within buffer, then index
// values within the vertex count. An ASSERT here leaves only this helper; the calling test
// continues with its next bundle.
void expectAccessorsInRange(const tinygltf::Model& model, const std::string& name) {
    for (const auto& accessor : model.accessors) {
        // A negative index means the accessor has no view. It has to stop here, since the cast
        // below would turn it into a huge subscript.
        ASSERT_GE(accessor.bufferView, 0) << name;
        const auto& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        const auto& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
        const std::size_t element = tinygltf::GetComponentSizeInBytes(accessor.componentType) *
                                    tinygltf::GetNumComponentsInType(accessor.type);
        // Assumes tightly packed elements. For example, 24 float triples take 24 * 12 = 288 bytes,
        // so at offset 0 a view of 288 bytes just passes.
        EXPECT_LE(accessor.byteOffset + accessor.count * element, view.byteLength) << name;
        EXPECT_LE(view.byteOffset + view.byteLength, buffer.data.size()) << name;
    }
    for (const auto& mesh : model.meshes)
        for (const auto& primitive : mesh.primitives) {
            const std::size_t vertices =
                model.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))].count;
            const auto& indices = model.accessors[static_cast<std::size_t>(primitive.indices)];
            const auto& view = model.bufferViews[static_cast<std::size_t>(indices.bufferView)];
            // The address is the buffer's start plus the view's offset plus the accessor's own.
            // Values are read as 32-bit integers, so bundles must store their indices in that
            // width.
            const auto* data = reinterpret_cast<const std::uint32_t*>(
                model.buffers[static_cast<std::size_t>(view.buffer)].data.data() + view.byteOffset +
                indices.byteOffset);
            // The comparison is strict because indices start at zero: with 24 vertices the highest
            // valid index is 23.
            for (std::size_t i = 0; i < indices.count; ++i)
                ASSERT_LT(data[i], vertices) << name << " " << mesh.name;
            // A morph target holds one displacement per base vertex, so the two counts must be
            // equal.
            for (const auto& target : primitive.targets)
                EXPECT_EQ(model.accessors[static_cast<std::size_t>(target.at("POSITION"))].count, vertices);
        }
}

TEST_F(Catalogue, EveryBundleReloadsWithItsAccessorsInRangeAndMatchesItsDigest) {
    const Json content = json("catalogue/addressable/content_catalog.json");
    ASSERT_EQ(content["bundles"].size(), 22u);
    for (const auto& [address, entry] : content["bundles"].items()) {
        const std::string location = entry["bundle"];
        EXPECT_EQ(location, address);
        // Keeps what follows the last slash and looks for it in the local bundle folder, so
        // "x/addressable/bundles/a.glb" is read as "a.glb".
        const auto file = path("catalogue/addressable/bundles") / location.substr(location.rfind('/') + 1);
        ASSERT_NE(location.find("/addressable/"), std::string::npos);
        const auto bytes = read(file);
        EXPECT_EQ(entry["sha256"], sha256(bytes)) << address;
        const auto model = load(file);
        expectAccessorsInRange(model, address);
    }
    // Built-in bundles must come through unchanged, byte for byte, in both folders.
    for (const char* builtIn : {"a001_shark.prefab.glb", "bg_002_ocean.prefab.glb"}) {
        EXPECT_EQ(read(path("bundles") / builtIn), read(path("catalogue/addressable/bundles") / builtIn));
    }
    // Every address in the listing is one the content catalogue gives a bundle.
    const Json listing = json("catalogue/catalogue.json");
    for (const auto& character : listing["assets"]) {
        EXPECT_TRUE(content["bundles"].contains(character["addressable"].get<std::string>()));
        // Entries without slots have no items to follow. A null value passes this check too, but
        // iterating over null JSON visits nothing.
        if (!character.contains("slots"))
            continue;
        for (const auto& slot : character["slots"])
            for (const auto& item : slot["loadableAssets"])
                EXPECT_TRUE(content["bundles"].contains(item["addressable"].get<std::string>()));
    }
}

TEST_F(Catalogue, TheSharkCarriesItsRecipeSwingBonesAndNamedBlendShapes) {
    const auto model = load(path("catalogue/addressable/bundles/a001_shark.prefab.glb"));
    const auto& root = model.nodes[static_cast<std::size_t>(model.scenes[0].nodes[0])];
    ASSERT_TRUE(root.extras.Has("components"));
    // Reads the first component of the scene's first root node, so the order in which components
    // are written matters here.
    const auto& retargeter = root.extras.Get("components").Get(0);
    EXPECT_EQ(retargeter.Get("type").Get<std::string>(), "QuorvelRetargeter");
    EXPECT_NE(
        retargeter.Get("settings").Get("Recipe").Get<std::string>().find("rotate HeadPose Avatar/Neck/Head"),
        std::string::npos);
    EXPECT_TRUE(retargeter.Get("settings").Get("RotateHead180").Get<bool>());

    std::set<std::string> swinging;
    std::set<std::string> names;
    for (const auto& node : model.nodes) {
        names.insert(node.name);
        // Nodes without extras are skipped, as Has returns false on a value that isn't an object.
        if (node.extras.Has("components"))
            for (std::size_t i = 0; i < node.extras.Get("components").ArrayLen(); ++i)
                if (node.extras.Get("components").Get(int(i)).Get("type").Get<std::string>() == "SwingBone") {
                    swinging.insert(node.name);
                    // GetNumberAsDouble accepts an integer as well as a real, so a whole-number
                    // drag is still readable.
                    EXPECT_GT(node.extras.Get("components")
                                  .Get(int(i))
                                  .Get("settings")
                                  .Get("drag")
                                  .GetNumberAsDouble(),
                              0);
                }
    }
    EXPECT_EQ(swinging, (std::set<std::string>{"DorsalFin", "Fin_L", "Fin_R", "Tail"}));
    for (const char* needed :
         {"Avatar", "Neck", "Head", "Eye_L", "Eye_R", "Tongue", "HatSocket", "FaceSocket", "FinnSkin"})
        EXPECT_TRUE(names.contains(needed)) << needed;

    for (const auto& mesh : model.meshes)
        if (mesh.name == "FinnSkin") {
            const auto& targetNames = mesh.extras.Get("targetNames");
            ASSERT_EQ(targetNames.ArrayLen(), faceShapeNames().size());
            ASSERT_EQ(mesh.primitives[0].targets.size(), faceShapeNames().size());
            // Names pair with morph targets by position, so the order must match faceShapeNames()
            // as well as the count.
            for (std::size_t i = 0; i < faceShapeNames().size(); ++i)
                EXPECT_EQ(targetNames.Get(int(i)).Get<std::string>(), faceShapeNames()[i]);
        }
}

TEST_F(Catalogue, TheListingOffersEveryKindOfItemOverBothKindsOfSlot) {
    std::map<std::string, int> kinds, items;
    Json assets = Json::array();
    const Json listing = json("catalogue/catalogue.json");
    for (const auto& asset : listing["assets"]) {
        // An array of slots marks a character; other entries are tallied as items by category. The
        // expected tallies are 17 items and 5 characters, which agrees with the 22 bundles and 22
        // previews checked elsewhere.
        if (asset["slots"].is_array())
            assets.push_back(asset);
        else
            ++items[asset["category"]["name"]];
        EXPECT_TRUE(std::filesystem::exists(path("catalogue/previews") /
                                            asset["preview"][0]["url"].get<std::string>()));
    }
    EXPECT_EQ(items,
              (std::map<std::string, int>{{"scene", 4}, {"body", 3}, {"accessory", 6}, {"material", 4}}));
    std::set<std::string> ambient;
    bool ownLight = false;
    for (const auto& character : assets) {
        ++kinds[character["category"]["name"]];
        ownLight = ownLight || character["disableSystemLight"].get<bool>();
        std::map<std::string, const Json*> slots;
        for (const auto& slot : character["slots"]) {
            // Builds a key such as "accessory_hat" from type and subtype, or plain "scene" when
            // the subtype is null. The map stores pointers into assets, which must not change
            // while they are in use.
            std::string key = slot["type"]["name"];
            if (!slot["subType"].is_null())
                key += "_" + slot["subType"]["name"].get<std::string>();
            // emplace refuses a key that is already present, which exposes duplicate slots.
            EXPECT_TRUE(slots.emplace(key, &slot).second) << "two slots under " << key;
            int defaults = 0;
            for (const auto& item : slot["loadableAssets"]) {
                defaults += item["isDefault"].get<bool>();
                if (!item["environmentLighting"].is_null())
                    ambient.insert(item["environmentLighting"]["source"]);
            }
            // An exclusive slot may have one default or none; other slots have no limit.
            if (slot["exclusive"].get<bool>()) {
                EXPECT_LE(defaults, 1);
            }
        }
        if (!character["environmentLighting"].is_null())
            ambient.insert(character["environmentLighting"]["source"]);
        // Stops before the at() calls below, which throw on a missing key.
        ASSERT_TRUE(slots.contains("scene"));
        EXPECT_EQ(slots.at("scene")->at("loadableAssets").size(), 4u);
        // The equality works both ways: a "bs-head" character must have a body slot, and any other
        // must not.
        EXPECT_EQ(slots.contains("body"), character["category"]["name"] == "bs-head");
        if (slots.contains("body")) {
            EXPECT_EQ(slots.at("body")->at("loadableAssets").size(), 3u);
        }
        EXPECT_TRUE(slots.at("accessory_hat")->at("exclusive").get<bool>());
        EXPECT_FALSE(slots.at("accessory_face")->at("exclusive").get<bool>());
        // Hat and face slots split the accessories between them, so their sizes add up to the 6
        // counted among the items.
        EXPECT_EQ(slots.at("accessory_hat")->at("loadableAssets").size() +
                      slots.at("accessory_face")->at("loadableAssets").size(),
                  6u);
        EXPECT_TRUE(slots.at("material_tone")->at("exclusive").get<bool>());
        EXPECT_FALSE(slots.at("material_paint")->at("exclusive").get<bool>());
        for (const char* orientation : {"portrait", "landscape"})
            EXPECT_GT(character[orientation]["camera"]["fov"].get<float>(), 0);
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"role", 3}, {"bs-head", 2}}));
    EXPECT_EQ(ambient, (std::set<std::string>{"Skybox", "Gradient", "Color"}));
    EXPECT_TRUE(ownLight);
    // assets keeps the listing's order, so this requires the shark to be the first character.
    EXPECT_NE(assets[0]["addressable"].get<std::string>().find("a001_shark.prefab"), std::string::npos);
}

struct PictureMeasure {
    double subject = 0;      // share of the pixels that differ plainly from the corner's colour
    std::size_t colours = 0; // distinct colours, at four bits a channel
    glm::vec3 mean{0};       // of the subject's pixels, 0..1
};

// Expects at least one pixel in four-byte RGBA: the first pixel serves as the background colour
// and the pixel count is a divisor. Alpha is ignored.
PictureMeasure measure(const Image& picture) {
    PictureMeasure out;
    std::set<int> colours;
    const std::uint8_t* corner = picture.rgba.data();
    std::size_t subject = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        const std::uint8_t* p = &picture.rgba[i];
        // Packs the top four bits of each channel into 12 bits, so near-identical shades count
        // once. For example, (200, 100, 50) gives 12, 6 and 3, packed as 3171.
        colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        // Sums the three channel differences. Being 10 off in each channel gives 30 and still
        // counts as background; 31 counts as subject.
        if (std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 30) {
            ++subject;
            out.mean += glm::vec3(p[0], p[1], p[2]) / 255.0f;
        }
    }
    out.subject = double(subject) / double(picture.rgba.size() / 4);
    out.colours = colours.size();
    // With no subject pixels the mean stays zero instead of being divided by zero.
    if (subject > 0)
        out.mean /= float(subject);
    return out;
}

// The engine draws each preview from the item's own bundle: a square of the asked size in which
// the item stands out from the background, shaded in many colours, and framed whole.
TEST_F(Catalogue, EveryPreviewShowsItsItem) {
    std::map<std::string, PictureMeasure> measured;
    const Json listing = json("catalogue/catalogue.json");
    for (const auto& asset : listing["assets"]) {
        const std::string file = asset["preview"][0]["url"];
        // Entries that share a picture are measured once, so the final size counts distinct files.
        if (measured.contains(file))
            continue;
        const Image picture = readPng(path("catalogue/previews") / file);
        ASSERT_EQ(picture.width, 64) << file;
        ASSERT_EQ(picture.height, 64) << file;
        const PictureMeasure m = measured[file] = measure(picture);
        const bool scene = asset["category"]["name"] == "scene";
        // The thin glasses cover the least, about a tenth.
        EXPECT_GT(m.subject, scene ? 0.5 : 0.05) << file;
        // The upper limit is 85% of 4096 pixels, so at most 3481 may differ from the corner.
        // Scenes are exempt because they are meant to fill the frame.
        if (!scene) {
            EXPECT_LT(m.subject, 0.85) << file << " is cropped";
        }
        EXPECT_GT(m.colours, 10u) << file;
    }
    EXPECT_EQ(measured.size(), 22u);
    // A tone replaces the skin's material: the lavender bunny is bluer than the sunny one.
    const glm::vec3 lavender = measured.at("m001_lavender.png").mean,
                    sunny = measured.at("m002_sunny.png").mean;
    // Blue minus red compares hue, since brightness added equally to both channels cancels out.
    // Differences of 0.2 and -0.5 would pass, as 0.2 exceeds -0.35.
    EXPECT_GT(lavender.b - lavender.r, sunny.b - sunny.r + 0.15f);
}

} // namespace
} // namespace pelmora::catalogue
