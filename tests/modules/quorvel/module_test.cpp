// The tracker module as its callers see it: loaded with dlopen and called by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "modules/quorvel/face_mesh/face_mesh.h"
#include "modules/quorvel/quorvel.h"
#include "sample_frames.h"

namespace pelmora::quorvel {
namespace {

// Drives the tracker's shared library from open to close the way a C caller would. Module loads it
// once, and CALL looks up an entry point by name and calls it with the type declared in the
// header. SessionTest gives each test its own context and ClipTest adds picture frames; a test
// then opens a session, starts tracking, and for each frame feeds, processes and reads results, in
// that order. Handles are held in the fixture and nulled once closed, which tells TearDown what is
// left to close.
constexpr const char* kEntryPoints[] = {"quorvel_open_context",
                                        "quorvel_close_context",
                                        "quorvel_get_num_blend_shapes",
                                        "quorvel_get_blend_shape_name",
                                        "quorvel_get_face_mesh_num_vertices",
                                        "quorvel_get_face_mesh_num_triangles",
                                        "quorvel_get_face_mesh_triangles",
                                        "quorvel_get_num_landmarks",
                                        "quorvel_open_session_2d",
                                        "quorvel_close_session",
                                        "quorvel_set_camera_orientation",
                                        "quorvel_set_mirror_horizontally",
                                        "quorvel_set_min_face_size",
                                        "quorvel_set_detection_fps",
                                        "quorvel_set_region_of_interest",
                                        "quorvel_set_max_num_faces",
                                        "quorvel_set_num_background_threads",
                                        "quorvel_get_num_accelerator_devices",
                                        "quorvel_get_accelerator_device_description",
                                        "quorvel_set_accelerator_type",
                                        "quorvel_select_accelerator_devices",
                                        "quorvel_start_tracking",
                                        "quorvel_set_world_coordinate_system",
                                        "quorvel_feed_2d_frame",
                                        "quorvel_process_frame",
                                        "quorvel_get_num_faces",
                                        "quorvel_get_face_id",
                                        "quorvel_get_blend_shape_weights",
                                        "quorvel_get_head_pose",
                                        "quorvel_get_raw_head_pose",
                                        "quorvel_get_eye_pose",
                                        "quorvel_get_look_at_point",
                                        "quorvel_get_face_mesh_vertices",
                                        "quorvel_get_neutral_face_mesh_vertices",
                                        "quorvel_get_landmarks_2d",
                                        "quorvel_get_landmarks_3d",
                                        "quorvel_refine_calibration",
                                        "quorvel_save_identity",
                                        "quorvel_load_identity",
                                        "quorvel_drop_face"};

// The module, opened once for all tests.
class Module {
public:
    // The static is built on the first call, so the library is opened once and anything it keeps
    // globally is shared by the tests.
    static Module& get() {
        static Module module;
        return module;
    }

    // A null result means the library has no such name. The cast takes the caller's word for the
    // signature, so the header and the library must agree.
    template <typename Function>
    Function* entry(const char* name) const {
        return reinterpret_cast<Function*>(dlsym(handle_, name));
    }

