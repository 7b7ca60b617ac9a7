/*
 * Feeds sample pictures to a FaceFinder and checks which faces come back, where their landmarks
 * lie and which ids they keep. The fixture turns a picture into raw frame bytes, moves its clock
 * on and calls process; tests then read faces(), either from the shared finder_, when following
 * over time matters, or from a fresh finder through settledFace, when two ways of feeding one
 * picture are compared. ModelBytesTest needs only the model, and checks that cut, swapped or
 * altered networks end in ModelError or in a finder that runs.
 */
#include "modules/quorvel/network/face_finder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sample_frames.h"

namespace pelmora::quorvel {
namespace {

using testing::Picture;

constexpr int kNose = 1;
constexpr int kLeftEyeCorner = 33; // on the picture's left
constexpr int kRightEyeCorner = 263;
constexpr int kLeftMouthCorner = 61;
constexpr int kRightMouthCorner = 291;
constexpr int kChin = 152;
constexpr int kLeftIris = 468;
constexpr int kRightIris = 473;

// Measured in the picture's pixels; depth is left out. Two indices let a landmark be compared with
// a different one.
float distance(const FoundFace& a, int i, const FoundFace& b, int j) {
    return std::hypot(a.landmarks[i][0] - b.landmarks[j][0], a.landmarks[i][1] - b.landmarks[j][1]);
}

// The worst landmark decides, so one stray point fails a comparison that an average would hide.
float largestDistance(const FoundFace& a, const FoundFace& b) {
    float largest = 0;
    for (int i = 0; i < kLandmarkCount; ++i) {
        largest = std::max(largest, distance(a, i, b, i));
    }
    return largest;
}

// Mean x of the landmarks. In two 240-wide pictures side by side it tells the halves apart at 240.
float centreX(const FoundFace& face) {
    float sum = 0;
    for (const auto& point : face.landmarks) {
        sum += point[0];
    }
    return sum / kLandmarkCount;
}

class FaceFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = testing::trackerModel();
        if (!model_) {
            GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
        }
        frames_ = testing::sampleFrames(folder_, 8);
        if (frames_.empty()) {
            GTEST_SKIP() << "No sample clip; it comes with forensics-samples-files and is decoded by ffmpeg";
        }
        finder_ = makeFinder();
    }

    // parse returns views into model_, not copies, so model_ must live on while they are used; it
    // is declared before finder_ and thus destroyed after it.
    std::unique_ptr<FaceFinder> makeFinder() const {
        return std::make_unique<FaceFinder>(ModelPackage::parse(*model_));
    }

    // Feeds a picture as a frame a thirtieth of a second after the last.
    bool feed(FaceFinder& finder, const Picture& picture, const FrameSettings& settings = {},
              PixelFormat format = PixelFormat::Rgb) {
        // Advanced before the call and shared by all finders of a test, so a finder fed through
        // here sees time move forwards with each frame.
        time_ += 33'333;
        const auto frame = testing::frameOf(picture, format);
        return finder.process(frame, time_, {picture.width, picture.height, format}, settings);
    }

    bool feed(const Picture& picture, const FrameSettings& settings = {}) {
        return feed(*finder_, picture, settings);
    }

    // The one face that a few frames of this picture give.
    FoundFace settledFace(const Picture& picture, const FrameSettings& settings = {},
                          PixelFormat format = PixelFormat::Rgb) {
        // A fresh finder carries over no face or id from earlier pictures. The three frames give
        // the tracking time to settle.
        auto finder = makeFinder();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(feed(*finder, picture, settings, format));
        }
        EXPECT_EQ(finder->faces().size(), 1u);
        return finder->faces().empty() ? FoundFace{} : finder->faces()[0];
    }

    pelmora::testing::TemporaryFolder folder_;
    std::optional<std::vector<std::byte>> model_;
    std::vector<Picture> frames_;
    std::unique_ptr<FaceFinder> finder_;
    std::uint64_t time_ = 0;
};

