// The solver on landmarks made from the canonical face: poses, expressions, noise and the resting
// face, without the networks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

#include "modules/quorvel/blend_shapes.h"
#include "modules/quorvel/face_tracker.h"
#include "modules/quorvel/network/face_finder.h"
#include "modules/quorvel/resting_face.h"
#include "synthetic_face.h"

namespace pelmora::quorvel {
namespace {

using testing::Camera;
using testing::HeadShape;
using testing::SyntheticFace;

// The name must be in the list: an unknown one gives the index just past its end, which must not
// be used to read a weight.
int shape(std::string_view name) {
    return static_cast<int>(std::ranges::find(kBlendShapeNames, name) - kBlendShapeNames.begin());
}

// The tests count time in frames of this length, so 30 frames are about one second and 300 about
// ten.
constexpr std::uint64_t kFrame = 33'333; // microseconds at 30 frames a second

// Each test gets its own fixture, with a new tracker and the clock at zero. Within a test the
// tracker keeps what it has learned from one show() to the next, so the order of the calls is part
// of what is tested. Loops over several cases replace the tracker to start afresh.
class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        face_ = SyntheticFace::load();
        if (!face_) {
            // Skipping here also keeps the test body from running, which is why the tests use
            // face_ and tracker_ without checking them.
            GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
        }
        tracker_.emplace(face_->model);
    }

    // Shows the shape for `frames` frames at this pose.
    void show(const HeadShape& shape, const RigidPose& pose, int frames) {
        for (int i = 0; i < frames; ++i) {
            tracker_->update(testing::project(shape, pose, camera_), camera_.pinhole(), time_);
            // Moves on after each update and is kept between calls, so the tracker sees one
            // unbroken run of frames.
            time_ += kFrame;
        }
    }

    // Reads the state after the latest update; a value needed for later comparison has to be
    // copied before the next show().
    float weight(std::string_view name) const { return tracker_->blendShapes()[shape(name)]; }

    std::optional<SyntheticFace> face_;
    std::optional<FaceTracker> tracker_;
    Camera camera_;
    std::uint64_t time_ = 0;
};

// Angles are in degrees, and the position is in the head model's units with z as the distance from
// the camera.
struct PoseCase {
    float yaw, pitch, roll;
    Eigen::Vector3f position;
};

TEST_F(SolverTest, APosedFaceGivesItsPose) {
    for (const auto& c : {PoseCase{0, 0, 0, {0, 0, 500}}, PoseCase{30, 0, 0, {40, -20, 450}},
                          PoseCase{-25, 15, 0, {-60, 30, 700}}, PoseCase{10, -20, 15, {0, 0, 350}},
                          PoseCase{0, 0, -30, {20, 10, 600}}}) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " roll " << c.roll);
        // A new tracker and a single frame per case: the pose has to come from these landmarks
        // alone, with no earlier frame to lean on.
        tracker_.emplace(face_->model);
        const auto pose = testing::headPose(c.yaw, c.pitch, c.roll, c.position);
        show(face_->neutral(), pose, 1);
        const auto angles = testing::anglesOf(tracker_->rawHeadPose());
        EXPECT_NEAR(angles.x(), c.yaw, 0.5);
        EXPECT_NEAR(angles.y(), c.pitch, 0.5);
        EXPECT_NEAR(angles.z(), c.roll, 0.5);
        // The error allowed grows with the distance: 5 units for the face at 500, 3.5 for the one
        // at 350.
        EXPECT_LT((tracker_->rawHeadPose().translation - c.position).norm(), 0.01f * c.position.norm());
    }
}

TEST_F(SolverTest, AFaceLookingIntoTheCameraIsTurnedHalfwayAboutUp) {
    show(face_->neutral(), testing::headPose(0, 0, 0), 1);
    // The columns are the head's own axes seen in camera space. A half turn about y leaves y alone
    // and negates x and z.
    const auto& rotation = tracker_->headPose().rotation;
    // Out of the nose is towards the camera, the top of the head up.
    EXPECT_NEAR(rotation.col(2).z(), -1, 1e-3);
    EXPECT_NEAR(rotation.col(1).y(), 1, 1e-3);
    EXPECT_NEAR(rotation.col(0).x(), -1, 1e-3);
}