    bool loaded() const { return handle_ != nullptr; }
    std::string error;

private:
    Module() {
        // RTLD_NOW resolves the library's undefined symbols at once, so a missing one fails here
        // and not in the middle of a test. RTLD_LOCAL keeps the names out of the global scope, so
        // they are reached through this handle.
        handle_ = dlopen(PELMORA_QUORVEL_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            error = dlerror();
        }
    }
    void* handle_ = nullptr;
};

// Calls an entry point by name through the declarations of quorvel.h.
#define CALL(name, ...) Module::get().entry<decltype(name)>(#name)(__VA_ARGS__)

// Every listed name must resolve; one mangled C++ name represents the inner ones and must not.
// That string has to follow the function's name and parameters, because dlsym gives null for a
// stale name too.
TEST(ModuleTest, LoadsAndExportsEveryEntryPointAndNothingElse) {
    ASSERT_TRUE(Module::get().loaded()) << Module::get().error;
    for (const char* name : kEntryPoints) {
        EXPECT_NE(Module::get().entry<void>(name), nullptr) << name;
    }
    // Inner names stay hidden.
    EXPECT_EQ(Module::get().entry<void>("_ZN7pelmora7quorvel17solveBlendShapesERKNS0_12FaceFeaturesES3_"),
              nullptr);
}

TEST(ModuleTest, NeedsNoContextToReportNoAccelerators) {
    for (const int type :
         {QUORVEL_ACCELERATOR_CPU, QUORVEL_ACCELERATOR_ONNX_RUNTIME, QUORVEL_ACCELERATOR_TENSOR_FLOW_1}) {
        // Starting at -1 proves that the 0 was written by the call.
        int count = -1;
        EXPECT_EQ(CALL(quorvel_get_num_accelerator_devices, type, &count), QUORVEL_SUCCESS);
        EXPECT_EQ(count, 0);
        const char* description = nullptr;
        EXPECT_EQ(CALL(quorvel_get_accelerator_device_description, type, 0, &description),
                  QUORVEL_INVALID_PARAMETER);
    }
    int count = 0;
    EXPECT_EQ(CALL(quorvel_get_num_accelerator_devices, 9, &count), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_num_accelerator_devices, QUORVEL_ACCELERATOR_CPU, nullptr),
              QUORVEL_INVALID_PARAMETER);
}

// Context calls answer a null handle with QUORVEL_INVALID_PARAMETER, session calls with
// QUORVEL_INVALID_SESSION. These checks need no model, so they come before the skip and run even
// where it is absent.
TEST(ModuleTest, RefusesMissingHandlesAndBadModels) {
    QuorvelContextHandle context = nullptr;
    const std::vector<std::uint8_t> garbage(4096, 0x5a);
    EXPECT_EQ(CALL(quorvel_open_context, nullptr, 10, &context), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_open_context, garbage.data(), 0, &context), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_open_context, garbage.data(), int(garbage.size()), &context),
              QUORVEL_INVALID_MODEL_DATA);
    EXPECT_EQ(context, nullptr);
    int count = 0;
    EXPECT_EQ(CALL(quorvel_close_context, nullptr), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_num_blend_shapes, nullptr, &count), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_num_faces, nullptr, &count), QUORVEL_INVALID_SESSION);
    EXPECT_EQ(CALL(quorvel_close_session, nullptr), QUORVEL_INVALID_SESSION);
    EXPECT_EQ(CALL(quorvel_process_frame, nullptr), QUORVEL_INVALID_SESSION);

    const auto model = testing::trackerModel();
    if (!model) {
        GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(model->data());
    // The file pads its parts to whole blocks, so a cut must reach past the padding to harm them.
    for (const std::size_t length : {model->size() / 2, model->size() - 200, std::size_t{64}}) {
        EXPECT_EQ(CALL(quorvel_open_context, bytes, int(length), &context), QUORVEL_INVALID_MODEL_DATA)
            << length;
    }
}