TEST_F(FaceFinderTest, FindsTheFaceAndFollowsItUnderOneId) {
    ASSERT_TRUE(feed(frames_[0]));
    ASSERT_EQ(finder_->faces().size(), 1u);
    const auto first = finder_->faces()[0];
    EXPECT_GT(first.presence, 0.5f);
    EXPECT_EQ(finder_->uprightWidth(), 240);
    EXPECT_EQ(finder_->uprightHeight(), 180);

    // The face in the clip is about 65 pixels wide, upright, left of the middle.
    const auto& p = first.landmarks;
    const float eyes = p[kRightEyeCorner][0] - p[kLeftEyeCorner][0];
    EXPECT_THAT(eyes, ::testing::AllOf(::testing::Gt(25.0f), ::testing::Lt(70.0f)));
    EXPECT_NEAR(p[kLeftEyeCorner][1], p[kRightEyeCorner][1], eyes * 0.2f);
    // y grows downwards, so the nose has the larger value.
    EXPECT_GT(p[kNose][1], p[kLeftEyeCorner][1]);
    EXPECT_GT(p[kChin][1], p[kNose][1]);
    EXPECT_GT(p[kNose][0], p[kLeftEyeCorner][0]);
    EXPECT_LT(p[kNose][0], p[kRightEyeCorner][0]);
    EXPECT_GT(p[kLeftIris][0], p[kLeftEyeCorner][0]);
    EXPECT_LT(p[kRightIris][0], p[kRightEyeCorner][0]);
    EXPECT_LT(p[kNose][2], 0.0f) << "the nose tip is nearer the camera than the face's middle";
    for (const auto& point : p) {
        EXPECT_GT(point[0], 40.0f);
        EXPECT_LT(point[0], 200.0f);
        EXPECT_GT(point[1], 20.0f);
        EXPECT_LT(point[1], 180.0f);
    }

    // Each frame is compared with the first, so slow drift adds up and shows too.
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        ASSERT_TRUE(feed(frames_[i]));
        ASSERT_EQ(finder_->faces().size(), 1u) << "frame " << i;
        EXPECT_EQ(finder_->faces()[0].id, first.id);
        EXPECT_LT(distance(finder_->faces()[0], kNose, first, kNose), 10.0f);
    }
}

TEST_F(FaceFinderTest, TurnedFramesGiveTheUprightLandmarks) {
    const auto upright = settledFace(frames_[0]);
    for (const int orientation : {90, 180, 270}) {
        const auto turned =
            settledFace(testing::unturned(frames_[0], orientation), {.orientation = orientation});
        EXPECT_LT(largestDistance(turned, upright), 0.5f) << orientation;
    }
}

TEST_F(FaceFinderTest, MirroredFramesGiveTheMirroredLandmarks) {
    const auto plain = settledFace(frames_[0]);
    const auto mirror = testing::mirrored(frames_[0]);
    // The mirror's left eye is the plain picture's right one.
    const std::pair<int, int> partners[] = {{kNose, kNose},
                                            {kChin, kChin},
                                            {kLeftEyeCorner, kRightEyeCorner},
                                            {kRightEyeCorner, kLeftEyeCorner},
                                            {kLeftMouthCorner, kRightMouthCorner},
                                            {kLeftIris, kRightIris},
                                            {kRightIris, kLeftIris}};
    for (const int orientation : {0, 90, 180, 270}) {
        const auto face = settledFace(testing::unturned(frames_[0], orientation),
                                      {.orientation = orientation, .mirrored = true});
        for (const auto& [mirrored, original] : partners) {
            // Only x is mirrored, 100 becoming 140, and y stays. That holds for quarter turns as
            // well, so the mirroring applies to the upright picture and not to the frame as fed,
            // where it would flip y.
            EXPECT_NEAR(face.landmarks[mirrored][0], 240 - plain.landmarks[original][0], 2.0f)
                << orientation << ": " << mirrored << " against " << original;
            EXPECT_NEAR(face.landmarks[mirrored][1], plain.landmarks[original][1], 2.0f)
                << orientation << ": " << mirrored << " against " << original;
        }
        // mirror is an unturned picture, so it matches this case alone.
        if (orientation == 0) {
            // Mirroring the frame ourselves is the same as asking for it.
            EXPECT_LT(largestDistance(settledFace(mirror), face), 0.5f);
        }
    }
}

