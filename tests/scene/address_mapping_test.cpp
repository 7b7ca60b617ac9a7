#include <gtest/gtest.h>

#include "core/models/model_json.h"
#include "core/net/crypto_utils.h"
#include "platform/base/json.h"
#include "platform/base/preferences.h"
#include "scene/address_mapping.h"
#include "scene/web_bundle_fetcher.h"
#include "scene_fixture.h"

namespace pelmora::scene::testing {
namespace {

using engine::AssetLocation;
using engine::ResourceType;

class AddressTest : public SceneTest {};

TEST_F(AddressTest, LocationsMapToTheBundleFolderTheServerOrStay) {
    struct Case {
        ResourceType type;
        std::string id;
        std::string expected; // "" for a server address
    };
    const std::string folderOf = kBundleFolder.string();
    const Case cases[] = {
        {ResourceType::AssetBundle, "http://catalogue.pelmora/addressable/bundles/a001_shark.prefab.glb",
         folderOf + "/a001_shark.prefab.glb"},
        {ResourceType::AssetBundle, "Scenes/bg_002_ocean.prefab", folderOf + "/bg_002_ocean.prefab.glb"},
        {ResourceType::Asset, "Characters/a001_shark.prefab", "Characters/a001_shark.prefab"},
        {ResourceType::Catalogue, "/data/addressable/content_catalog.json",
         "/data/addressable/content_catalog.json"},
        {ResourceType::Asset, "http://cdn.example/addressable/picture.png",
         "http://cdn.example/addressable/picture.png"},
        {ResourceType::AssetBundle, "HTTP://catalogue.pelmora/addressable/bundles/x.glb",
         "HTTP://catalogue.pelmora/addressable/bundles/x.glb"},
        {ResourceType::AssetBundle, "http://catalogue.pelmora/addressable/bundles/x.glb", ""},
        {ResourceType::Catalogue, "https://catalogue.pelmora/addressable/content_catalog.json", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.id);
        const std::string mapped = MyCustomTransform({each.type, each.id});
        if (!each.expected.empty())
            EXPECT_EQ(mapped, each.expected);
        else
            EXPECT_TRUE(mapped.starts_with("http://127.0.0.1:9/api/addressable/")) << mapped;
    }
}

TEST_F(AddressTest, ARemoteAddressKeepsThePartAfterTheFirstFolderAndCarriesAFreshToken) {
    const AssetLocation location{ResourceType::AssetBundle,
                                 "https://host.example/addressable/v2/addressable/bundles/x.glb"};
    const std::string first = MyCustomTransform(location);
    const std::string prefix = "http://127.0.0.1:9/api/addressable/v2/bundles/x.glb?token=";
    ASSERT_TRUE(first.starts_with(prefix)) << first;
    const Json envelope = Json::parse(first.substr(prefix.size()));
    for (const char* key : {"_key", "_sign", "_data", "_v"})
        EXPECT_TRUE(envelope.contains(key)) << key;
    EXPECT_EQ(envelope["_v"], "1.0.0");
    EXPECT_NE(MyCustomTransform(location), first);
    EXPECT_THROW(MyCustomTransform({ResourceType::AssetBundle, "https://host.example/bundles/x.glb"}),
                 std::invalid_argument);
    // The host itself does not count as the folder.
    EXPECT_THROW(MyCustomTransform({ResourceType::AssetBundle, "http://addressable/x.glb"}),
                 std::invalid_argument);
}

TEST_F(AddressTest, TheWebRequestEscapesTheTokenAndTheLogSeesNoQuery) {
    const std::string address =
        R"(http://h:1/api/addressable/bundles/a b.glb?token={"_data":"a+b/c=","_v":"1"})";
    const std::string escaped = escapeAddress(address);
    EXPECT_EQ(escaped.substr(0, escaped.find('?')), "http://h:1/api/addressable/bundles/a%20b.glb");
    const std::string query = escaped.substr(escaped.find('?') + 1);
    EXPECT_TRUE(query.starts_with("token=%7B%22_data%22%3A%22a%2Bb%2Fc%3D%22")) << query;
    for (const char unsafe : std::string("{}\" +/:"))
        EXPECT_EQ(query.substr(6).find(unsafe), std::string::npos) << unsafe;
    // Escaping twice changes nothing.
    EXPECT_EQ(escapeAddress(escaped), escaped);
    EXPECT_EQ(addressForLog(address), "http://h:1/api/addressable/bundles/a b.glb?…");
}

} // namespace
} // namespace pelmora::scene::testing
