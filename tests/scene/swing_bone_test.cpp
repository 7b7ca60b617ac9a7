/*
 * Drives a chain of three swinging bones under a turning head and checks how far they stray from
 * their modelled pose. Ear builds the hierarchy, and SwingBoneTest steps the shared frame loop by
 * hand with its own clock. The checks measure an angle after a set number of frames: small at
 * rest, large just after a turn, small again once settled. Because the frame loop is global, it is
 * reset around each test and between two ears in one test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/clock.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/scene/game_object.h"
#include "scene/swing_bone.h"

namespace pelmora::scene {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;

// A head that turns, with an ear of three bones hanging from it.
struct Ear {
    Ref<GameObject> head = GameObject::create("Head");
    std::vector<Ref<GameObject>> bones;
    Ref<SwingBone> root;

    explicit Ear(bool childHasOwnSettings = false) {
        // Each bone becomes the parent of the next, so the chain runs head, Ear0, Ear1, Ear2 and a
        // turn of the head reaches the tip through all of them.
        engine::Transform* parent = &head->transform();
        for (int i = 0; i < 3; ++i) {
            auto bone = GameObject::create("Ear" + std::to_string(i));
            bone->transform().setParent(parent, false);
            bone->transform().setLocalPosition({0, 0.2f, 0});
            bone->transform().setLocalEulerAngles({10, 0, 5});
            bones.push_back(bone);
            parent = &bone->transform();
        }
        // Added before the root's component, so the middle bone already holds 7 and 8 when the
        // root comes to pass its own settings down.
        if (childHasOwnSettings) {
            auto own = bones[1]->addComponent<SwingBone>();
            own->drag = 7;
            own->angelDrag = 8;
        }
        root = bones[0]->addComponent<SwingBone>();
    }
    // Degrees between the bone's local rotation and the pose the constructor gave it; 0 means
    // exactly as modelled. Being local, it leaves out the turn of the head itself.
    float offRest(int bone) const {
        const auto rest = Quaternion::euler(10, 0, 5);
        return Quaternion::angle(bones[static_cast<std::size_t>(bone)]->transform().localRotation(), rest);
    }
};

class SwingBoneTest : public ::testing::Test {
protected:
    SwingBoneTest() { engine::frame_loop::reset(); }
    ~SwingBoneTest() override { engine::frame_loop::reset(); }
    // Runs `each` before the clock moves, so a change made for frame i is already in place when
    // that frame is stepped. 16667 microseconds is a sixtieth of a second, so 30 frames are half a
    // second.
    void frames(int count, const std::function<void(int)>& each = {}) {
        for (int i = 0; i < count; ++i) {
            if (each)
                each(i);
            clock.advance(std::chrono::microseconds(16667));
            engine::frame_loop::frame();
        }
    }
    ManualClock clock;
};

TEST_F(SwingBoneTest, AStillTreeKeepsItsPoseAndATurnTrailsAndSettles) {
    Ear ear;
    frames(30);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(ear.offRest(i), 0.01f) << i;
    ear.head->transform().setEulerAngles({0, 40, 0});
    frames(1);
    EXPECT_GT(ear.offRest(2), 1.0f);
    frames(30);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(ear.offRest(i), 0.05f) << i;
}

TEST_F(SwingBoneTest, MovingSidewaysWithoutTurningMakesNoSwing) {
    Ear ear;
    frames(5);
    frames(30, [&](int i) { ear.head->transform().setPosition({0.01f * static_cast<float>(i), 0, 0}); });
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(ear.offRest(i), 0.01f) << i;
}

TEST_F(SwingBoneTest, SettingsPassDownUnlessTheRootSaysNot) {
    {
        // The block ends this ear's life before the loop is reset and the second ear is built.
        Ear ear(true);
        ear.root->drag = 30;
        frames(2);
        auto middle = ear.bones[1]->getComponent<SwingBone>();
        EXPECT_FALSE(middle->IsRoot);
        EXPECT_EQ(middle->drag, 30);
        EXPECT_EQ(ear.bones[2]->getComponent<SwingBone>()->drag, 30);
    }
    engine::frame_loop::reset();
    Ear ear(true);
    ear.root->affectChild = false;
    frames(2);
    EXPECT_EQ(ear.bones[1]->getComponent<SwingBone>()->drag, 7);
    EXPECT_EQ(ear.bones[1]->getComponent<SwingBone>()->angelDrag, 8);
}

TEST_F(SwingBoneTest, APausedClockFreezesTheBones) {
    Ear ear;
    frames(5);
    ear.head->transform().setEulerAngles({0, 60, 0});
    frames(1);
    // No time passes. The children step with the time of their own last frame, so they stop one
    // frame after the root.
    engine::frame_loop::frame();
    engine::frame_loop::frame();
    // World rotation, not local: a frozen bone must hold still in the world while the head above
    // it swings from 60 to -60 degrees.
    const auto held = ear.bones[2]->transform().rotation();
    ear.head->transform().setEulerAngles({0, -60, 0});
    for (int i = 0; i < 5; ++i)
        engine::frame_loop::frame(); // no time passes
    EXPECT_LT(Quaternion::angle(ear.bones[2]->transform().rotation(), held), 0.01f);
}

TEST_F(SwingBoneTest, TenMinutesOfHeadTurnsLeaveTheEarsWhereTheyWereModelled) {
    Ear ear;
    constexpr int kTenMinutes = 10 * 60 * 60;
    frames(kTenMinutes, [&](int i) {
        // Seconds at 60 frames each. The three axes swing at different rates, so the head runs
        // through many mixed poses and a small error per frame would add up over 36000 frames.
        const float t = static_cast<float>(i) / 60;
        ear.head->transform().setEulerAngles(
            {8 * std::sin(t * 2.3f), 35 * std::sin(t * 1.7f), 6 * std::sin(t * 3.1f)});
    });
    ear.head->transform().setEulerAngles({0, 0, 0});
    frames(60);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(ear.offRest(i), 0.05f) << i;
}

} // namespace
} // namespace pelmora::scene