TEST_F(SolverTest, ANeutralFaceRests) {
    // The head is slightly turned, so that a pose taken for an expression would show up here as
    // well.
    show(face_->neutral(), testing::headPose(10, 5, 0), 60);
    for (int k = 0; k < kBlendShapeCount; ++k) {
        EXPECT_LT(tracker_->blendShapes()[k], 0.05f) << kBlendShapeNames[k];
    }
}

// `make` alters a neutral face in place. The shapes in `shows` must rise above 0.8 and agree
// between the yaws, while those in `stillAt` must stay below 0.1.
struct ExpressionCase {
    const char* name;
    std::function<void(HeadShape&)> make;
    std::vector<std::string_view> shows;
    std::vector<std::string_view> stillAt; // shapes that must not move with it
};

TEST_F(SolverTest, ExpressionsGiveTheirShapesWhicheverWayTheHeadTurns) {
    const std::vector<ExpressionCase> cases{
        {"jaw",
         [](HeadShape& s) { SyntheticFace::openJaw(s, 1); },
         {"JawOpen"},
         {"EyeBlink_L", "MouthSmile_L"}},
        {"blink",
         [](HeadShape& s) { SyntheticFace::closeEye(s, true, 1), SyntheticFace::closeEye(s, false, 1); },
         {"EyeBlink_L", "EyeBlink_R"},
         {"JawOpen", "BrowsU_L"}},
        {"wink", [](HeadShape& s) { SyntheticFace::closeEye(s, true, 1); }, {"EyeBlink_L"}, {"EyeBlink_R"}},
        {"smile",
         [](HeadShape& s) { SyntheticFace::smile(s, 1); },
         {"MouthSmile_L", "MouthSmile_R"},
         {"JawOpen", "MouthFrown_L", "EyeBlink_L"}},
        {"brows",
         [](HeadShape& s) { SyntheticFace::raiseBrows(s, 1); },
         {"BrowsU_L", "BrowsU_R", "BrowsU_C"},
         {"BrowsD_L", "EyeBlink_R", "MouthSmile_R"}},
    };
    for (const auto& expression : cases) {
        // Holds the weights of the first yaw as the measure for the others, so 0 must stay first
        // in the list of yaws.
        std::optional<std::vector<float>> frontal;
        for (const float yaw : {0.0f, 35.0f, -35.0f}) {
            SCOPED_TRACE(::testing::Message() << expression.name << " at yaw " << yaw);
            tracker_.emplace(face_->model);
            time_ = 0;
            const auto pose = testing::headPose(yaw, 10, 5);
            // Two and a half seconds of neutral face let the tracker learn the rest before the
            // expression starts. The pose then stays the same, so only the expression changes.
            show(face_->neutral(), pose, 75);
            HeadShape moved = face_->neutral();
            expression.make(moved);
            show(moved, pose, 10);
            std::vector<float> shown;
            for (const auto name : expression.shows) {
                EXPECT_GT(weight(name), 0.8f) << name;
                shown.push_back(weight(name));
            }
            for (const auto name : expression.stillAt) {
                EXPECT_LT(weight(name), 0.1f) << name;
            }
            if (!frontal) {
                frontal = shown;
            } else {
                // `shown` was filled in the order of expression.shows, so the same index names the
                // same shape in both lists.
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    EXPECT_NEAR(shown[k], (*frontal)[k], 0.05f) << expression.shows[k];
                }
            }
        }
    }
}

// The network places a face's points in the picture as if each lay at the face's distance; only its
// depths tell them apart, and those are poor. Seen off the picture's centre, as a phone held above a
// face sees it, a turned head must still show no sideways jaw or mouth.
TEST_F(SolverTest, TurningTheHeadOffThePicturesCentreMovesTheJawNoWay) {
    // Stands in for testing::project(), which divides each point by its own depth. Here x and y
    // are divided by the head's distance instead. A point at x 90 and depth 380 lands at 0.214
    // focal lengths from the centre, where true perspective would give 0.237.
    const auto showTurned = [&](float yaw, int frames) {
        const auto pose = testing::headPose(yaw, 0, 0, {90, -70, 420});
        const auto pinhole = camera_.pinhole();
        const float distance = pose.translation.z();
        std::vector<std::array<float, 3>> landmarks;
        for (const auto& point : face_->neutral()) {
            const Eigen::Vector3f p = pose * point;
            landmarks.push_back({pinhole.centerX + pinhole.focalLength * p.x() / distance,
                                 pinhole.centerY - pinhole.focalLength * p.y() / distance,
                                 (p.z() - distance) * pinhole.focalLength / distance});
        }
        for (int i = 0; i < frames; ++i) {
            tracker_->update(landmarks, pinhole, time_);
            time_ += kFrame;
        }
    };
    for (const float yaw : {17.0f, -17.0f}) {
        SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
        tracker_.emplace(face_->model);
        // Lets the tracker settle on the face seen straight on, before the turn begins.
        showTurned(0, 75);
        // Turns by 17 / 15, about 1.1 degrees a frame, as a real head would move, rather than
        // jumping to the final angle. The 30 frames after it then hold that angle, so a lasting
        // false weight is caught.
        for (int step = 1; step <= 15; ++step) {
            showTurned(yaw * static_cast<float>(step) / 15, 1);
        }
        showTurned(yaw, 30);
        for (const auto* const name : {"JawLeft", "JawRight", "MouthLeft", "MouthRight"}) {
            EXPECT_LT(weight(name), 0.1f) << name;
        }
    }
}