// Gives each test a fresh context and closes what the test leaves behind. googletest calls
// TearDown even when SetUp skipped or failed, so both handles may be null there.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = testing::trackerModel();
        if (!model_) {
            GTEST_SKIP() << "No tracker model; ./run-tests fetches it into .cache/models";
        }
        ASSERT_EQ(CALL(quorvel_open_context, reinterpret_cast<const std::uint8_t*>(model_->data()),
                       int(model_->size()), &context_),
                  QUORVEL_SUCCESS);
    }
    void TearDown() override {
        if (session_) {
            EXPECT_EQ(CALL(quorvel_close_session, session_), QUORVEL_SUCCESS);
        }
        if (context_) {
            EXPECT_EQ(CALL(quorvel_close_context, context_), QUORVEL_SUCCESS);
        }
    }

    // Opens a session and brings it to the point where it takes frames. A failed ASSERT only
    // leaves this function, not the calling test. The axes and the scale of 1000 are what yawOf,
    // rollOf and the metre ranges in ResultsAreWhole rely on.
    void open(int width, int height, int format = QUORVEL_RGB_BITMAP) {
        ASSERT_EQ(CALL(quorvel_open_session_2d, context_, width, height, format, 60.0f, &session_),
                  QUORVEL_SUCCESS);
        ASSERT_EQ(CALL(quorvel_set_world_coordinate_system, session_, QUORVEL_PLUS_Z, QUORVEL_PLUS_Y,
                       QUORVEL_MINUS_X, 1000.0f),
                  QUORVEL_SUCCESS);
        ASSERT_EQ(CALL(quorvel_start_tracking, session_), QUORVEL_SUCCESS);
    }

    // Feeds one frame, processes it and returns the number of faces. It uses EXPECT because
    // googletest's ASSERT macros need a void function, so the test goes on after a failed call.
    int track(const std::vector<std::byte>& frame) {
        EXPECT_EQ(CALL(quorvel_feed_2d_frame, session_, frame.data(), int(frame.size()), time_),
                  QUORVEL_SUCCESS);
        // The clock moves on a thirtieth of a second, in microseconds, so the first frame has time
        // 0 and the second 33,333.
        time_ += 33'333;
        EXPECT_EQ(CALL(quorvel_process_frame, session_), QUORVEL_SUCCESS);
        int faces = 0;
        EXPECT_EQ(CALL(quorvel_get_num_faces, session_, &faces), QUORVEL_SUCCESS);
        return faces;
    }

    std::optional<std::vector<std::byte>> model_;
    QuorvelContextHandle context_ = nullptr;
    // Null when no session is open. A test that closes the session itself must clear this, or
    // TearDown closes it again and gets QUORVEL_INVALID_SESSION.
    QuorvelSessionHandle session_ = nullptr;
    std::uint64_t time_ = 0;
    pelmora::testing::TemporaryFolder folder_;
};

TEST_F(SessionTest, TheContextDescribesTheModel) {
    int count = 0;
    ASSERT_EQ(CALL(quorvel_get_num_blend_shapes, context_, &count), QUORVEL_SUCCESS);
    ASSERT_EQ(count, 49);
    const char* name = nullptr;
    // A few positions spread over the list pin its order, since callers read a weight by index: 7
    // must stay JawOpen.
    const std::map<int, std::string> expected{{0, "EyeBlink_L"}, {7, "JawOpen"},      {12, "MouthSmile_L"},
                                              {29, "Puff"},      {35, "EyeSquint_R"}, {48, "TongueUp"}};
    for (const auto& [index, text] : expected) {
        ASSERT_EQ(CALL(quorvel_get_blend_shape_name, context_, index, &name), QUORVEL_SUCCESS);
        EXPECT_EQ(std::string(name), text);
    }
    EXPECT_EQ(CALL(quorvel_get_blend_shape_name, context_, 49, &name), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_blend_shape_name, context_, -1, &name), QUORVEL_INVALID_PARAMETER);

    ASSERT_EQ(CALL(quorvel_get_face_mesh_num_vertices, context_, &count), QUORVEL_SUCCESS);
    EXPECT_EQ(count, 1051);
    ASSERT_EQ(CALL(quorvel_get_num_landmarks, context_, &count), QUORVEL_SUCCESS);
    EXPECT_EQ(count, 478);
    ASSERT_EQ(CALL(quorvel_get_face_mesh_num_triangles, context_, &count), QUORVEL_SUCCESS);
    std::vector<int> triangles(3 * std::size_t(count));
    ASSERT_EQ(CALL(quorvel_get_face_mesh_triangles, context_, triangles.data()), QUORVEL_SUCCESS);
    // Entry 6059 is the last of 2020 * 3, the third corner of triangle 2019; a short or
    // differently packed copy would show here.
    EXPECT_EQ(triangles[3 * 2019 + 2], faceMeshTriangles()[2019][2]);
}