TEST_F(FaceFinderTest, EveryPixelFormatGivesAboutTheSameLandmarks) {
    const auto rgb = settledFace(frames_[0]);
    struct Case {
        PixelFormat format;
        float tolerance;
    };
    // Reordered colour channels carry the same values, so hardly any difference is allowed; YUV
    // with reduced colour and gray lose something, so they get a few pixels.
    for (const auto& c :
         {Case{PixelFormat::Bgr, 0.01f}, Case{PixelFormat::Rgba, 0.01f}, Case{PixelFormat::Bgra, 0.01f},
          Case{PixelFormat::Yuv420, 2.0f}, Case{PixelFormat::Yuv422, 2.0f}, Case{PixelFormat::Gray, 3.0f}}) {
        const auto face = settledFace(frames_[0], {}, c.format);
        EXPECT_LT(largestDistance(face, rgb), c.tolerance) << static_cast<int>(c.format);
    }
}

TEST_F(FaceFinderTest, TwoFacesKeepTheirOwnIds) {
    const FrameSettings two{.maxFaces = 2};
    ASSERT_TRUE(feed(testing::sideBySide(frames_[0], frames_[0]), two));
    ASSERT_EQ(finder_->faces().size(), 2u);
    auto faces = finder_->faces();
    // Ids are tied to halves by position, since the order of the list says nothing about left and
    // right.
    const int left = centreX(faces[0]) < centreX(faces[1]) ? faces[0].id : faces[1].id;
    const int right = left == faces[0].id ? faces[1].id : faces[0].id;
    EXPECT_NE(left, right);
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        ASSERT_TRUE(feed(testing::sideBySide(frames_[i], frames_[i]), two));
        faces = finder_->faces();
        ASSERT_EQ(faces.size(), 2u) << "frame " << i;
        EXPECT_LT(faces[0].id, faces[1].id) << "oldest first";
        for (const auto& face : faces) {
            EXPECT_EQ(face.id, centreX(face) < 240 ? left : right) << "frame " << i;
        }
    }

    // One face at most: the other picture's face is not taken.
    auto single = makeFinder();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(feed(*single, testing::sideBySide(frames_[i], frames_[i]), {.maxFaces = 1}));
        EXPECT_EQ(single->faces().size(), 1u);
    }
}

TEST_F(FaceFinderTest, ADroppedFaceIsFoundAgainUnderANewId) {
    ASSERT_TRUE(feed(frames_[0]));
    ASSERT_EQ(finder_->faces().size(), 1u);
    const int first = finder_->faces()[0].id;
    // dropFace takes a position in faces(), not an id.
    finder_->dropFace(0);
    EXPECT_TRUE(finder_->faces().empty());
    finder_->dropFace(0); // nothing left to drop
    ASSERT_TRUE(feed(frames_[1]));
    ASSERT_EQ(finder_->faces().size(), 1u);
    // The new id is higher than the old one, so a caller can tell the face found now from the one
    // dropped.
    EXPECT_GT(finder_->faces()[0].id, first);
}

TEST_F(FaceFinderTest, NewFacesAreLookedForAtTheDetectionRate) {
    // With one of two faces followed, the other is looked for once a second.
    const FrameSettings settings{.maxFaces = 2, .detectionFps = 1};
    const auto pair = testing::sideBySide(frames_[0], frames_[0]);
    ASSERT_TRUE(feed(pair, settings));
    ASSERT_EQ(finder_->faces().size(), 2u);
    // The other face is still followed, and the finder must not search again before the second is
    // up.
    finder_->dropFace(1);
    int frames = 0;
    // The limit of 40 ends the loop if the face never returns. After 30 frames 999,990 µs have
    // passed, just under a second; after 31 it is 1,033,323.
    while (finder_->faces().size() < 2 && frames < 40) {
        ASSERT_TRUE(feed(pair, settings));
        ++frames;
    }
    // Frames come 33 333 µs apart, so the 31st is the first a second after the last detection.
    EXPECT_EQ(frames, 31);
}