TEST_F(SolverTest, AStillFaceWithNoisyLandmarksStaysStill) {
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 0.4f);
    const auto pose = testing::headPose(15, -5, 3);
    std::vector<BlendShapeWeights> weights;
    std::vector<Eigen::Vector3f> angles;
    for (int frame = 0; frame < 90; ++frame) {
        // The noise is added to newly projected landmarks in each frame; it doesn't build up from
        // one frame to the next.
        auto landmarks = testing::project(face_->neutral(), pose, camera_);
        for (auto& point : landmarks) {
            point[0] += noise(random);
            point[1] += noise(random);
            point[2] += noise(random);
        }
        tracker_->update(landmarks, camera_.pinhole(), time_);
        time_ += kFrame;
        // The first second is left out, so that settling in doesn't count as trembling. The 60
        // frames after it are measured.
        if (frame >= 30) {
            weights.push_back(tracker_->blendShapes());
            angles.push_back(testing::anglesOf(tracker_->headPose()));
        }
    }
    // Standard deviation, as the root of the mean square less the squared mean. For 1 and 3 that
    // is 5 - 4, so 1. It measures trembling about the mean only: a steady offset passes this test.
    const auto spread = [](const auto& values, auto get) {
        double sum = 0, squares = 0;
        for (const auto& v : values) {
            sum += get(v);
            squares += get(v) * get(v);
        }
        const double mean = sum / static_cast<double>(values.size());
        // Rounding can take the difference slightly below zero for nearly equal values, and the
        // root would then be NaN.
        return std::sqrt(std::max(0.0, squares / static_cast<double>(values.size()) - mean * mean));
    };
    for (int k = 0; k < kBlendShapeCount; ++k) {
        EXPECT_LT(spread(weights, [k](const BlendShapeWeights& w) { return w[k]; }), 0.02)
            << kBlendShapeNames[k];
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LT(spread(angles, [axis](const Eigen::Vector3f& a) { return a[axis]; }), 0.2)
            << "axis " << axis;
    }
}

TEST_F(SolverTest, ATurningHeadIsFollowedWithoutLag) {
    // Sixty degrees a second, for half a second.
    show(face_->neutral(), testing::headPose(-15, 0, 0), 30);
    // Two degrees a frame takes the yaw from -15 to 15 at frame 15.
    for (int frame = 0; frame <= 15; ++frame) {
        show(face_->neutral(), testing::headPose(-15 + 2.0f * static_cast<float>(frame), 0, 0), 1);
    }
    // The tolerance is little more than one frame's turn, so smoothing that trails by two frames,
    // or 4 degrees, fails.
    EXPECT_NEAR(testing::anglesOf(tracker_->headPose()).x(), 15, 2.5);
}