// Walks one session through its states, from not started to closed, and tries wrong calls in each.
// The order matters: the status of a feed or process call depends on what came before it.
TEST_F(SessionTest, RefusesBadArguments) {
    QuorvelSessionHandle session = nullptr;
    EXPECT_EQ(CALL(quorvel_open_session_2d, context_, 0, 480, QUORVEL_RGB_BITMAP, 60.0f, &session),
              QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_open_session_2d, context_, 640, 480, 5, 60.0f, &session),
              QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_open_session_2d, context_, 640, 480, QUORVEL_RGB_BITMAP, 0.0f, &session),
              QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(session, nullptr);

    ASSERT_EQ(CALL(quorvel_open_session_2d, context_, 64, 48, QUORVEL_YUV_420_888, 60.0f, &session_),
              QUORVEL_SUCCESS);
    // In 4:2:0 the two colour planes hold a quarter of the pixels each: 3072 + 768 + 768 = 4608
    // bytes.
    std::vector<std::byte> frame(64 * 48 * 3 / 2);
    EXPECT_EQ(CALL(quorvel_feed_2d_frame, session_, frame.data(), int(frame.size()), 0),
              QUORVEL_TRACKER_NOT_STARTED);
    ASSERT_EQ(CALL(quorvel_start_tracking, session_), QUORVEL_SUCCESS);
    EXPECT_EQ(CALL(quorvel_feed_2d_frame, session_, frame.data(), int(frame.size()) - 1, 0),
              QUORVEL_INVALID_FRAME_DATA);
    // The length 100 is wrong too, but the null pointer decides the status.
    EXPECT_EQ(CALL(quorvel_feed_2d_frame, session_, nullptr, 100, 0), QUORVEL_INVALID_PARAMETER);
    // No feed has been accepted yet, so there is nothing to process.
    EXPECT_EQ(CALL(quorvel_process_frame, session_), QUORVEL_INVALID_FRAME_DATA);
    EXPECT_EQ(CALL(quorvel_feed_2d_frame, session_, frame.data(), int(frame.size()), 0), QUORVEL_SUCCESS);
    // An all-zero frame is processed without error but holds no face, which is why face 0 is
    // refused below.
    EXPECT_EQ(CALL(quorvel_process_frame, session_), QUORVEL_SUCCESS);

    float values[16 * 64];
    int number = 0;
    EXPECT_EQ(CALL(quorvel_get_face_id, session_, 0, &number), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_head_pose, session_, -1, values), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_get_eye_pose, session_, 0, 2, values), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_drop_face, session_, 0), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_refine_calibration, session_, 0, nullptr, nullptr), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_world_coordinate_system, session_, QUORVEL_PLUS_Z, QUORVEL_MINUS_Z,
                   QUORVEL_MINUS_X, 1000.0f),
              QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_world_coordinate_system, session_, QUORVEL_PLUS_Z, QUORVEL_PLUS_Y,
                   QUORVEL_MINUS_X, 0.0f),
              QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_max_num_faces, session_, -1), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_max_num_faces, session_, 0), QUORVEL_SUCCESS);
    EXPECT_EQ(CALL(quorvel_set_min_face_size, session_, -5), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_region_of_interest, session_, -1, 0, 10, 10, 0), QUORVEL_INVALID_PARAMETER);
    EXPECT_EQ(CALL(quorvel_set_accelerator_type, session_, QUORVEL_ACCELERATOR_CPU), QUORVEL_SUCCESS);
    EXPECT_EQ(CALL(quorvel_select_accelerator_devices, session_, 0, nullptr), QUORVEL_SUCCESS);
    // ONNX Runtime and a named device are turned down as unsupported, not as a bad parameter.
    EXPECT_EQ(CALL(quorvel_set_accelerator_type, session_, QUORVEL_ACCELERATOR_ONNX_RUNTIME),
              QUORVEL_UNSUPPORTED_ACCELERATOR_TYPE);
    const int device = 0;
    EXPECT_EQ(CALL(quorvel_select_accelerator_devices, session_, 1, &device),
              QUORVEL_UNSUPPORTED_ACCELERATOR_TYPE);
    // The load call takes no length, so the four wrong letters sit in a larger buffer, with zeros
    // behind them, to give it something to read.
    const std::uint8_t notAnIdentity[64] = {'n', 'o', 'p', 'e'};
    EXPECT_EQ(CALL(quorvel_load_identity, session_, notAnIdentity), QUORVEL_INVALID_SAVE_DATA);
    EXPECT_EQ(CALL(quorvel_load_identity, session_, nullptr), QUORVEL_INVALID_PARAMETER);

    // A closed session is no longer known.
    QuorvelSessionHandle closed = session_;
    // The copy keeps the old handle value for the calls below, and session_ is cleared so that
    // TearDown does not close it a second time.
    EXPECT_EQ(CALL(quorvel_close_session, closed), QUORVEL_SUCCESS);
    session_ = nullptr;
    EXPECT_EQ(CALL(quorvel_get_num_faces, closed, &number), QUORVEL_INVALID_SESSION);
    EXPECT_EQ(CALL(quorvel_close_session, closed), QUORVEL_INVALID_SESSION);
}