TEST_F(FaceFinderTest, FacesAreFoundOnlyInTheRegionOfInterest) {
    const auto pair = testing::sideBySide(frames_[0], frames_[0]);
    FrameSettings settings{.region = {.left = 0, .top = 0, .width = 240, .height = 180}, .maxFaces = 2};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(feed(pair, settings));
        ASSERT_EQ(finder_->faces().size(), 1u);
        EXPECT_LT(centreX(finder_->faces()[0]), 240);
    }
    const int left = finder_->faces()[0].id;

    // The region moves right: the left face stays only when asked to.
    settings.region.left = 240;
    settings.keepFacesOutsideRegion = true;
    // Now the right face is found inside the region while the left one is only kept, and it comes
    // first because it is older.
    ASSERT_TRUE(feed(pair, settings));
    ASSERT_EQ(finder_->faces().size(), 2u);
    EXPECT_EQ(finder_->faces()[0].id, left);
    // Without the flag the region also ends the following of faces outside it, so just the right
    // face remains, now at position 0.
    settings.keepFacesOutsideRegion = false;
    ASSERT_TRUE(feed(pair, settings));
    ASSERT_EQ(finder_->faces().size(), 1u);
    EXPECT_NE(finder_->faces()[0].id, left);
    EXPECT_GT(centreX(finder_->faces()[0]), 240);
}

TEST_F(FaceFinderTest, TheRegionIsInTheFedFramesPixels) {
    // Turned upside down, the fed frame's left half is the upright picture's right half.
    const auto pair = testing::sideBySide(frames_[0], frames_[0]);
    // At 180 degrees, a fed x lands at 480 - x upright: 0 to 240 becomes 240 to 480.
    const FrameSettings settings{
        .orientation = 180, .region = {.left = 0, .top = 0, .width = 240, .height = 180}, .maxFaces = 2};
    ASSERT_TRUE(feed(testing::unturned(pair, 180), settings));
    ASSERT_EQ(finder_->faces().size(), 1u);
    EXPECT_GT(centreX(finder_->faces()[0]), 240);
}

TEST_F(FaceFinderTest, FacesSmallerThanTheMinimumAreNotFound) {
    // The face is about 65 pixels wide, so 150 rules it out and 30 lets it in.
    ASSERT_TRUE(feed(frames_[0], {.minFaceSize = 150}));
    EXPECT_TRUE(finder_->faces().empty());
    ASSERT_TRUE(feed(frames_[1], {.minFaceSize = 30}));
    ASSERT_EQ(finder_->faces().size(), 1u);
    // A followed face that is now below the minimum goes.
    ASSERT_TRUE(feed(frames_[2], {.minFaceSize = 150}));
    EXPECT_TRUE(finder_->faces().empty());
}

TEST_F(FaceFinderTest, ASmallFaceInAWideFrameIsFound) {
    // In the whole clip frame the face is a twentieth of the width.
    const auto whole = testing::sampleFrames(folder_, 4, true);
    ASSERT_FALSE(whole.empty());
    int frames = 0;
    // Up to four frames are allowed, so a face this small need not be found in the first.
    while (finder_->faces().empty() && frames < 4) {
        ASSERT_TRUE(feed(whole[static_cast<std::size_t>(frames)]));
        ++frames;
    }
    ASSERT_EQ(finder_->faces().size(), 1u);
    const auto& p = finder_->faces()[0].landmarks;
    // The webcam picture sits at (120, 88) in the whole frame.
    EXPECT_GT(p[kNose][0], 120.0f);
    // The webcam picture is 240 by 180, so it ends at 120 + 240 = 360 and 88 + 180 = 268.
    EXPECT_LT(p[kNose][0], 360.0f);
    EXPECT_GT(p[kNose][1], 88.0f);
    EXPECT_LT(p[kNose][1], 268.0f);
}

