#include <gtest/gtest.h>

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
    EXPECT_EQ(resources::loadTexture("broken"), nullptr);

    const auto video = resources::loadRenderTexture("Textures/VideoPlayer");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width(), 640);
    EXPECT_EQ(video->depth(), 0);
    EXPECT_EQ(resources::loadRenderTexture("Textures/VideoPlayer"), video);
    EXPECT_EQ(resources::loadRenderTexture("Textures/Other")->width(), 1280);
}

} // namespace
} // namespace pelmora::engine