// The context is closed while the session is tracking, so the session must keep what it needs by
// itself; the frames that follow mix refused and accepted lengths.
TEST_F(SessionTest, ASessionOutlivesItsContextAndSurvivesRandomFrames) {
    ASSERT_EQ(CALL(quorvel_open_session_2d, context_, 96, 64, QUORVEL_YUV_420_888, 60.0f, &session_),
              QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_start_tracking, session_), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_close_context, context_), QUORVEL_SUCCESS);
    context_ = nullptr;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 96 * 64 * 2);
    for (int i = 0; i < 40; ++i) {
        // Lengths run from 1 to 12,289 bytes and a whole frame takes 96 * 64 * 3 / 2 = 9216, so
        // both outcomes can occur. The added 1 avoids an empty vector, whose data() may be null.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(length(random)) + 1);
        for (auto& value : frame) {
            value = static_cast<std::uint8_t>(byte(random));
        }
        const int fed = CALL(quorvel_feed_2d_frame, session_, frame.data(), int(frame.size()), time_);
        EXPECT_TRUE(fed == QUORVEL_SUCCESS || fed == QUORVEL_INVALID_FRAME_DATA) << fed;
        const int processed = CALL(quorvel_process_frame, session_);
        // A refused feed must not leave an earlier frame to be processed again: each process call
        // needs an accepted feed just before it.
        EXPECT_EQ(processed, fed == QUORVEL_SUCCESS ? QUORVEL_SUCCESS : QUORVEL_INVALID_FRAME_DATA);
        time_ += 33'333;
        int faces = -1;
        ASSERT_EQ(CALL(quorvel_get_num_faces, session_, &faces), QUORVEL_SUCCESS);
        EXPECT_GE(faces, 0);
    }
}

// Results copied out of a session, so that they can be compared after it is closed.
struct Seen {
    std::array<float, 16> head;
    std::array<float, 49> weights;
    std::vector<float> landmarks; // 2D
};

class ClipTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // GTEST_SKIP in the base class returns only from that SetUp, so this one has to ask
        // whether to go on.
        if (IsSkipped()) {
            return;
        }
        frames_ = testing::sampleFrames(folder_, 6);
        if (frames_.empty()) {
            GTEST_SKIP() << "No sample clip; it comes with forensics-samples-files and is decoded by ffmpeg";
        }
    }

    // Tracks the clip's frames, each turned by `orientation` and told so, and returns the last.
    Seen follow(int orientation, bool mirror) {
        const auto& first = frames_[0];
        // A quarter turn swaps the sides: for 90 or 270 the remainder by 180 is 90, and a 240 by
        // 180 picture is fed as 180 by 240.
        const bool sideways = orientation % 180 != 0;
        open(sideways ? first.height : first.width, sideways ? first.width : first.height,
             QUORVEL_BGRA_BITMAP);
        CALL(quorvel_set_camera_orientation, session_, orientation);
        CALL(quorvel_set_mirror_horizontally, session_, mirror ? 1 : 0);
        for (const auto& picture : frames_) {
            // The picture is turned the way such a camera would deliver it; the orientation set
            // above lets the tracker undo that.
            const auto fed = testing::frameOf(testing::unturned(picture, orientation), PixelFormat::Bgra);
            EXPECT_EQ(track(fed), 1);
        }
        Seen seen;
        seen.landmarks.resize(2 * 478);
        EXPECT_EQ(CALL(quorvel_get_head_pose, session_, 0, seen.head.data()), QUORVEL_SUCCESS);
        EXPECT_EQ(CALL(quorvel_get_blend_shape_weights, session_, 0, seen.weights.data()), QUORVEL_SUCCESS);
        EXPECT_EQ(CALL(quorvel_get_landmarks_2d, session_, 0, seen.landmarks.data()), QUORVEL_SUCCESS);
        EXPECT_EQ(CALL(quorvel_close_session, session_), QUORVEL_SUCCESS);
        session_ = nullptr;
        return seen;
    }

    std::vector<testing::Picture> frames_;
};