// Someone who talks from the moment the face is found: the mouth is open most of the time, and
// only briefly shut between words.
TEST_F(SolverTest, SpeechFromTheFirstFrameOpensTheMouthToTheLast) {
    // Two of the eight syllables are shut. At five frames each the pattern repeats every 40
    // frames, so the 450 frames hold 90 syllables in about 15 seconds.
    constexpr std::array kSyllables{0.6f, 0.9f, 0.0f, 0.4f, 0.7f, 0.0f, 0.8f, 0.3f};
    constexpr int kHeld = 5; // frames
    const auto pose = testing::headPose(5, 0, 0);
    for (int frame = 0; frame < 450; frame += kHeld) {
        // At frame 45 this is syllable 9, which wraps round to index 1, so 0.9.
        const float amount = kSyllables[(frame / kHeld) % kSyllables.size()];
        HeadShape talking = face_->neutral();
        SyntheticFace::openJaw(talking, amount);
        show(talking, pose, kHeld);
        // The first three syllables, half a second, are shown but not judged.
        if (frame < 15) {
            continue;
        }
        SCOPED_TRACE(::testing::Message() << "at " << frame << " frames, the mouth " << amount << " open");
        // Exact comparison works because `amount` is copied unchanged from the array. The amounts
        // in between are shown but not checked.
        if (amount == 0.9f) {
            EXPECT_GT(weight("JawOpen"), 0.45f);
        } else if (amount == 0.0f) {
            // A rest learned from the open mouth could make a shut one show as some other mouth
            // movement, so two of those shapes are checked besides the jaw.
            EXPECT_LT(weight("JawOpen"), 0.1f);
            EXPECT_LT(weight("MouthUp"), 0.3f);
            EXPECT_LT(weight("LipsLowerDown_L"), 0.1f);
        }
    }
}

// Tracked lids seldom meet: this wink leaves nearly half of the lid gap.
TEST_F(SolverTest, AWinkInTheFirstMomentsReadsAsOneLater) {
    const auto pose = testing::headPose(-5, 0, 0);
    // Only 0.3 seconds of neutral face, so the wink comes while the tracker has seen little of
    // this person.
    show(face_->neutral(), pose, 9);
    HeadShape winking = face_->neutral();
    // closeEye() scales by 0.95, so the lid covers 0.58 * 0.95 = 0.551 of the gap and leaves about
    // 0.45.
    SyntheticFace::closeEye(winking, true, 0.58f);
    show(winking, pose, 18);
    // Kept now, because the updates below change the weight.
    const float early = weight("EyeBlink_L");
    EXPECT_LT(weight("EyeBlink_R"), 0.1f);
    // Four more seconds at rest give the tracker time to learn the open eye, so the second wink is
    // judged against a well-known face.
    show(face_->neutral(), pose, 120);
    EXPECT_LT(weight("EyeBlink_L"), 0.05f);
    show(winking, pose, 15);
    EXPECT_GT(early, 0.8f);
    EXPECT_NEAR(early, weight("EyeBlink_L"), 0.1f);
}

// For each expression: three seconds at rest, ten held, then half a second at rest again.
TEST_F(SolverTest, AHeldSmileShutEyesOrOpenMouthAreNotLearnedAsTheRestingFace) {
    for (const auto& [name, make] : {std::pair<const char*, std::function<void(HeadShape&)>>{
                                         "MouthSmile_L", [](HeadShape& s) { SyntheticFace::smile(s, 1); }},
                                     {"EyeBlink_L",
                                      [](HeadShape& s) {
                                          SyntheticFace::closeEye(s, true, 1);
                                          SyntheticFace::closeEye(s, false, 1);
                                      }},
                                     {"JawOpen", [](HeadShape& s) { SyntheticFace::openJaw(s, 1); }}}) {
        SCOPED_TRACE(name);
        tracker_.emplace(face_->model);
        time_ = 0;
        const auto pose = testing::headPose(5, 0, 0);
        show(face_->neutral(), pose, 90);
        HeadShape held = face_->neutral();
        make(held);
        show(held, pose, 300);
        // If the held face were slowly taken for the rest, the weight would have faded by the end
        // of the ten seconds.
        EXPECT_GT(weight(name), 0.8f);
        show(face_->neutral(), pose, 15);
        // Back at rest, the weight must fall again at once; a rest that had drifted could also
        // show here.
        EXPECT_LT(weight(name), 0.05f);
    }
}

TEST_F(SolverTest, TheRestingFaceIsLearnedWithinTwoSeconds) {
    // A face a little off the canonical one, with its mouth corners lower: it must not read as a
    // frown once learned.
    HeadShape person = face_->neutral();
    // Two points near each mouth corner, a subset of those that smile() lifts.
    for (const int corner : {61, 291, 146, 375}) {
        person[corner].y() -= 2.5f;
    }
    const auto pose = testing::headPose(0, 0, 0);
    show(person, pose, 60);
    EXPECT_LT(weight("MouthFrown_L"), 0.05f);
    EXPECT_LT(weight("MouthFrown_R"), 0.05f);
}

