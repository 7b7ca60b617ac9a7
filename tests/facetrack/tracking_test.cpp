/*
 * Runs the face tracker on a played clip and checks, from samples of the scene and from pixels
 * read off the screen, that an avatar and two face views follow the face. A test builds the AR
 * camera and its quad first, then the controller, which copies both references, and then the
 * avatar or the views. play() drives the frame loop by hand and samples the scene whenever the
 * controller reports an update with a pose. expectTheAvatarFollowsTheMan() judges those samples
 * together with framesProcessed, which play() counts on the fixture. The view test runs its own
 * frame loops, because its picture and its pose must come from one frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../platform/engine/glb_builder.h"
#include "facetrack/camera_handler_driver.h"
#include "facetrack/components.h"
#include "facetrack/face_views.h"
#include "facetrack/legacy_android_driver.h"
#include "facetrack/quorvel_controller.h"
#include "live_fixture.h"
#include "platform/base/device_profile.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "support/temporary_folder.h"

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;
using namespace std::chrono_literals;

// The bone and mesh paths here must match the node names in avatarBundle(), and the shape name its
// targetNames. With a JawOpen weight of 0.5, the jaw is expected to turn 15 degrees about X and
// the face's shape to stand at 50.
constexpr const char* kRecipe =
    "rotate HeadPose Head            # the head turns with the man's\n"
    "weight JawOpen 1 Chin\n"
    "rotate Chin Head/Jaw 30 1 0 0   # and the jaw opens with his\n"
    "blend_shape JawOpen Face jawOpen\n";

// An avatar as a bundle: a root that carries the retargeter, a head with a jaw, and a face mesh
// with one morph target.
std::vector<std::byte> avatarBundle() {
    pelmora::testing::GlbBuilder glb;
    // One triangle is enough of a face. The second array holds offsets, not positions: the shape
    // lowers the first two corners by 0.02 and leaves the third where it is.
    const int position = glb.addFloats({0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0}, "VEC3", true);
    const int open = glb.addFloats({0, -0.02f, 0, 0, -0.02f, 0, 0, 0, 0}, "VEC3", true);
    glb.json["meshes"] =
        Json::array({{{"name", "Face"},
                      {"primitives", Json::array({{{"attributes", {{"POSITION", position}}},
                                                   {"targets", Json::array({{{"POSITION", open}}})}}})},
                      {"extras", {{"targetNames", Json::array({"jawOpen"})}}}}});
    // The component is stored by its type name, so registerComponents() has to run before the
    // bundle is instantiated; SetUp() sees to that.
    const Json retargeter = {{"type", "QuorvelRetargeter"}, {"settings", {{"Recipe", kRecipe}}}};
    // Children are given by index into this array: the avatar holds 1 (Head) and 3 (Face), and
    // Head holds 2 (Jaw). That yields the paths Head, Head/Jaw and Face, which play() looks up
    // too, so reordering the nodes means renumbering the children.
    glb.json["nodes"] = Json::array(
        {{{"name", "Avatar"}, {"children", {1, 3}}, {"extras", {{"components", Json::array({retargeter})}}}},
         {{"name", "Head"}, {"children", {2}}, {"translation", {0, 1.6, 0}}},
         {{"name", "Jaw"}, {"translation", {0, -0.08, 0.03}}},
         {{"name", "Face"}, {"mesh", 0}}});
    glb.json["scenes"] = Json::array({{{"nodes", {0}}}});
    glb.json["scene"] = 0;
    return glb.build();
}

// Tracker output and avatar state of one and the same frame, so that they can be compared without
// allowing for a delay.
struct Sample {
    float jawOpen = 0;
    Quaternion trackedHead; // the man's head, as tracked
    Quaternion avatarHead;  // the avatar's head
    // Measured from the jaw's rest rotation, as an angle without a sign.
    float avatarJawDegrees = 0;
    // On a scale of 0 to 100, where the tracker's weight runs from 0 to 1.
    float avatarJawShape = 0;
    float lipGap = 0; // between the inner lips in the picture, in face heights
};

// Pearson's correlation of two series.
float correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const auto n = static_cast<float>(a.size());
    float meanA = 0;
    float meanB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        meanA += a[i] / n;
        meanB += b[i] / n;
    }
    float ab = 0;
    float aa = 0;
    float bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    // A series that never changes has no spread, and dividing by it would give NaN. It counts as
    // uncorrelated instead.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class TrackingTest : public testing::LiveFixture {
protected:
    TrackingTest() : testing::LiveFixture(480, 360) {}

    void SetUp() override {
        // The skip returns from SetUp() at once and the test body does not run, but TearDown()
        // still does.
        if (!std::filesystem::exists(app_paths::get().resources / "model-quorvel"))
            GTEST_SKIP() << "no tracker model in " << app_paths::get().resources
                         << " (tools/setup/models.sh)";
        registerComponents();
    }
    void TearDown() override {
        // Bundles and component types are registered process-wide, not in the fixture. Clearing
        // them here keeps the next test from meeting this one's types or its temporary folder.
        engine::asset_bundles::reset();
        engine::component_registry::clear();
    }

    engine::Ref<engine::GameObject> loadAvatar() {
        const auto file = folder / "avatar.glb";
        const auto bytes = avatarBundle();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the bundle is read back.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        engine::asset_bundles::configure({.runtimeFolder = folder.path(), .cacheFolder = folder / "cache"});
        auto loading = engine::asset_bundles::instantiate("avatar.glb");
        // Loading is asynchronous: the pending work is completed first, and after one more frame
        // the result is expected to be there.
        engine::asset_bundles::finishPendingWork();
        engine::frame_loop::frame();
        // An ASSERT would not compile in a function that returns a value, so callers check the
        // returned reference themselves before they use it.
        EXPECT_FALSE(loading.isPending());
        return loading.value();
    }

    // The AR camera at the origin with the camera-image quad in front of it.
    void makeArCamera() {
        auto cameraObject = engine::GameObject::create("AR Camera");
        arCamera = cameraObject->addComponent<engine::Camera>();
        arCamera->nearClipPlane = 0.01f;
        arCamera->farClipPlane = 10;
        // Whatever the scene leaves uncovered is plain black. The textured-mesh check depends on
        // this, as it counts every pixel that is not nearly black.
        arCamera->clearFlags = engine::CameraClearFlags::SolidColor;
        arCamera->backgroundColor = engine::Color::black();
        auto quad = engine::createPrimitive(engine::PrimitiveType::Quad);
        quad->transform().setParent(&cameraObject->transform(), false);
        arScreen = quad->getComponent<engine::MeshRenderer>();
    }

    // Call makeArCamera() first: the two references are copied here, and would be empty otherwise.
    engine::Ref<QuorvelController> makeController() {
        auto object = engine::GameObject::create("Tracking");
        controller = object->addComponent<QuorvelController>();
        controller->arCamera = arCamera;
        controller->arScreen = arScreen;
        // lipGap() measures on these points and would report 0 for each sample without them.
        controller->returnLandmarks2D = true;
        return controller;
    }

    // Plays the clip for about its length, one frame every few milliseconds.
    std::vector<Sample> play(engine::GameObject& avatar, std::chrono::milliseconds length = 8500ms) {
        std::vector<Sample> samples;
        // The avatar must have all three nodes, since what is found is dereferenced without a
        // check.
        auto* head = avatar.transform().find("Head");
        auto* jaw = avatar.transform().find("Head/Jaw");
        auto face = avatar.transform().find("Face")->gameObject().getComponent<engine::SkinnedMeshRenderer>();
        // Read before the loop's first frame, as the zero from which the jaw's opening is
        // measured.
        const Quaternion jawRest = jaw->localRotation();
        const auto end = std::chrono::steady_clock::now() + length;
        // The loop runs by the clock, not by a number of frames, so a slow machine gives fewer
        // samples. The checks therefore use a low minimum and a ratio.
        while (std::chrono::steady_clock::now() < end) {
            engine::frame_loop::frame();
            // Frames without a new tracker result are passed over, or the same pose would be
            // counted several times. framesProcessed also counts updates without a face, so
            // comparing it with the number of samples shows how often the face was lost.
            if (controller->didUpdate()) {
                ++framesProcessed;
                if (const auto pose = controller->getPoseByIndex(0)) {
                    // frame() has returned by now, so the avatar's transforms are read after that
                    // frame's work is done.
                    samples.push_back(
                        {pose->blendShapeWeights[controller->driver()->blendShapeIndex().at("JawOpen")],
                         pose->headRotation, head->localRotation(),
                         Quaternion::angle(jawRest, jaw->localRotation()), face->getBlendShapeWeight(0),
                         lipGap(*pose)});
                }
            }
            std::this_thread::sleep_for(4ms);
        }
        return samples;
    }

    // The mesh's landmarks 13 and 14 are the middle of the inner lips, 10 and 152 the top of the
    // forehead and the chin.
    static float lipGap(const QuorvelPose& pose) {
        const auto& points = pose.faceLandmarks2D;
        // 152 is the highest index used below, so at least 153 points are needed.
        if (points.size() < 153)
            return 0;
        // Dividing by the face's height makes the gap independent of the distance to the camera: 6
        // pixels between the lips of a face 120 pixels high give 0.05, and so do 3 of 60.
        return engine::Vector2::distance(points[13], points[14]) /
               engine::Vector2::distance(points[10], points[152]);
    }

    void expectTheAvatarFollowsTheMan(const std::vector<Sample>& samples) {
        // play() must have run before this, as it does when its result is passed as the argument.
        // A failure here leaves only this function; the calling test goes on to its driver check.
        ASSERT_GT(framesProcessed, 60) << "the clip did not play";
        // Whole-number arithmetic: 100 processed frames call for 90 samples, 65 for 58.
        EXPECT_GE(samples.size(), framesProcessed * 9 / 10) << "the man's face was lost too often";
        // Each extreme starts at the opposite end of a unit vector's range, so the first sample
        // replaces it.
        float lowest = 1;
        float highest = -1;
        float leftmost = 1;
        float rightmost = -1;
        std::vector<float> jawAngles;
        std::vector<float> lipGaps;
        for (const Sample& sample : samples) {
            // The avatar shows exactly what the tracker saw: the head turned, the jaw opened.
            const Quaternion expected = Quaternion::angleAxis(180, Vector3::up()) * sample.trackedHead;
            // The half turn about the up axis leads from the tracker's rotation to the avatar's: a
            // tracked head at identity belongs to an avatar head turned by 180 degrees.
            EXPECT_LT(Quaternion::angle(sample.avatarHead, expected), 1.0f);
            // A weight of 0.4 must give 12 degrees here and a shape of 40 below. A weight of 1.2
            // is held at 1, for 30 degrees and 100.
            EXPECT_NEAR(sample.avatarJawDegrees, 30 * std::clamp(sample.jawOpen, 0.0f, 1.0f), 0.5f);
            EXPECT_NEAR(sample.avatarJawShape, 100 * std::clamp(sample.jawOpen, 0.0f, 1.0f), 0.5f);
            // Where the avatar's nose points: down is negative.
            const float nose = (sample.avatarHead * Vector3::forward()).y;
            lowest = std::min(lowest, nose);
            highest = std::max(highest, nose);
            const float aside = (sample.avatarHead * Vector3::forward()).x;
            leftmost = std::min(leftmost, aside);
            rightmost = std::max(rightmost, aside);
            jawAngles.push_back(sample.avatarJawDegrees);
            lipGaps.push_back(sample.lipGap);
        }
        // The jaw angle comes from a blend shape weight and the lip gap from landmarks, two
        // separate outputs of the tracker, so their agreement says more than comparing the avatar
        // with its own input.
        const float jawFollowsLips = correlation(jawAngles, lipGaps);
        const float jawWidest = *std::max_element(jawAngles.begin(), jawAngles.end());
        std::printf(
            "frames %d, faces %zu, nose up %.3f to %.3f, aside %.3f to %.3f, jaw up to %.2f degrees, "
            "with the lips %.2f\n",
            framesProcessed, samples.size(), lowest, highest, leftmost, rightmost, jawWidest, jawFollowsLips);
        // He nods and turns his head by well over ten degrees, and as he speaks the avatar's jaw opens
        // and closes with his lips.
        constexpr float kTenDegrees = 10 * 3.14159f / 180;
        // The nose is a unit vector, so the arcsine of its height is its angle to the horizontal.
        // From -0.10 to 0.12 is about -5.7 to 6.9 degrees, a range of 12.6, which passes.
        EXPECT_GT(std::asin(highest) - std::asin(lowest), kTenDegrees);
        EXPECT_GT(std::asin(rightmost) - std::asin(leftmost), kTenDegrees);
        // Correlation ignores size, so a jaw that barely trembles could still score well. This
        // asks for a real opening too, a weight of about 0.07 at the least.
        EXPECT_GT(jawWidest, 2);
        EXPECT_GT(jawFollowsLips, 0.6f);
    }

    pelmora::testing::TemporaryFolder folder;
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::MeshRenderer> arScreen;
    engine::Ref<QuorvelController> controller;
    // Grows over all calls of play() and is never reset; each test gets a fresh fixture and so
    // starts at 0.
    int framesProcessed = 0;
};

TEST_F(TrackingTest, TheCameraModuleAndTheTrackerMoveAnAvatarWithTheMan) {
    makeArCamera();
    makeController();
    auto avatar = loadAvatar();
    ASSERT_TRUE(avatar);
    expectTheAvatarFollowsTheMan(play(*avatar));
    // Under the device profile the test finds in place, the controller must have picked this
    // driver. Without the check both avatar tests could pass on the same one.
    EXPECT_NE(dynamic_cast<QuorvelDriverCameraHandlerV2*>(controller->driver()), nullptr);
}

TEST_F(TrackingTest, ThePlugInBackEndDoesTheSame) {
    // Has to stand before the controller is made and live to the end of the test, because the
    // profile decides which driver is picked.
    ScopedDeviceProfile oldPhone(DeviceProfile{.apiLevel = 23});
    makeArCamera();
    makeController();
    auto avatar = loadAvatar();
    ASSERT_TRUE(avatar);
    expectTheAvatarFollowsTheMan(play(*avatar));
    EXPECT_NE(dynamic_cast<QuorvelDriverLegacyAndroid*>(controller->driver()), nullptr);
}

// Counts the pixels of one colour and where they lie.
struct Blob {
    // While find() is counting, x and y hold sums; they become the mean position at its end.
    int count = 0;
    float x = 0;
    float y = 0;
};
// Pixels at (2, 4) and (4, 8) give a count of 2 at (3, 6). The mean says where the matches lie as
// a whole, even if they do not touch.
template <class Match>
Blob find(const engine::Picture& picture, Match match) {
    Blob blob;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (match(picture.at(x, y))) {
                ++blob.count;
                blob.x += static_cast<float>(x);
                blob.y += static_cast<float>(y);
            }
    // Without a match the position stays at 0, 0, so check the count before trusting it.
    if (blob.count > 0) {
        blob.x /= static_cast<float>(blob.count);
        blob.y /= static_cast<float>(blob.count);
    }
    return blob;
}

// Writes the picture for a person to look at, when PELMORA_FACETRACK_PICTURES names a folder.
void keepForLooking(const engine::Picture& picture, const char* name) {
    const char* folder = std::getenv("PELMORA_FACETRACK_PICTURES");
    if (!folder)
        return;
    // The folder must exist already. If the file cannot be opened, nothing is written and the test
    // does not fail.
    std::ofstream out(std::filesystem::path(folder) / (std::string(name) + ".ppm"), std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    // Row 0 of a Picture is the bottom one, while a PPM file begins with the top row.
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) {
            const auto pixel = picture.at(x, y);
            out.put(static_cast<char>(pixel.r))
                .put(static_cast<char>(pixel.g))
                .put(static_cast<char>(pixel.b));
        }
}

// Without lighting the colour reaches the screen as it was set, which is what lets find() pick a
// view out by its colour.
std::shared_ptr<engine::Material> unlit(engine::Color colour) {
    auto material = engine::Material::create("Unlit");
    material->setColor(colour);
    return material;
}

TEST_F(TrackingTest, TheViewsSitOnTheFaceInTheCameraPicture) {
    makeArCamera();
    makeController();
    controller->returnLandmarks3D = true;
    // These points serve faceOnScreen() below, the yardstick for both views.
    controller->returnLandmarks2D = true;
    controller->returnVertices = true;
    auto landmarksObject = engine::GameObject::create("Landmarks");
    auto landmarks = landmarksObject->addComponent<QuorvelLandmarkRetargeter>();
    landmarks->material = unlit(engine::Color(0, 1, 0, 1));
    auto meshObject = engine::GameObject::create("Face mesh");
    meshObject->addComponent<engine::MeshFilter>();
    meshObject->addComponent<engine::MeshRenderer>()->setMaterials({unlit(engine::Color(1, 0, 0, 1))});
    auto mesh = meshObject->addComponent<QuorvelMeshRetargeter>();

    // Two seconds in, the man faces the camera; the picture and the views come from the same frame.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    // Past the set time the loop still goes on to a frame with an update, so that the pose read
    // next belongs to the picture on the screen.
    while (std::chrono::steady_clock::now() < until || !controller->didUpdate()) {
        engine::frame_loop::frame();
        std::this_thread::sleep_for(4ms);
    }
    const auto pose = controller->getPoseByIndex(0);
    ASSERT_NE(pose, nullptr);
    ASSERT_TRUE(landmarks->initialized());
    ASSERT_TRUE(mesh->initialized());
    // No frame may run between fetching the pose and this call, or the two would no longer match.
    const auto picture = device().readScreen();
    keepForLooking(picture, "views");

    // Where the tracker saw the face, in screen pixels: the picture fills the screen at twice its size.
    const auto faceOnScreen = [&](const QuorvelPose& seen) {
        float x = 0;
        float y = 0;
        for (const auto& point : seen.faceLandmarks2D) {
            x += point.x;
            y += point.y;
        }
        const auto count = static_cast<float>(seen.faceLandmarks2D.size());
        const float scale =
            static_cast<float>(picture.width) / static_cast<float>(controller->driver()->width());
        // Landmarks count y downwards from the top and the screen picture upwards from the bottom,
        // hence the subtraction. With a driver width of 240 the scale is 2, and a mean point of
        // (120, 70) lands at (240, 360 - 140), that is (240, 220).
        return engine::Vector2(x / count * scale, static_cast<float>(picture.height) - y / count * scale);
    };
    const auto [faceX, faceY] = faceOnScreen(*pose);

    // The camera picture is on the screen as well, so the limits accept only nearly pure green and
    // red, which skin and background hardly reach.
    const Blob dots = find(picture, [](engine::Color32 c) { return c.g > 200 && c.r < 60 && c.b < 60; });
    const Blob skin = find(picture, [](engine::Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; });
    std::printf("face at %.0f, %.0f; %d landmark pixels at %.0f, %.0f; %d mesh pixels at %.0f, %.0f\n", faceX,
                faceY, dots.count, dots.x, dots.y, skin.count, skin.x, skin.y);
    EXPECT_GT(dots.count, 200);
    EXPECT_GT(skin.count, 2000);
    // 24 pixels on the screen of 480.
    const float near = 0.05f * static_cast<float>(picture.width);
    EXPECT_NEAR(dots.x, faceX, near);
    EXPECT_NEAR(dots.y, faceY, near);
    EXPECT_NEAR(skin.x, faceX, near);
    EXPECT_NEAR(skin.y, faceY, near);

    // Textured with the camera picture, and with the picture itself hidden, the mesh shows the face
    // where it is, on black.
    mesh->faceTextureOn = true;
    // Dots and camera picture would both count as bright pixels below and pull the mean off the
    // mesh.
    landmarksObject->setActive(false);
    arScreen->gameObject().setActive(false);
    // The picture of a frame is drawn at its end, with the poses of that frame.
    do {
        // At least one frame must run before the condition is tested: didUpdate() still holds from
        // the loop above, and testing it first would read the old picture again.
        engine::frame_loop::frame();
        std::this_thread::sleep_for(4ms);
    } while (!controller->didUpdate());
    const auto textured = device().readScreen();
    ASSERT_NE(controller->getPoseByIndex(0), nullptr);
    // The head may have moved since the first picture, so the expected place is worked out anew
    // from the current pose.
    const auto [texturedX, texturedY] = faceOnScreen(*controller->getPoseByIndex(0));
    keepForLooking(textured, "textured-mesh");
    // The channels are added as int and cannot wrap at 255: (10, 20, 40) makes 70 and counts as
    // face.
    const Blob face = find(textured, [](engine::Color32 c) { return c.r + c.g + c.b > 60; });
    std::printf("%d textured pixels at %.0f, %.0f\n", face.count, face.x, face.y);
    EXPECT_GT(face.count, 2000);
    EXPECT_NEAR(face.x, texturedX, near);
    EXPECT_NEAR(face.y, texturedY, near);
}

} // namespace
} // namespace pelmora::facetrack