// Yaw as the score reads it: 0 when looking into the camera, positive towards the picture's right.
float yawOf(const std::array<float, 16>& m) {
    // The matrix is stored by columns, so 8 and 10 are the x and z parts of the head's forward
    // axis. Facing the camera they are 0 and -1, giving atan2(0, 1) = 0; 0.5 and -0.866 give 30
    // degrees.
    return std::atan2(m[8], -m[10]) * 180 / 3.14159265f;
}
// Tilt in degrees, from the y parts of the head's first and second axes: m[1] = 0 and m[5] = 1
// give 0, and m[1] = -0.5 with m[5] = 0.866 gives 30.
float rollOf(const std::array<float, 16>& m) {
    return std::atan2(-m[1], m[5]) * 180 / 3.14159265f;
}

TEST_F(ClipTest, TurnedFramesGiveTheUprightResult) {
    const auto upright = follow(0, false);
    for (const int orientation : {90, 180, 270}) {
        SCOPED_TRACE(orientation);
        const auto turned = follow(orientation, false);
        EXPECT_NEAR(yawOf(turned.head), yawOf(upright.head), 2.0);
        EXPECT_NEAR(rollOf(turned.head), rollOf(upright.head), 2.0);
        for (const int point : {1, 33, 263, 152}) {
            EXPECT_NEAR(turned.landmarks[2 * point], upright.landmarks[2 * point], 2.0) << point;
            EXPECT_NEAR(turned.landmarks[2 * point + 1], upright.landmarks[2 * point + 1], 2.0) << point;
        }
    }
}

TEST_F(ClipTest, MirroredFramesGiveTheMirroredResult) {
    const auto plain = follow(0, false);
    const auto mirrored = follow(0, true);
    // A mirrored x is the width minus x: in a picture 240 wide, 100 becomes 140.
    const float width = static_cast<float>(frames_[0].width);
    // The nose tip moves across; the face's sides change places.
    EXPECT_NEAR(mirrored.landmarks[2], width - plain.landmarks[2], 2.0);
    EXPECT_NEAR(mirrored.landmarks[3], plain.landmarks[3], 2.0);
    // Landmark numbers go by the side of the picture, so 263 in the mirror answers to 33 in the
    // plain one.
    EXPECT_NEAR(mirrored.landmarks[2 * 263], width - plain.landmarks[2 * 33], 2.5);
    EXPECT_NEAR(yawOf(mirrored.head), -yawOf(plain.head), 3.0);
    EXPECT_NEAR(rollOf(mirrored.head), -rollOf(plain.head), 3.0);
}