TEST_F(FaceFinderTest, ShortOrUnknownFramesAreRefusedAndKeepTheFaces) {
    ASSERT_TRUE(feed(frames_[0]));
    ASSERT_EQ(finder_->faces().size(), 1u);
    const int id = finder_->faces()[0].id;
    const auto frame = testing::frameOf(frames_[1], PixelFormat::Rgb);
    const FrameGeometry geometry{240, 180, PixelFormat::Rgb};
    // Each call breaks one thing: a byte short of 129,600, an unknown format, no width, no bytes.
    // A refused frame must change nothing, so the face and its id stay.
    EXPECT_FALSE(finder_->process(std::span(frame).first(frame.size() - 1), 1'000'000, geometry, {}));
    EXPECT_FALSE(finder_->process(frame, 1'000'000, {240, 180, static_cast<PixelFormat>(3)}, {}));
    EXPECT_FALSE(finder_->process(frame, 1'000'000, {0, 180, PixelFormat::Rgb}, {}));
    EXPECT_FALSE(finder_->process({}, 1'000'000, geometry, {}));
    ASSERT_EQ(finder_->faces().size(), 1u);
    EXPECT_EQ(finder_->faces()[0].id, id);
}

// Needs the model but no clip, so these tests run where only the model has been fetched.
class ModelBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = testing::trackerModel();
        if (!model_) {
            GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
        }
    }
    std::optional<std::vector<std::byte>> model_;
};

TEST_F(ModelBytesTest, TruncatedNetworksAreRefused) {
    const auto parts = ModelPackage::parse(*model_);
    for (const bool detector : {false, true}) {
        const auto network = detector ? parts.faceDetector : parts.landmarkNetwork;
        for (const double share : {0.0, 0.001, 0.3, 0.9, 0.9999}) {
            // Only the views are copied, so shortening one network leaves model_ and the other
            // network as they were.
            auto cut = parts;
            (detector ? cut.faceDetector : cut.landmarkNetwork) =
                network.first(static_cast<std::size_t>(static_cast<double>(network.size()) * share));
            // The constructor itself must notice, even at 0.9999, where a network of a million
            // bytes would lose just 100.
            EXPECT_THROW(FaceFinder{cut}, ModelError) << (detector ? "detector " : "landmarks ") << share;
        }
    }
}

TEST_F(ModelBytesTest, SwappedNetworksAreRefused) {
    auto parts = ModelPackage::parse(*model_);
    // Both are whole networks, just in each other's place, so the refusal must come from what they
    // contain.
    std::swap(parts.faceDetector, parts.landmarkNetwork);
    EXPECT_THROW(FaceFinder{parts}, ModelError);
}

TEST_F(ModelBytesTest, DamagedNetworksFailCleanly) {
    // Damage anywhere either is refused or leaves a finder that runs; it never reads out of bounds.
    auto bytes = *model_;
    const auto parts = ModelPackage::parse(bytes);
    // The parts point into bytes, so the differences are offsets that also hold in each copy made
    // below.
    const auto landmarksAt = static_cast<std::size_t>(parts.landmarkNetwork.data() - bytes.data());
    const auto detectorAt = static_cast<std::size_t>(parts.faceDetector.data() - bytes.data());
    const std::vector<std::byte> frame(64 * 48 * 3, std::byte{90});
    std::uint32_t seed = 12345;
    int refused = 0;
    for (int i = 0; i < 24; ++i) {
        // Unsigned arithmetic wraps at 2 to the 32nd, so the fixed seed gives the same 24 damages
        // on each run.
        seed = seed * 1664525 + 1013904223;
        // Mostly the small tables at the start of each file, where damage matters most.
        const bool detector = i % 2 == 1;
        const std::size_t size = detector ? parts.faceDetector.size() : parts.landmarkNetwork.size();
        const std::size_t span = i < 16 ? std::min<std::size_t>(size, 4096) : size;
        const std::size_t at = (detector ? detectorAt : landmarksAt) + seed % span;
        auto damaged = bytes;
        // The top three bits of seed, 0 to 7, choose the bit to flip. The first seed is
        // 87,628,868: its top bits give 0 and its remainder by 4096 is 3140, so bit 0 of byte 3140
        // of the landmark network changes, if that network has at least 4096 bytes.
        damaged[at] ^= static_cast<std::byte>(1u << (seed >> 29));
        try {
            FaceFinder finder(ModelPackage::parse(damaged));
            finder.process(frame, 0, {64, 48, PixelFormat::Rgb}, {});
        } catch (const ModelError&) {
            ++refused;
        }
    }
    // If no round were refused, the flips would not be reaching anything the parser or the
    // constructor checks.
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace pelmora::quorvel
