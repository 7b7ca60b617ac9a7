/*
 * Fills a temporary folder with small assets, points the app paths at it and loads them back as
 * text, bytes, textures and render textures by path without extension. The folder has to be set
 * before the first load, since the lookups resolve against it.
 */
#include <gtest/gtest.h>

#include "glb_builder.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/engine/resources.h"
#include "support/temporary_folder.h"

namespace pelmora::engine {
namespace {

TEST(Resources, FindAssetsByPathWithoutExtension) {
    pelmora::testing::TemporaryFolder folder;
    app_paths::set({.resources = folder.path()});
    files::makeFolders(folder / "Textures");
    files::writeAtomically(folder / "model-quorvel.bytes", std::string_view("weights"));
    files::writeAtomically(folder / "Textures/VideoPlayer.json",
                           std::string_view(R"({"width": 640, "height": 360})"));
    files::writeAtomically(folder / "broken.png", std::string_view("not a picture"));

    EXPECT_EQ(resources::loadText("model-quorvel"), "weights");
    EXPECT_EQ(resources::loadBytes("model-quorvel")->size(), 7u);
    EXPECT_FALSE(resources::loadText("missing"));
    EXPECT_FALSE(resources::loadText("../outside"));
    // Undecodable content gives a null texture here, while Texture2D::decode below throws on bad
    // bytes.
    EXPECT_EQ(resources::loadTexture("broken"), nullptr);
    files::writeAtomically(
        folder / "picture.png",
        std::span(reinterpret_cast<const std::byte*>(testing::kTinyPng.data()), testing::kTinyPng.size()));
    const auto picture = resources::loadTexture("picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPixel(1, 1), (Color32{0, 255, 0, 255})); // top right
    EXPECT_EQ(picture->getPixel(0, 0), (Color32{0, 0, 255, 255})); // bottom left
    EXPECT_THROW(Texture2D::decode(std::vector<std::byte>(10)), std::invalid_argument);

    const auto video = resources::loadRenderTexture("Textures/VideoPlayer");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width(), 640);
    // The JSON gives no depth, so it comes out as 0.
    EXPECT_EQ(video->depth(), 0);
    // A second load of the same path returns the same object.
    EXPECT_EQ(resources::loadRenderTexture("Textures/VideoPlayer"), video);
    // No file was written for this path, yet a texture comes back, 1280 wide.
    EXPECT_EQ(resources::loadRenderTexture("Textures/Other")->width(), 1280);
}

} // namespace
} // namespace pelmora::engine
