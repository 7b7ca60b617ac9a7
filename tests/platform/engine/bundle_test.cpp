/*
 * Checks the loading of GLB bundles from raw bytes to objects in a scene, and the catalogue, cache
 * and download around it. Most tests take a good box from GlbBuilder, change its JSON or bytes,
 * then parse and instantiate it. Bad input must end in a BundleError or a rejected promise.
 * Requests by name only start work; finishPendingWork must run before their promises are checked.
 * The bundle store, frame loop and component registry are global, so the fixture resets them after
 * each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <random>

#include "glb_builder.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/picture_decoding.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"
#include "support/temporary_folder.h"

namespace pelmora::engine {
namespace {

using testing::GlbBuilder;
using testing::skinnedBox;

// Works out the SHA-256 with OpenSSL directly, as lower-case hex. The tests use it both as the
// hash in a catalogue and as the name of the kept file.
std::string hashOf(const std::vector<std::byte>& bytes) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

class Spinner : public Cloneable<Spinner> {
public:
    // Gets the component's "settings" object as JSON text. Without a speed the value is 0.
    void applySettings(std::string_view settings) { speed = Json::parse(settings).value("speed", 0.0f); }
    float speed = 0;
};

class BundleTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the bundle store lets go of its files
    // while the temporary folder still exists.
    void TearDown() override {
        asset_bundles::reset();
        frame_loop::reset();
        component_registry::clear();
    }
    pelmora::testing::TemporaryFolder folder;
};

TEST_F(BundleTest, ConvertsToLeftHandedSpaceAndNamesBlendShapes) {
    auto glb = skinnedBox();
    // Node 2 is "upper", the child of "root". The file's space is right-handed, so loading flips
    // z: (0, 1, 2) becomes (0, 1, -2).
    glb.json["nodes"][2]["translation"] = {0, 1, 2};
    glb.json["nodes"][2]["rotation"] = {0, 0.7071068f, 0, 0.7071068f}; // 90° about +y, right-handed
    const auto bundle = asset_bundles::parse(glb.build());
    const auto object = asset_bundles::instantiate(*bundle);
    Transform* upper = object->transform().find("root/upper");
    // Stops the test here, since the pointer is used on the next line.
    ASSERT_NE(upper, nullptr);
    EXPECT_TRUE(upper->localPosition() == Vector3(0, 1, -2));
    // A right-handed turn about +y takes +z to +x; mirrored, -z goes to +x.
    EXPECT_TRUE(upper->localRotation() * Vector3::back() == Vector3::right());
    const auto renderer = object->getComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    const Mesh& mesh = *renderer->sharedMesh();
    EXPECT_EQ(mesh.getBlendShapeIndex("Widen"), 0);
    EXPECT_TRUE(mesh.vertices[2] == Vector3(0.5f, 0, -0.5f));
    EXPECT_EQ(renderer->bones.size(), 2u);
    // The bones are the transforms of this very instance, in the order of the skin's joints, so
    // moving "upper" moves the mesh.
    EXPECT_EQ(renderer->bones[1].get(), upper);
    EXPECT_EQ(renderer->rootBone->gameObject().name(), "root");
    EXPECT_EQ(renderer->material()->shader()->name(), "Unlit");
}

TEST_F(BundleTest, MaterialsTakeTextureAndTransparency) {
    const auto bytes = testing::texturedBox().build();
    const auto object = asset_bundles::instantiate(*asset_bundles::parse(bytes));
    const auto material = object->getComponentInChildren<SkinnedMeshRenderer>()->material();
    EXPECT_EQ(material->surface(), SurfaceMode::Transparent);
    // The material hands out its texture by a base type; the pixels can be read only from a
    // Texture2D.
    auto texture = std::dynamic_pointer_cast<Texture2D>(material->mainTexture());
    ASSERT_TRUE(texture);
    // Row 0 is the bottom of the texture, so the picture's first row is found at y = 1.
    EXPECT_EQ(texture->getPixel(0, 1),
              (Color32{255, 0, 0, 255})); // the picture's top row is the texture's top
    EXPECT_EQ(texture->getPixel(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(texture->getPixel(1, 0), (Color32{255, 255, 255, 128}));
}

TEST_F(BundleTest, MakesOnlyRegisteredComponents) {
    // Registered before instantiating, because components are made by looking up the type name
    // from the file.
    component_registry::add<Spinner>("Spinner");
    auto glb = skinnedBox();
    // Node 1 is "root". It asks for one registered type and one unknown type; the second is logged
    // and skipped, and the object is still made.
    glb.json["nodes"][1]["extras"] = {
        {"components",
         Json::array({{{"type", "Spinner"}, {"settings", {{"speed", 2.5}}}}, {{"type", "Unheard"}}})}};
    log::Capture capture;
    const auto object = asset_bundles::instantiate(*asset_bundles::parse(glb.build()));
    const auto spinner = object->getComponentInChildren<Spinner>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->speed, 2.5f);
    EXPECT_EQ(spinner->gameObject().name(), "root");
    EXPECT_TRUE(capture.contains("unknown component type \"Unheard\""));
}

// The start of a PNG 9000 pixels square, one row of it: a size the engine refuses before decoding.
const std::vector<std::uint8_t> kHugePngStart = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x23, 0x28, 0x00, 0x00, 0x23, 0x28, 0x08, 0x06, 0x00, 0x00, 0x00, 0x6d,
    0xd5, 0x72, 0xba, 0x00, 0x00, 0x00, 0x3a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0xed, 0xc1,
    0x31, 0x01, 0x00, 0x00, 0x00, 0xc2, 0xa0, 0xf5, 0x4f, 0x6d, 0x0d, 0x0f, 0xa0, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x1b, 0x03, 0x8c, 0xa1, 0x00, 0x01, 0x66, 0xb8, 0x82, 0xcd};

// Each case breaks one thing in a good box and names part of the message that must come back.
// Checking the message shows that the intended check caught it and not some other one on the way.
TEST_F(BundleTest, HostileBundlesFailWithAClearMessage) {
    struct Case {
        const char* name;
        std::function<void(GlbBuilder&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"index out of range", [](GlbBuilder& glb) { glb.json["accessors"][1]["byteOffset"] = 2; },
         "reads past the end"},
        {"accessor out of range",
         [](GlbBuilder& glb) { glb.json["meshes"][0]["primitives"][0]["indices"] = 42; },
         "accessor out of bounds"},
        {"index past the vertices",
         [](GlbBuilder& glb) {
             // The box has 12 vertices, so valid indices run from 0 to 11.
             glb.json["meshes"][0]["primitives"][0]["indices"] = glb.addUnsignedShorts({0, 1, 99}, "SCALAR");
         },
         "index 99 points past"},
        {"joint out of range",
         [](GlbBuilder& glb) {
             // 48 values are four joints for each of the 12 vertices. The skin has two joints, so
             // only 0 and 1 are valid.
             glb.json["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] =
                 glb.addUnsignedShorts(std::vector<std::uint16_t>(48, 7), "VEC4");
         },
         "joint 7 of a skin with 2"},
        {"skin joint node out of range",
         [](GlbBuilder& glb) {
             glb.json["skins"][0]["joints"] = {1, 9};
         },
         "joint node 9 does not exist"},
        {"cyclic nodes", [](GlbBuilder& glb) { glb.json["nodes"][2]["children"] = {1}; }, "also a child"},
        {"node its own child", [](GlbBuilder& glb) { glb.json["nodes"][0]["children"] = {0}; },
         "more than one parent, or is its own"},
        {"outside file",
         [](GlbBuilder& glb) {
             // A glTF image may name a file by its uri. A bundle has to carry its own data, so any
             // such name is refused; the texture entry makes the image one that is used.
             glb.json["images"] = Json::array({{{"uri", "../../etc/passwd.png"}}});
             glb.json["textures"] = Json::array({{{"source", 0}}});
         },
         "refers to the outside file \"../../etc/passwd.png\""},
        {"outside buffer",
         [](GlbBuilder& glb) {
             // The first buffer has no uri and stands for the binary data inside the GLB; the
             // second one names a file outside it.
             glb.json["buffers"] = Json::array({Json::object(), {{"uri", "secret.bin"}, {"byteLength", 4}}});
         },
         "refers to the outside file \"secret.bin\""},
        {"image view past its buffer",
         [](GlbBuilder& glb) {
             const int view = glb.addView(testing::kTinyPng.data(), testing::kTinyPng.size());
             // The view was right when added; now its length of 1 MiB runs far past the end of the
             // buffer.
             glb.json["bufferViews"][view]["byteLength"] = 1u << 20;
             glb.json["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
         },
         "an image's buffer view lies outside its buffer"},
        {"image view starting past its buffer",
         [](GlbBuilder& glb) {
             const int view = glb.addView(testing::kTinyPng.data(), testing::kTinyPng.size());
             // Here the length stays right and the start lies outside, so start and length both
             // have to be checked.
             glb.json["bufferViews"][view]["byteOffset"] = 1u << 20;
             glb.json["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
         },
         "an image's buffer view lies outside its buffer"},
        {"picture too large",
         [](GlbBuilder& glb) {
             const int view = glb.addView(kHugePngStart.data(), kHugePngStart.size());
             glb.json["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
         },
         "the picture is too large"},
        {"absurd count", [](GlbBuilder& glb) { glb.json["accessors"][0]["count"] = 1u << 30; }, "elements"},
        {"morph target of the wrong length",
         [](GlbBuilder& glb) {
             // Three floats make one position, while the mesh has 12; a morph target needs one for
             // each vertex.
             glb.json["meshes"][0]["primitives"][0]["targets"][0]["POSITION"] =
                 glb.addFloats({0, 0, 0}, "VEC3");
         },
         "1 morph positions for 12 positions"},
        {"wrong type", [](GlbBuilder& glb) { glb.json["accessors"][0]["type"] = "VEC2"; },
         "position data has the wrong type"},
    };
    for (const auto& c : cases) {
        // A new box for each case, so that one case's damage does not reach the next.
        auto glb = skinnedBox();
        c.damage(glb);
        try {
            asset_bundles::parse(glb.build(), "the test bundle");
            // Records the failure and goes on, so one run reports every case that was wrongly
            // accepted.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const BundleError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message)) << c.name;
        }
    }
    // Truncated at every length: each fails, none crashes.
    const auto whole = skinnedBox().build();
    // Steps of 7 cut at aligned and unaligned places alike, at 0, 7, 14, 21, 28 and so on, through
    // header, JSON and binary data.
    for (std::size_t length = 0; length < whole.size(); length += 7)
        EXPECT_THROW(asset_bundles::parse(std::span(whole.data(), length)), BundleError) << length;
    // The whole bundle loads, so the failures above come from the cut and not from the box.
    EXPECT_NO_THROW(asset_bundles::parse(whole));
}

// Random damage to a good bundle: every load either works or fails with a BundleError.
TEST_F(BundleTest, RandomDamageNeverCrashes) {
    const auto whole = skinnedBox().build();
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        auto bytes = whole;
        // One to eight bytes are overwritten. A place can be hit twice and a new byte can equal
        // the old one, so a round may still hold a good bundle.
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<std::byte>(random() % 256);
        try {
            const auto bundle = asset_bundles::parse(bytes);
            // Instantiating also reaches data that parsing alone may not use. The object is
            // destroyed at once, so 3000 rounds do not pile up in the scene.
            destroyImmediate(*asset_bundles::instantiate(*bundle));
        } catch (const BundleError&) {
            // Any other exception leaves the loop and fails the test.
            ++failures;
        }
    }
    // Without this the test would also pass if the damage had no effect at all.
    EXPECT_GT(failures, 0);
}

// Follows one bundle through its life: downloaded and checked, kept under its hash, released,
// loaded again without the server, and at last damaged on disk. Each part relies on the state left
// by the one before, so their order matters.
TEST_F(BundleTest, RemoteBundlesAreCheckedKeptAndLoadOffline) {
    const auto bytes = skinnedBox().build();
    files::makeFolders(folder / "server/addressable");
    files::writeAtomically(folder / "server/addressable/box.glb", std::span<const std::byte>(bytes));
    auto fetcher = std::make_shared<FolderFetcher>(folder / "server");
    asset_bundles::configure(
        {.runtimeFolder = folder / "local", .cacheFolder = folder / "cache", .fetcher = fetcher});
    // Doubled braces are fmt's way to write single ones. Both entries point to the same file, but
    // the second gives a hash that does not match it.
    ContentCatalogue catalogue = ContentCatalogue::parse(fmt::format(
        R"({{"bundles": {{"Box": {{"bundle": "https://cdn.example/addressable/box.glb", "sha256": "{}"}},
             "Forged": {{"bundle": "https://cdn.example/addressable/box.glb", "sha256": "{}"}}}}}})",
        hashOf(bytes), std::string(64, '0')));
    asset_bundles::setCatalogue(catalogue);
    std::vector<std::string> seen;
    // The hook sees each location before it is fetched and returns the address to use. The added
    // query must not keep the file from being found.
    asset_bundles::setAddressHook([&](const AssetLocation& location) {
        seen.push_back(location.internalId);
        return location.internalId + "?token=abc";
    });

    auto first = asset_bundles::instantiate("Box");
    auto forged = asset_bundles::instantiate("Forged");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(first.isResolved()) << errorMessage(first.failure());
    // The name comes from the catalogue's key, "Box", not from the file, which is box.glb.
    EXPECT_EQ(first.value()->name(), "Box");
    EXPECT_TRUE(first.value()->transform().find("root/upper"));
    ASSERT_TRUE(forged.isRejected());
    EXPECT_THAT(errorMessage(forged.failure()), ::testing::HasSubstr("fails its check"));
    EXPECT_EQ(seen.front(), "https://cdn.example/addressable/box.glb");
    EXPECT_TRUE(std::filesystem::exists(folder / "cache" / (hashOf(bytes) + ".glb")));
    // Only "Box" counts; the bundle that failed its check is not kept in memory.
    EXPECT_EQ(asset_bundles::loadedCount(), 1u);

    // Released, the bundle leaves memory; loading it again needs no server.
    EXPECT_TRUE(asset_bundles::releaseInstance(*first.value()));
    EXPECT_EQ(asset_bundles::loadedCount(), 0u);
    std::filesystem::remove_all(folder / "server");
    // Counted after the server folder is gone. The same count after loading again shows that the
    // kept copy was used and no download was tried.
    const int fetches = fetcher->fetchCount();
    auto again = asset_bundles::instantiate("Box");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(again.isResolved()) << errorMessage(again.failure());
    EXPECT_EQ(fetcher->fetchCount(), fetches);

    // A damaged kept copy is dropped and fetched again, and fails for want of the server.
    asset_bundles::releaseInstance(*again.value());
    // Overwrites the kept copy under its old name, so its content no longer matches the hash in
    // that name.
    files::writeAtomically(folder / "cache" / (hashOf(bytes) + ".glb"), std::string_view("junk"));
    log::Capture capture;
    auto damaged = asset_bundles::instantiate("Box");
    asset_bundles::finishPendingWork();
    EXPECT_TRUE(damaged.isRejected());
    EXPECT_TRUE(capture.contains("downloading it again"));
    EXPECT_FALSE(std::filesystem::exists(folder / "cache" / (hashOf(bytes) + ".glb")));
}

TEST_F(BundleTest, CataloguesLoadFromFilesAndTheServer) {
    files::makeFolders(folder / "local");
    files::makeFolders(folder / "server/addressable");
    const auto bytes = skinnedBox().build();
    files::writeAtomically(folder / "local/box.glb", std::span<const std::byte>(bytes));
    files::writeAtomically(folder / "local/catalogue.json",
                           std::string_view(R"({"bundles": {"Characters/box": {"bundle": "box.glb"}}})"));
    // The server folder holds only this catalogue. The box.glb it names exists just in the runtime
    // folder, so "Scenes/box" has to come from there.
    files::writeAtomically(folder / "server/addressable/catalog.json",
                           std::string_view(R"({"bundles": {"Scenes/box": {"bundle": "box.glb"}}})"));
    asset_bundles::configure(
        {.runtimeFolder = folder / "local", .fetcher = std::make_shared<FolderFetcher>(folder / "server")});
    std::vector<ResourceType> kinds;
    // Leaves the address as it is and only notes the kind of each request.
    asset_bundles::setAddressHook([&](const AssetLocation& location) {
        kinds.push_back(location.type);
        return location.internalId;
    });
    auto local = asset_bundles::loadCatalogue("catalogue.json");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(local.isResolved()) << errorMessage(local.failure());
    auto model = asset_bundles::instantiate("Characters/box");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(model.isResolved()) << errorMessage(model.failure());
    // The object is named after the last part of the key "Characters/box".
    EXPECT_EQ(model.value()->name(), "box");
    // Has to come before the next catalogue loads: a bundle still in memory could hide that its
    // key is gone.
    asset_bundles::releaseInstance(*model.value());

    auto remote = asset_bundles::loadCatalogue("https://cdn.example/addressable/catalog.json");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(remote.isResolved()) << errorMessage(remote.failure());
    auto scene = asset_bundles::instantiate("Scenes/box");
    // The new catalogue replaced the old, and the released bundle has left memory.
    auto gone = asset_bundles::instantiate("Characters/box");
    asset_bundles::finishPendingWork();
    EXPECT_TRUE(scene.isResolved());
    EXPECT_TRUE(gone.isRejected());
    // One entry for each request, in order. The last is "Characters/box", which the new catalogue
    // lacks: it still passes through the hook as a bundle before it fails.
    EXPECT_EQ(kinds, (std::vector<ResourceType>{ResourceType::Catalogue, ResourceType::AssetBundle,
                                                ResourceType::Catalogue, ResourceType::AssetBundle,
                                                ResourceType::AssetBundle}));
}

TEST_F(BundleTest, LocalBundlesAndMaterials) {
    files::makeFolders(folder / "local");
    const auto bytes = skinnedBox(0.2f, 0.4f, 0.6f).build();
    files::writeAtomically(folder / "local/box.glb", std::span<const std::byte>(bytes));
    // With no cache folder, fetcher or catalogue, the names below are read as files in the runtime
    // folder.
    asset_bundles::configure({.runtimeFolder = folder / "local"});
    auto material = asset_bundles::loadMaterial("box.glb");
    auto missing = asset_bundles::instantiate("nowhere.glb");
    asset_bundles::finishPendingWork();
    ASSERT_TRUE(material.isResolved()) << errorMessage(material.failure());
    // The file stores linear colour and the material holds gamma colour, so the 0.4 given for
    // green is converted before comparing.
    EXPECT_NEAR(material.value()->color().g, Color::linearToGamma(0.4f), 1e-4f);
    ASSERT_TRUE(missing.isRejected());
    EXPECT_THAT(errorMessage(missing.failure()), ::testing::HasSubstr("nowhere.glb"));
    // Both a value of the wrong kind and text that is no JSON must surface as a BundleError, so
    // callers have one type to catch.
    EXPECT_THROW(ContentCatalogue::parse("{\"bundles\": {\"a\": {\"bundle\": 3}}}"), BundleError);
    EXPECT_THROW(ContentCatalogue::parse("not json"), BundleError);
}

TEST(PictureDecoding, RefusesAPictureOverItsBudgetBeforeDecodingIt) {
    std::string error;
    // The budget counts pixels. The tiny picture has 2 x 2 = 4, so 3 is too few and 4 is just
    // enough.
    EXPECT_FALSE(detail::decodePicture(testing::kTinyPng, error, 3));
    EXPECT_EQ(error, "the picture is too large");
    const auto picture = detail::decodePicture(testing::kTinyPng, error, 4);
    ASSERT_TRUE(picture);
    // Four pixels of four bytes each, red, green, blue and alpha.
    EXPECT_EQ(picture->rgba.size(), 16u);
    // Without a given budget the default applies, and 9000 x 9000 = 81 million pixels exceed it.
    EXPECT_FALSE(detail::decodePicture(kHugePngStart, error));
    EXPECT_EQ(error, "the picture is too large");
}

} // namespace
} // namespace pelmora::engine