TEST_F(SolverTest, RefiningTakesThePresentFaceAsResting) {
    const auto pose = testing::headPose(0, 0, 0);
    show(face_->neutral(), pose, 90);
    HeadShape raised = face_->neutral();
    SyntheticFace::raiseBrows(raised, 0.6f);
    show(raised, pose, 10);
    // Without a visible weight here, the low one after refining would prove nothing, so the test
    // stops if this fails.
    ASSERT_GT(weight("BrowsU_L"), 0.3f);
    tracker_->refineCalibration();
    // One more frame is shown so that the weights are worked out anew after refining. A single one
    // must do, which rules out a slow return to rest.
    show(raised, pose, 1);
    EXPECT_LT(weight("BrowsU_L"), 0.05f);
}

TEST_F(SolverTest, AnIdentityComesBackAsItWasSaved) {
    const auto pose = testing::headPose(0, 0, 0);
    show(face_->neutral(), pose, 30);
    const auto saved = tracker_->identity();
    const auto bytes = saved.serialize();
    // The size read from the data itself must match the buffer's real length.
    ASSERT_EQ(Identity::serializedSizeAt(bytes.data()), bytes.size());
    const auto read = Identity::deserialize(bytes.data(), bytes.size());
    // Stops the test here on failure, since `read` is dereferenced below.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->resting.values, saved.resting.values);
    EXPECT_EQ(read->neutralLandmarks, saved.neutralLandmarks);

    EXPECT_FALSE(Identity::deserialize(bytes.data(), bytes.size() - 1));
    auto damaged = bytes;
    damaged[0] = std::byte{'X'};
    EXPECT_FALSE(Identity::deserialize(damaged.data(), damaged.size()));
    // Starts again from the good bytes, so that only the number at the end is wrong and the first
    // byte can't be the reason for refusal.
    damaged = bytes;
    std::fill_n(damaged.end() - 4, 4, std::byte{0xff}); // not a number
    EXPECT_FALSE(Identity::deserialize(damaged.data(), damaged.size()));
}

TEST_F(SolverTest, EyesLookWhereTheIrisesPoint) {
    const auto pose = testing::headPose(0, 0, 0);
    show(face_->neutral(), pose, 60);
    // For unit axes this is the sine of the angle by which the eye looks to the head's side: 0
    // means straight ahead.
    const float ahead = tracker_->eyePose(0).rotation.col(2).dot(tracker_->headPose().rotation.col(0));
    EXPECT_NEAR(ahead, 0, 0.05);
    // Both irises 4 mm towards the face's right.
    HeadShape looking = face_->neutral();
    // The iris points follow the mesh points in the shape, so this moves both irises and leaves
    // lids and corners where they were.
    for (int i = kMeshLandmarkCount; i < kLandmarkCount; ++i) {
        looking[i].x() += 4;
    }
    show(looking, pose, 15);
    for (const int eye : {0, 1}) {
        // A sine of 0.25 is about 14.5 degrees, and the sign must be towards the head's +x, the
        // side to which the irises moved.
        EXPECT_GT(tracker_->eyePose(eye).rotation.col(2).dot(tracker_->headPose().rotation.col(0)), 0.25f);
    }
    EXPECT_GT(weight("EyelidRight_L"), 0.5f);
    EXPECT_LT(weight("EyelidLeft_L"), 0.05f);
    // Both lines of sight cross in front of the face.
    EXPECT_LT(tracker_->lookAtPoint().z(), tracker_->headPose().translation.z());
}

TEST(CanonicalFaceTest, TruncatedOrForeignBytesAreRefused) {
    const auto face = SyntheticFace::load();
    if (!face) {
        GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
    }
    std::ifstream in(PELMORA_TRACKER_MODEL, std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto bytes = ModelPackage::parse(std::as_bytes(std::span(data))).canonicalFace;
    // Covers nothing at all, a single byte, a cut in the middle and the loss of just the last
    // byte.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_THROW(CanonicalFace::parse(bytes.first(length)), CanonicalFaceError) << length;
    }
    const std::vector<std::byte> garbage(200, std::byte{0xff});
    EXPECT_THROW(CanonicalFace::parse(garbage), CanonicalFaceError);
    // The whole data must still parse, which shows that the refusals above came from the cut and
    // not from the data as such.
    EXPECT_EQ(CanonicalFace::parse(bytes).vertices.size(), 468u);
}

} // namespace
} // namespace pelmora::quorvel
