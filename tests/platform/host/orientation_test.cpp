#include "platform/host/orientation.h"

#include <gtest/gtest.h>

namespace pelmora::host {
namespace {

TEST(Orientation, TheScreenFollowsTheWindowWhileItMayAndHoldsWhenLocked) {
    const AllowedOrientations all;
    const auto portrait = Orientation::Portrait;
    struct Case {
        int width, height;
        const Orientation* locked;
        AllowedOrientations allowed;
        Orientation previous;
        ScreenPlacement expected;
    };
    const Case cases[] = {
        // Upright phone, automatic rotation: the whole window.
        {390,
         844,
         nullptr,
         all,
         Orientation::LandscapeLeft,
         {Orientation::Portrait, 390, 844, 0, 0, 390, 844}},
        // Turned phone, automatic rotation: landscape, the whole window.
        {844, 390, nullptr, all, portrait, {Orientation::LandscapeLeft, 844, 390, 0, 0, 844, 390}},
        // Turned phone with portrait locked: the portrait screen, upright, fitted in the middle.
        {844, 390, &portrait, all, portrait, {Orientation::Portrait, 390, 844, 332, 0, 180, 390}},
        // Landscape not allowed: the screen keeps what it showed.
        {844,
         390,
         nullptr,
         {.landscapeLeft = false},
         portrait,
         {Orientation::Portrait, 390, 844, 332, 0, 180, 390}},
        // A square window counts as upright.
        {500,
         500,
         nullptr,
         all,
         Orientation::LandscapeLeft,
         {Orientation::Portrait, 500, 500, 0, 0, 500, 500}},
    };
    for (const auto& each : cases) {
        const auto placed = placeScreen(each.width, each.height, each.locked, each.allowed, each.previous);
        SCOPED_TRACE(::testing::Message() << each.width << "x" << each.height);
        EXPECT_EQ(placed.orientation, each.expected.orientation);
        EXPECT_EQ(placed.width, each.expected.width);
        EXPECT_EQ(placed.height, each.expected.height);
        EXPECT_EQ(placed.left, each.expected.left);
        EXPECT_EQ(placed.top, each.expected.top);
        EXPECT_EQ(placed.shownWidth, each.expected.shownWidth);
        EXPECT_EQ(placed.shownHeight, each.expected.shownHeight);
    }
}

} // namespace
} // namespace pelmora::host
