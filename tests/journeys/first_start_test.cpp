#include "journey.h"

#include "platform/ui/icon.h"
#include "platform/ui/text.h"

namespace pelmora::journeys {
namespace {

using ui::find::icon;
using ui::find::picture;
using ui::find::text;

TEST_F(Journey, FirstStartThenDressFromEveryTab) {
    start();
    EXPECT_TRUE(waitToShow(icon("account_circle")));
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));
    // The first character of the catalogue, in the scene that it comes with.
    EXPECT_EQ(dressed(), (std::map<std::string, std::string>{{"character", "Finn"}, {"scene", "Ocean"}}));
    screenshot("main");

    tap(picture("Images/btn_vexil"));
    for (const char* tab : {"人物", "背景", "服饰", "配饰", "妆容", "变声"})
        EXPECT_TRUE(waitToShow(text(tab))) << tab;
    EXPECT_TRUE(shows(text("Mochi")));

    // A head takes a body of its own, and brings its own scene.
    tap(text("Clover"));
    ASSERT_TRUE(waitFor([&] { return avatarShown() && dressed().at("character") == "Clover"; }, 30,
                        "Clover on the avatar"));
    EXPECT_EQ(dressed(), (std::map<std::string, std::string>{
                             {"character", "Clover"}, {"body", "Hoodie"}, {"scene", "SweetShop"}}));
    screenshot("clover");

    struct Pick {
        const char* tab;
        const char* item;
        const char* slot; // where it shows on the avatar
    };
    for (const Pick& pick :
         {Pick{"背景", "Space", "scene"}, Pick{"服饰", "Overalls", "body"},
          Pick{"配饰", "Crown", "accessory_hat"}, Pick{"配饰", "RoundGlasses", "accessory_face_110"}}) {
        SCOPED_TRACE(pick.item);
        tap(text(pick.tab));
        tap(text(pick.item));
        EXPECT_TRUE(waitFor(
            [&] {
                const auto worn = dressed();
                return avatarShown() && worn.contains(pick.slot) && worn.at(pick.slot) == pick.item;
            },
            30, std::string(pick.item) + " on the avatar"));
    }
    EXPECT_EQ(dressed().at("character"), "Clover") << "the character stays through the other tabs";

    // Make-up goes onto the skin: one colour in place of the base, paint over it.
    tap(text("妆容"));
    tap(text("Blush"));
    EXPECT_TRUE(waitFor(
        [&] {
            return makeUp("CloverSkin") == std::vector<std::string>{"Skin", "Blush"};
        },
        30, "the blush on the skin"));
    tap(text("Lavender"));
    EXPECT_TRUE(waitFor(
        [&] {
            return makeUp("CloverSkin") == std::vector<std::string>{"Lavender", "Blush"};
        },
        30, "the lavender skin under the blush"));
    screenshot("dressed");

    // A second tap on an accessory takes it off.
    tap(text("配饰"));
    tap(text("RoundGlasses"));
    EXPECT_TRUE(waitFor([&] { return avatarShown() && !dressed().contains("accessory_face_110"); }, 30,
                        "the glasses coming off"));
    EXPECT_EQ(dressed().at("accessory_hat"), "Crown");
}

} // namespace
} // namespace pelmora::journeys
