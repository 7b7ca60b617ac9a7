/*
 * Checks how a singleton component is found or made: Instance() hands out one already in the
 * scene, or else builds a holder object that survives scene loads. Each test has a component type
 * of its own, so an instance remembered for one type cannot affect another test. The fixture
 * registers an empty scene to load and resets the frame loop afterwards.
 */
#include "core/util/mono_singleton.h"

#include <gtest/gtest.h>

#include "platform/engine/frame_loop.h"
#include "platform/engine/scene/scene.h"

namespace pelmora::core::singletons {

class Created : public MonoSingleton<Created> {};
class Placed : public MonoSingleton<Placed> {};
class Twice : public MonoSingleton<Twice> {};
class Quitting : public MonoSingleton<Quitting> {};
// Asks for itself while it wakes, as managers do.
class Eager : public MonoSingleton<Eager> {
protected:
    // Runs while the outer Instance() call is still adding the component, so this inner call must
    // find the component being woken instead of making another.
    void awake() override { self = Instance(); }

public:
    engine::Ref<Eager> self;
};

class MonoSingletonTest : public ::testing::Test {
protected:
    MonoSingletonTest() {
        // The scene's builder adds nothing, so whatever is found after the load was carried over.
        engine::scene_manager::registerScene("empty", [] {});
    }
    ~MonoSingletonTest() override { engine::frame_loop::reset(); }
};

TEST_F(MonoSingletonTest, MakesOneHolderThatOutlivesSceneLoads) {
    const auto first = Created::Instance();
    ASSERT_TRUE(first);
    // The name includes the qualified type name; moving these types to another namespace changes
    // the expected text.
    EXPECT_EQ(first->gameObject().name(), "(singleton) pelmora::core::singletons::Created");
    EXPECT_EQ(Created::Instance(), first);
    EXPECT_EQ(engine::findObjectsOfType<Created>().size(), 1u);

    engine::scene_manager::loadScene("empty");
    EXPECT_TRUE(first);
    EXPECT_EQ(Created::Instance(), first);
}

TEST_F(MonoSingletonTest, HandsOutTheOnePlacedInTheScene) {
    const auto placed = engine::GameObject::create("GlobalManager")->addComponent<Placed>();
    EXPECT_EQ(Placed::Instance(), placed);
    EXPECT_EQ(placed->gameObject().name(), "GlobalManager");
    EXPECT_EQ(engine::findObjectsOfType<Placed>().size(), 1u);
}

TEST_F(MonoSingletonTest, OfTwoInTheSceneHandsOutTheFirstAndWarns) {
    log::Capture capture;
    const auto first = engine::GameObject::create("a")->addComponent<Twice>();
    engine::GameObject::create("b")->addComponent<Twice>();
    EXPECT_EQ(Twice::Instance(), first);
    // Development builds warn; others stay silent.
    EXPECT_EQ(capture.contains("[Singleton] Twice should never be more than 1 in scene!"),
              mono_singleton_detail::developmentBuild);
    EXPECT_EQ(Twice::Instance(), first);
    EXPECT_EQ(engine::findObjectsOfType<Twice>().size(), 2u);
}

TEST_F(MonoSingletonTest, GivesNothingWhileQuitting) {
    ASSERT_TRUE(Quitting::Instance());
    Quitting::ApplicationIsQuitting() = true;
    EXPECT_FALSE(Quitting::Instance());
    // The flag is static and outlives the test, so it is put back.
    Quitting::ApplicationIsQuitting() = false;
}

TEST_F(MonoSingletonTest, AComponentMayAskForItselfWhileItWakes) {
    const auto eager = Eager::Instance();
    ASSERT_TRUE(eager);
    EXPECT_EQ(eager->self, eager);
}

} // namespace pelmora::core::singletons