TEST_F(ClipTest, ResultsAreWhole) {
    open(frames_[0].width, frames_[0].height);
    for (const auto& picture : frames_) {
        ASSERT_EQ(track(testing::frameOf(picture, PixelFormat::Rgb)), 1);
    }
    std::array<float, 16> head{}, raw{}, eye{};
    std::array<float, 4> lookAt{};
    ASSERT_EQ(CALL(quorvel_get_head_pose, session_, 0, head.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_raw_head_pose, session_, 0, raw.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_eye_pose, session_, 0, 1, eye.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_look_at_point, session_, 0, lookAt.data()), QUORVEL_SUCCESS);
    // In metres, a face in front of the camera, looking roughly towards it.
    EXPECT_GT(head[14], 0.1f);
    EXPECT_LT(head[14], 3.0f);
    // The z part of the forward axis is -1 when looking straight into the camera; -0.7 allows
    // about 45 degrees off.
    EXPECT_LT(head[10], -0.7f);
    EXPECT_NEAR(head[15], 1, 1e-6);
    EXPECT_NEAR(std::hypot(head[0], head[1], head[2]), 1, 1e-4);

    std::vector<float> mesh(3 * 1051), neutral(3 * 1051), landmarks(3 * 478), shifted(3 * 478);
    ASSERT_EQ(CALL(quorvel_get_face_mesh_vertices, session_, 0, mesh.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_neutral_face_mesh_vertices, session_, 0, neutral.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_landmarks_3d, session_, 0, 0, landmarks.data()), QUORVEL_SUCCESS);
    ASSERT_EQ(CALL(quorvel_get_landmarks_3d, session_, 0, 1, shifted.data()), QUORVEL_SUCCESS);
    // Head space in metres: the nose tip in front, the face some 15 cm across.
    EXPECT_GT(landmarks[3 * 1 + 2], 0.05f);
    // Landmarks 234 and 454 lie on opposite sides of the face, so their x distance is its width:
    // 12 to 18 cm pass.
    EXPECT_NEAR(std::abs(landmarks[3 * 234] - landmarks[3 * 454]), 0.15f, 0.03f);
    // The mesh vertex on landmark 1 follows that landmark.
    for (std::size_t v = 0; v < faceMeshBindings().size(); ++v) {
        const auto& binding = faceMeshBindings()[v];
        // A weight this close to 1 puts the vertex on the landmark itself, so their heights must
        // agree to a tenth of a millimetre.
        if (binding.landmarks[0] == 1 && binding.weights[0] > 0.999f) {
            EXPECT_NEAR(mesh[3 * v + 1], shifted[3 * 1 + 1], 1e-4);
        }
    }

    // Saving and loading the person's identity, and refining, all succeed.
    std::uint32_t length = 0;
    // With no buffer the call only reports the size needed, so the caller can allocate and call
    // again.
    ASSERT_EQ(CALL(quorvel_save_identity, session_, 0, nullptr, &length), QUORVEL_SUCCESS);
    std::vector<std::uint8_t> identity(length);
    // A variable of its own, so that the refused call cannot change length before the real save.
    std::uint32_t small = length - 1;
    EXPECT_EQ(CALL(quorvel_save_identity, session_, 0, identity.data(), &small), QUORVEL_INVALID_PARAMETER);
    ASSERT_EQ(CALL(quorvel_save_identity, session_, 0, identity.data(), &length), QUORVEL_SUCCESS);
    EXPECT_EQ(CALL(quorvel_load_identity, session_, identity.data()), QUORVEL_SUCCESS);
    int called = -1;
    // A lambda without captures converts to a plain function pointer, so the result has to travel
    // through the argument pointer. Face and status are packed into one number: face 1 would add
    // 1000.
    const auto callback = [](int face, void* argument, int status) {
        *static_cast<int*>(argument) = face * 1000 + status;
    };
    EXPECT_EQ(CALL(quorvel_refine_calibration, session_, 0, callback, &called), QUORVEL_SUCCESS);
    // Read right after the call, so the callback must have run before it returned; -1 would mean
    // it never ran.
    EXPECT_EQ(called, QUORVEL_SUCCESS);
}

TEST_F(ClipTest, TwoFacesKeepTheirIds) {
    const auto& first = frames_[0];
    const auto pair = testing::sideBySide(first, testing::mirrored(first));
    open(pair.width, pair.height);
    ASSERT_EQ(CALL(quorvel_set_max_num_faces, session_, 2), QUORVEL_SUCCESS);
    std::map<int, float> noseOfId;
    for (const auto& picture : frames_) {
        const auto both = testing::sideBySide(picture, testing::mirrored(picture));
        ASSERT_EQ(track(testing::frameOf(both, PixelFormat::Rgb)), 2);
        for (int face = 0; face < 2; ++face) {
            int id = 0;
            ASSERT_EQ(CALL(quorvel_get_face_id, session_, face, &id), QUORVEL_SUCCESS);
            std::vector<float> landmarks(2 * 478);
            ASSERT_EQ(CALL(quorvel_get_landmarks_2d, session_, face, landmarks.data()), QUORVEL_SUCCESS);
            // try_emplace stores the nose's x when an id is first seen and otherwise returns the
            // stored one, so each frame is compared with the first, not with the one before.
            const auto [known, added] = noseOfId.try_emplace(id, landmarks[2]);
            EXPECT_NEAR(known->second, landmarks[2], 8.0) << "face " << id << " jumped";
        }
    }
    // More than two ids would mean that a face was lost and taken for a new one. The map sorts by
    // id, so begin and rbegin below are the two faces.
    EXPECT_EQ(noseOfId.size(), 2u);
    // The faces are one on each half.
    EXPECT_NE(noseOfId.begin()->second < pair.width / 2, noseOfId.rbegin()->second < pair.width / 2);
}

} // namespace
} // namespace pelmora::quorvel
