#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/screen.h"
#include "platform/ui/widget_tester.h"
#include "support/temporary_folder.h"
#include "video_clips.h"
#include "widgets/video/video_player_component.h"

namespace pelmora::widgets {
namespace {

// With the engine drawing, the player's pictures land in its target render texture the right
// way up and stretched over it, as well as in the picture the interface paints.
TEST(VideoPlayerComponent, WritesItsPicturesIntoTheTargetRenderTexture) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    pelmora::testing::TemporaryFolder folder;
    const auto clip =
        testing::writeClip(folder / "clip.mp4", {.width = 64, .height = 96, .frames = 5, .sound = false});
    engine::Screen::setSize(64, 64);
    std::optional<engine::OffscreenContext> context;
    context.emplace();
    std::optional<engine::RenderDevice> device;
    device.emplace();
    engine::frame_loop::setRenderDevice(&*device);
    {
        ui::WidgetTester tester; // for its clock
        auto object = engine::GameObject::create("video holder");
        auto player = object->addComponent<VideoPlayerComponent>();
        player->url = clip.string();
        player->audioOutput = VideoAudioOutput::None;
        player->targetTexture = engine::RenderTexture::create(32, 32, 0);
        player->prepare();
        ASSERT_TRUE(testing::pumpUntil(tester, [&] { return bool(player->targetPicture()->frame()); }));

        // Frame 0: the yellow bar along the top, the wash bluer at the top than at the bottom.
        const engine::Picture target = player->targetTexture->readPixels();
        const engine::Color32 top = target.at(16, 31); // rows from the bottom
        const engine::Color32 bottom = target.at(16, 0);
        const engine::Color32 middle = target.at(16, 16);
        EXPECT_GT(top.r, 200);
        EXPECT_GT(top.g, 170);
        EXPECT_LT(top.b, 140);
        EXPECT_GT(middle.b, bottom.b);
        EXPECT_LT(middle.r, bottom.r);
    }
    engine::frame_loop::setRenderDevice(nullptr);
    engine::frame_loop::reset();
    device.reset();
    context.reset();
}

} // namespace
} // namespace pelmora::widgets
