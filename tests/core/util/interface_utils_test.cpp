// The utilities that read the interface window or build widgets, and the screen-rectangle setters.
#include <gtest/gtest.h>

#include "core/util/c_common_utils.h"
#include "core/util/c_image_utils.h"
#include "core/util/game_object_utils.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/media_query.h"
#include "platform/ui/widget_tester.h"
#include "support/temporary_folder.h"

namespace pelmora::core {
namespace {

using ui::find::picture;

// Remembers its context, so that a test can ask about it after the frame.
struct ContextProbe {
    // build() is const and cannot store into the probe, so it writes through this pointer into the
    // test's own variable.
    ui::BuildContext** context;
    ui::Widget build(ui::BuildContext& own) const {
        *context = &own;
        // The fixed size makes the centred position predictable: (360 - 50) / 2 = 155 and (640 -
        // 20) / 2 = 310.
        return ui::SizedBox{.width = 50, .height = 20};
    }
};

TEST(CImageUtils, ScreenWideThumbnailsFollowTheWindowAndTheScreen) {
    // No window exists before the tester is made, so there is no width to read and the call
    // throws.
    EXPECT_THROW(CImageUtils::SizeToScreenImageUrl("u"), std::logic_error);
    {
        ui::WidgetTester tester({.size = {360, 640}, .pixelRatio = 2.5});
        // Logical widths are multiplied by the window's pixel ratio: 360 * 2.5 = 900 here, 100 *
        // 2.5 = 250 below.
        EXPECT_EQ(CImageUtils::SizeToScreenImageUrl("u"), "u.900x0x1.jpg");
        EXPECT_EQ(CImageUtils::SuitableSizeImageUrl(100, "u"), "u.250x0x1.jpg");
    }
    // The splash takes its width from the engine's screen, already in pixels, so 1081 appears
    // unscaled and no window is needed.
    engine::Screen::setSize(1081, 2400);
    EXPECT_EQ(CImageUtils::SplashImageUrl("u"), "u.1081x0x1.jpg");
}

TEST(CImageUtils, PicksTheBadges) {
    using Names = std::vector<std::string>;
    struct Case {
        std::string tier;
        Names tags;
        bool flag;
        bool nationalDay;
        Names names;
    };
    // The "official" tag replaces the tier's badge, and the comparison is case-sensitive, so
    // "Official" brings none. The flag badge needs both booleans and comes last. An unknown tier
    // such as "gold" adds nothing.
    for (const auto& [tier, tags, flag, nationalDay, names] : std::vector<Case>{
             {"pro", {}, false, false, {"image/pro-badge"}},
             {"plus", {"x"}, true, false, {"image/plus-badge"}},
             {"premium", {}, false, true, {"image/prem-badge"}},
             {"premium", {"official"}, false, false, {"image/official-badge"}},
             {"", {"official"}, true, true, {"image/official-badge", "image/china-flag-badge"}},
             {"gold", {}, true, true, {"image/china-flag-badge"}},
             {"gold", {"Official"}, true, false, {}},
         }) {
        EXPECT_EQ(CImageUtils::badgeNames(tier, tags, flag, nationalDay), names) << tier;
    }
}

TEST(CImageUtils, LaysTheBadgesOutInARowWithinTheInsets) {
    ui::WidgetTester tester;
    // With no badge to show the result is an empty widget, which tests as false.
    EXPECT_FALSE(CImageUtils::GenBadgeImage("gold", {}, true));
    tester.pumpWidget(
        ui::Align{.alignment = ui::Alignment::topLeft(),
                  .child = CImageUtils::GenBadgeImage("pro", {}, false, ui::EdgeInsets::all(3))});
    // The inset of 3 on every side moves the 16 x 16 badge from the corner to (3, 3).
    EXPECT_EQ(tester.rectOf(picture("image/pro-badge")), ui::Rect::fromLTWH(3, 3, 16, 16));
}

TEST(CImageUtils, ReadsAFileOverTwoFramesOfTheWindow) {
    testing::TemporaryFolder folder;
    files::writeAtomically(folder / "a.bin", std::string_view("abc"));
    EXPECT_THROW(CImageUtils::asyncLoadFile(folder / "a.bin").value(), std::logic_error);

    ui::WidgetTester tester;
    tester.pumpWidget(ui::SizedBox{});
    auto bytes = CImageUtils::asyncLoadFile(folder / "a.bin");
    auto missing = CImageUtils::asyncLoadFile(folder / "none");
    // Loading moves on only when the window pumps a frame. The missing file has failed after the
    // first pump, while the existing one needs a second before its bytes can be read.
    EXPECT_TRUE(bytes.isPending());
    tester.pump();
    EXPECT_TRUE(bytes.isPending());
    EXPECT_THROW(missing.value(), files::FileError);
    tester.pump();
    ASSERT_FALSE(bytes.isPending());
    EXPECT_EQ(bytes.value(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST(CCommonUtils, SafeAreaPaddingOnAnIPhoneOnly) {
    ui::BuildContext* context = nullptr;
    ui::WidgetTester tester({.padding = {.left = 0, .top = 44, .right = 0, .bottom = 34}});
    tester.pumpWidget(ui::Align{.alignment = ui::Alignment::center(), .child = ContextProbe{&context}});
    ASSERT_NE(context, nullptr);
    {
        // The inner scope ends this profile before the Android one begins.
        ScopedDeviceProfile iphone({.platform = Platform::IPhone});
        EXPECT_EQ(CCommonUtils::getSafeAreaTopPadding(*context), 44);
        EXPECT_EQ(CCommonUtils::getSafeAreaBottomPadding(*context), 34);
    }
    // Context and window padding are unchanged, so the platform alone turns 44 and 34 into 0.
    ScopedDeviceProfile android({.platform = Platform::Android});
    EXPECT_EQ(CCommonUtils::getSafeAreaTopPadding(*context), 0);
    EXPECT_EQ(CCommonUtils::getSafeAreaBottomPadding(*context), 0);
    // Centred in the 360 x 640 window.
    EXPECT_EQ(CCommonUtils::getContextRect(*context), ui::Rect::fromLTWH(155, 310, 50, 20));
}

class GameObjectUtilsTest : public ::testing::Test {
protected:
    // The frame loop is shared by the whole process, so each test resets it on its way out.
    void TearDown() override { engine::frame_loop::reset(); }
};

TEST_F(GameObjectUtilsTest, SizesTheScreenRectangleOfAnObjectOrItsComponent) {
    auto object = engine::GameObject::create("badge");
    auto image = object->addComponent<engine::OverlayImage>();
    GameObjectUtils::SetSize(object, 30, 40);
    EXPECT_EQ(image->size, engine::Vector2(30, 40));
    // A single-sided setter keeps the other side: the height stays 40 here, and the width stays 50
    // after SetHeight below.
    GameObjectUtils::SetWidth(engine::Ref<engine::Component>(image), 50);
    EXPECT_EQ(image->size, engine::Vector2(50, 40));
    GameObjectUtils::SetHeight(engine::Ref<engine::Component>(object->transform()),
                               60); // any component of the object will do
    EXPECT_EQ(image->size, engine::Vector2(50, 60));

    auto plain = engine::GameObject::create("plain");
    GameObjectUtils::SetSize(plain, 1, 1); // no rectangle: nothing happens
    // A null reference is accepted and ignored, just like an object without a rectangle.
    GameObjectUtils::SetSize(engine::Ref<engine::GameObject>(), 1, 1);
    engine::destroyImmediate(*object);
    // The reference is still held after its object has been destroyed; the setter has to notice
    // that and do nothing.
    GameObjectUtils::SetWidth(engine::Ref<engine::Component>(image), 1);
}

} // namespace
} // namespace pelmora::core
