/*
 * Drives game objects, components and transforms through frames run by hand and checks the
 * outcome. Recorder components append each callback to one shared list, and the tests compare that
 * list with the exact order they expect. Time comes from a manual clock in the fixture, so delays
 * and frame deltas are the same on every run. The fixture empties the list before a test and
 * resets the frame loop after it, because scene and frame state outlive a single test body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::engine {
namespace {

std::vector<std::string> events;

// Writes every callback it receives into `events`, as "name:callback".
class Recorder : public Cloneable<Recorder> {
public:
    // The label prefixes each event, so several recorders can share the list and still be told
    // apart.
    explicit Recorder(std::string label = "r") : label(std::move(label)) {}
    std::string label;
    // Hooks let a test act from inside a callback. They run after the event is written, so the
    // event stays in the list even when the hook throws or destroys its own object.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onAwake;

protected:
    void awake() override {
        events.push_back(label + ":awake");
        if (onAwake)
            onAwake(*this);
    }
    void onEnable() override { events.push_back(label + ":enable"); }
    void start() override { events.push_back(label + ":start"); }
    void update() override {
        events.push_back(label + ":update");
        if (onUpdate)
            onUpdate(*this);
    }
    void lateUpdate() override { events.push_back(label + ":late"); }
    void onDisable() override { events.push_back(label + ":disable"); }
    void onDestroy() override { events.push_back(label + ":destroy"); }
    void onApplicationPause(bool paused) override {
        events.push_back(label + (paused ? ":pause" : ":resume"));
    }
};

// Does not derive from Cloneable, which makes it the component that instantiate refuses to copy;
// it also serves as a target for searches by type.
class Plain : public Component {};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // Tests leave objects behind and the routine test counts frames from 0, so nothing may carry
    // over. The clock member is still alive here, as the fixture is destroyed after TearDown.
    void TearDown() override { frame_loop::reset(); }
    ManualClock clock;
};

TEST_F(SceneTest, CallbacksComeInLifecycleOrder) {
    auto object = GameObject::create("a");
    // Awake and enable run inside addComponent on an active object; start waits for the next frame
    // and runs once, ahead of the first update.
    auto recorder = object->addComponent<Recorder>();
    EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
    events.clear();
    frame_loop::frame();
    EXPECT_EQ(events, (std::vector<std::string>{"r:start", "r:update", "r:late"}));
    events.clear();
    frame_loop::frame();
    EXPECT_EQ(events, (std::vector<std::string>{"r:update", "r:late"}));
    events.clear();
    object->setActive(false);
    frame_loop::frame();
    // The pause reaches the recorder although its object is inactive at this point; the frame
    // before it added no event.
    frame_loop::setApplicationPaused(true);
    object->setActive(true);
    // A plain destroy waits for the end of the frame, so the object still gets update and late
    // before disable and destroy. Neither awake nor start is repeated after reactivation.
    destroy(object);
    frame_loop::frame();
    EXPECT_EQ(events, (std::vector<std::string>{"r:disable", "r:pause", "r:enable", "r:update", "r:late",
                                                "r:disable", "r:destroy"}));
    EXPECT_FALSE(object);
    EXPECT_FALSE(recorder);
}

TEST_F(SceneTest, InactiveObjectsWakeWhenActivated) {
    auto parent = GameObject::create("parent");
    parent->setActive(false);
    auto child = GameObject::create("child");
    // The child is active itself, but its inactive parent makes it inactive in the hierarchy, so
    // the recorder added next gets no awake until the parent is activated.
    child->transform().setParent(&parent->transform());
    auto recorder = child->addComponent<Recorder>();
    frame_loop::frame();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
    // Disabled before any frame has run since it awoke, so its start is still pending and has to
    // stay so.
    recorder->setEnabled(false);
    recorder->setEnabled(false);
    EXPECT_EQ(events.back(), "r:disable");
    frame_loop::frame();
    EXPECT_EQ(events.back(), "r:disable"); // a disabled component neither starts nor updates
}

TEST_F(SceneTest, AddingAndDestroyingDuringCallbacksIsSafe) {
    auto object = GameObject::create("a");
    auto victim = GameObject::create("victim");
    // Added before the other recorder, so its start and update come first in the expected list.
    victim->addComponent<Recorder>("v");
    auto recorder = object->addComponent<Recorder>();
    int added = 0;
    recorder->onUpdate = [&](Recorder& self) {
        // Adds one component, not two: the object goes at the end of this frame, so the hook runs
        // a single time.
        if (added++ < 2) {
            self.gameObject().addComponent<Recorder>("extra");
        }
        // Takes effect at once: v:disable and v:destroy are written in the middle of r:update, and
        // no v:late follows.
        destroyImmediate(*victim);
        // Deferred, so r:late still runs. At the end of the frame both remaining components are
        // disabled before either is destroyed.
        destroy(self.gameObject());
    };
    events.clear();
    frame_loop::frame();
    // The victim's update was due after the killer's and does not run; the added ones start next
    // frame, which never comes for them because their object goes at the end of this one.
    EXPECT_EQ(events, (std::vector<std::string>{"v:start", "r:start", "v:update", "r:update", "extra:awake",
                                                "extra:enable", "v:disable", "v:destroy", "r:late",
                                                "r:disable", "extra:disable", "r:destroy", "extra:destroy"}));
    EXPECT_FALSE(object);
    EXPECT_FALSE(victim);
}

TEST_F(SceneTest, DelayedDestroyWaitsForTheClock) {
    auto object = GameObject::create("later");
    destroy(object, 1.0);
    frame_loop::frame();
    EXPECT_TRUE(object);
    // Reaches the delay exactly: at 1.0 s the object is already due, and the next frame removes
    // it.
    clock.advance(std::chrono::milliseconds(1000));
    frame_loop::frame();
    EXPECT_FALSE(object);
    // A component alone goes, its object stays.
    auto holder = GameObject::create("holder");
    auto recorder = holder->addComponent<Recorder>();
    destroy(recorder);
    EXPECT_TRUE(recorder); // until the end of the frame
    frame_loop::frame();
    EXPECT_FALSE(recorder);
    EXPECT_TRUE(holder);
    EXPECT_FALSE(holder->getComponent<Recorder>());
}

// Destroys, from its own onDestroy, a sibling and its whole object.
class Wrecker : public Component {
protected:
    void onDestroy() override {
        events.emplace_back("wrecker:destroy");
        if (auto sibling = getComponent<Recorder>())
            destroyImmediate(*sibling);
        // The wrecker is already being destroyed when it takes down its own object, so this
        // re-enters the teardown. It must not call this onDestroy again, nor touch the sibling a
        // second time.
        destroyImmediate(gameObject());
    }
};

TEST_F(SceneTest, DestroyingFromOnDestroyRunsEachCallbackOnce) {
    auto object = GameObject::create("a");
    auto wrecker = object->addComponent<Wrecker>();
    object->addComponent<Recorder>();
    events.clear();
    destroyImmediate(*wrecker);
    EXPECT_EQ(events, (std::vector<std::string>{"wrecker:destroy", "r:disable", "r:destroy"}));
    EXPECT_FALSE(object);
    // Nothing is checked afterwards; the frame has to get through without the destroyed object and
    // its components.
    frame_loop::frame();
}

TEST_F(SceneTest, ACallbackFailureIsLoggedAndTheFrameGoesOn) {
    log::Capture capture;
    // The returned handle is dropped at once, yet the object lives on in the scene: handles do not
    // own it.
    auto first = GameObject::create("first")->addComponent<Recorder>();
    first->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    auto second = GameObject::create("second")->addComponent<Recorder>();
    // Set after awake and enable were already written as "r", so the events from start onward
    // carry "s".
    second->label = "s";
    frame_loop::frame();
    EXPECT_TRUE(capture.contains("boom"));
    // Late comes after all updates, so finding it shows that the throw ended neither the update
    // pass nor the frame.
    EXPECT_NE(std::find(events.begin(), events.end(), "s:late"), events.end());
    // Reaching through a handle of a destroyed object throws instead of crashing.
    auto gone = GameObject::create("gone");
    destroyImmediate(*gone);
    EXPECT_THROW(gone->name(), MissingObjectError);
}

TEST_F(SceneTest, FindsByNamePathAndType) {
    auto root = GameObject::create("Canvas");
    auto panel = GameObject::create("Panel");
    panel->transform().setParent(&root->transform());
    auto button = GameObject::create("Close");
    button->transform().setParent(&panel->transform());
    button->addComponent<Plain>();
    auto recorder = panel->addComponent<Recorder>();

    EXPECT_EQ(GameObject::find("Close"), button);
    EXPECT_EQ(GameObject::find("Canvas/Panel/Close"), button);
    // A path with a slash starts at a root object, and Panel is not one. Transform::find on the
    // next line starts below its own transform instead, so there the same path matches.
    EXPECT_EQ(GameObject::find("Panel/Close"), nullptr);
    EXPECT_EQ(root->transform().find("Panel/Close"), &button->transform());
    EXPECT_EQ(root->getComponentInChildren<Plain>()->gameObject().name(), "Close");
    // The button has no Recorder, so the search climbs to the panel.
    EXPECT_EQ(button->getComponentInParent<Recorder>(), recorder);
    EXPECT_EQ(findObjectOfType<Plain>()->gameObject().name(), "Close");
    EXPECT_EQ(button->transform().path(), "Canvas/Panel/Close");

    // Close stays active itself but is hidden through its parent; the searches skip it unless
    // passed true.
    panel->setActive(false);
    EXPECT_EQ(GameObject::find("Close"), nullptr);
    EXPECT_FALSE(root->getComponentInChildren<Plain>());
    EXPECT_TRUE(root->getComponentInChildren<Plain>(true));
    EXPECT_TRUE(findObjectsOfType<Plain>().empty());
    EXPECT_EQ(findObjectsOfType<Plain>(true).size(), 1u);
}

TEST_F(SceneTest, TransformsComposeAndKeepTheWorldOnReparenting) {
    auto parent = GameObject::create("parent");
    parent->transform().setPosition({1, 0, 0});
    parent->transform().setRotation(Quaternion::euler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    auto child = GameObject::create("child");
    child->transform().setPosition({1, 0, 2});
    child->transform().setParent(&parent->transform());
    EXPECT_TRUE(child->transform().position() == Vector3(1, 0, 2));
    // The world offset from the parent is (0, 0, 2). Undoing the 90 degree yaw gives (-2, 0, 0),
    // and dividing by the scale of 2 gives (-1, 0, 0).
    EXPECT_TRUE(child->transform().localPosition() == Vector3(-1, 0, 0));
    parent->transform().setPosition({0, 5, 0});
    // The local position is kept when the parent moves: (-1, 0, 0) scales to (-2, 0, 0), turns to
    // (0, 0, 2) and is added to (0, 5, 0).
    EXPECT_TRUE(child->transform().position() == Vector3(0, 5, 2));
    EXPECT_TRUE(child->transform().forward() == Vector3::forward());
    // Scale first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (2, 5, 0).
    EXPECT_TRUE(parent->transform().transformPoint({0, 0, 1}) == Vector3(2, 5, 0));
    EXPECT_TRUE(parent->transform().inverseTransformPoint({2, 5, 0}) == Vector3(0, 0, 1));
    parent->transform().rotate({0, 90, 0});
    EXPECT_TRUE(child->transform().forward() == Vector3::right());
    // With false the local values are kept instead of the world ones, so the old local position
    // becomes the world position.
    child->transform().setParent(nullptr, false);
    EXPECT_TRUE(child->transform().position() == Vector3(-1, 0, 0));
    EXPECT_THROW(parent->transform().setParent(&parent->transform()), std::invalid_argument);

    auto a = GameObject::create("a");
    auto b = GameObject::create("b");
    b->transform().setParent(&a->transform());
    // b is already below a, so this would close a loop in the hierarchy.
    EXPECT_THROW(a->transform().setParent(&b->transform()), std::invalid_argument);
    auto c = GameObject::create("c");
    c->transform().setParent(&a->transform());
    c->transform().setAsFirstSibling();
    EXPECT_EQ(a->transform().child(0).gameObject().name(), "c");
    // c took index 0 and pushed b from 0 to 1.
    EXPECT_EQ(b->transform().siblingIndex(), 1);
}

TEST_F(SceneTest, InstantiateCopiesTheHierarchyDeeply) {
    auto root = GameObject::create("model");
    root->setLayer(5);
    auto bone = GameObject::create("bone");
    bone->transform().setParent(&root->transform());
    bone->transform().setLocalPosition({0, 1, 0});
    auto recorder = bone->addComponent<Recorder>("original");
    recorder->setEnabled(false);
    events.clear();

    auto copy = instantiate(*root);
    EXPECT_EQ(copy->name(), "model (Clone)");
    EXPECT_EQ(copy->layer(), 5);
    // Just the root gets the "(Clone)" suffix; the copied child is still found under its own name.
    Transform* copiedBone = copy->transform().find("bone");
    ASSERT_NE(copiedBone, nullptr);
    EXPECT_NE(copiedBone, &bone->transform());
    EXPECT_TRUE(copiedBone->localPosition() == Vector3(0, 1, 0));
    auto copiedRecorder = copiedBone->gameObject().getComponent<Recorder>();
    ASSERT_TRUE(copiedRecorder);
    EXPECT_NE(copiedRecorder, recorder);
    EXPECT_EQ(copiedRecorder->label, "original");
    EXPECT_FALSE(copiedRecorder->enabled());
    // The label is in place before awake runs on the copy. No enable follows, because the disabled
    // state was copied too.
    EXPECT_EQ(events, (std::vector<std::string>{"original:awake"}));

    // A type that cannot be copied fails the copy and leaves nothing behind.
    bone->addComponent<Plain>();
    // The failed copy must not remain as an extra root object, so the count is compared around the
    // throw.
    const auto before = scene_manager::activeScene().rootGameObjects().size();
    EXPECT_THROW(instantiate(*root), std::logic_error);
    EXPECT_EQ(scene_manager::activeScene().rootGameObjects().size(), before);
}

TEST_F(SceneTest, RoutinesAndDelayedCallsFollowTheFrames) {
    auto object = GameObject::create("a");
    auto recorder = object->addComponent<Recorder>();
    std::vector<int> steps;
    // The list is passed as a parameter, not captured: the lambda object is gone after this
    // statement while the routine goes on, and captures would dangle. The body runs at once up to
    // its first co_await, which records frame 0.
    recorder->startCoroutine([](std::vector<int>& steps) -> Routine {
        steps.push_back(Time::frameCount());
        co_await nextFrame();
        steps.push_back(Time::frameCount());
        co_await waitSeconds(1);
        steps.push_back(Time::frameCount());
    }(steps));
    int calls = 0;
    recorder->invoke("show", 0.5, [&] { ++calls; });
    // Adding 100 rather than 1 makes a call that escaped the cancel show up in the count.
    recorder->invoke("cancelled", 0.5, [&] { calls += 100; });
    recorder->cancelInvoke("cancelled");
    EXPECT_TRUE(recorder->isInvoking("show"));
    for (int i = 0; i < 5; ++i) {
        frame_loop::frame();
        // The clock stands at 0, 250 and 500 ms in the first three frames, so the 0.5 s call falls
        // due at i = 2 and does not repeat.
        EXPECT_EQ(calls, i >= 2 ? 1 : 0);
        clock.advance(std::chrono::milliseconds(250));
    }
    // The wait of 1 s begins in frame 1 at 0 ms and ends at 1000 ms, which is frame 5.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 5}));
    EXPECT_NEAR(Time::deltaTime(), 0.25f, 1e-6f);
    clock.advance(std::chrono::seconds(5));
    frame_loop::frame();
    // 5.25 s have passed since the last frame, with the loop's final advance included; the delta
    // is capped at the maximum.
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime, 1e-6f);

    // Deactivating the object ends its routines.
    recorder->startCoroutine([](std::vector<int>& steps) -> Routine {
        for (;;) {
            co_await nextFrame();
            steps.push_back(-1);
        }
    }(steps));
    object->setActive(false);
    // Reactivating does not resume the routine. Had it survived, the next frame would have pushed
    // -1 after the 5.
    object->setActive(true);
    frame_loop::frame();
    EXPECT_EQ(steps.back(), 5);
}

TEST_F(SceneTest, LoadingASceneKeepsOnlyWhatWasKept) {
    GameObject::create("plain");
    auto kept = GameObject::create("kept");
    auto child = GameObject::create("child");
    child->transform().setParent(&kept->transform());
    // Called on the child, but its root is kept with it, as the scene check on `kept` shows.
    dontDestroyOnLoad(*child);
    scene_manager::registerScene("Main", [] { GameObject::create("built"); });
    std::string loaded;
    scene_manager::addLoadedListener([&](Scene scene) { loaded = scene.name(); });
    // Runs the builder and the listener before it returns; no frame is needed for the old objects
    // to go.
    scene_manager::loadScene("Main");
    EXPECT_EQ(loaded, "Main");
    EXPECT_FALSE(GameObject::find("plain"));
    EXPECT_TRUE(GameObject::find("built"));
    EXPECT_TRUE(kept);
    EXPECT_EQ(kept->scene(), scene_manager::keptScene());
    EXPECT_THROW(scene_manager::loadScene("Nowhere"), std::invalid_argument);
}

} // namespace
} // namespace pelmora::engine
