/*
 * Checks how a camera picture is fitted to the viewport and how a device's stream is chosen, sized
 * and turned. The fitting tests pass one 1280 x 720 picture with a 60 degree width to fitArCamera;
 * the point mapping needs a small scene with a quad as the camera's child. The choice tests
 * compare indices into the lists they pass in, so the order of streams and ranges matters.
 */
#include <gtest/gtest.h>

#include "facetrack/ar_fitting.h"
#include "facetrack/camera_choice.h"
#include "facetrack/quorvel_controller.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {
namespace {

using engine::Vector3;

struct FitCase {
    const char* name;
    int rotation;
    float viewportWidth;
    float viewportHeight;
    float fieldOfView;
};

// The picture covers the viewport, so one side may be cropped. Landscape: 2340:1080 is wider than
// 1280:720, so the width keeps its 60 degrees and the vertical angle is 2 * atan(tan 30 * 1080 /
// 2340) = 29.84. Portrait: the turn sets the 1280 side upright, and the height keeps the 60.
TEST(ArFitting, FillsTheViewportWithThePicture) {
    for (const FitCase fit :
         {FitCase{"landscape", 0, 2340, 1080, 29.84f}, FitCase{"portrait", 270, 1080, 2340, 60}}) {
        const ArFit result = fitArCamera({.frameWidth = 1280,
                                          .frameHeight = 720,
                                          .horizontalFieldOfView = 60,
                                          .rotation = fit.rotation,
                                          .viewportWidth = fit.viewportWidth,
                                          .viewportHeight = fit.viewportHeight});
        EXPECT_NEAR(result.cameraFieldOfView, fit.fieldOfView, 0.01f) << fit.name;
    }
}

TEST(ArFitting, PlacesTurnsAndMirrorsTheQuad) {
    ArFitInput input{.frameWidth = 1280,
                     .frameHeight = 720,
                     .horizontalFieldOfView = 60,
                     .rotation = 270,
                     .mirrorHorizontally = true,
                     .viewportWidth = 1080,
                     .viewportHeight = 2340,
                     .farClipPlane = 1000};
    ArFit fit = fitArCamera(input);
    EXPECT_EQ(fit.quadPosition, Vector3(0, 0, 950));
    // At depth 950 the width is 2 * 950 * tan 30 = 1096.97, and the height is that times 720 /
    // 1280 = 617.04. The scale stays in the picture's own axes, before the turn.
    EXPECT_NEAR(fit.quadScale.x, 1096.97f, 0.01f);
    EXPECT_NEAR(fit.quadScale.y, 617.04f, 0.01f);
    // The angle is not reduced below 360; as a rotation, 450 equals a quarter turn, which takes
    // right to up.
    EXPECT_EQ(fit.quadRotationDegrees, 450);
    EXPECT_EQ(fit.quadRotation * Vector3::right(), Vector3::up());
    input.mirrorHorizontally = false;
    fit = fitArCamera(input);
    // An unmirrored picture has one scale negated. At 270 the quad's y axis lies across the
    // screen, so y carries the flip; at 0 it is x.
    EXPECT_NEAR(fit.quadScale.y, -617.04f, 0.01f);
    input.rotation = 0;
    fit = fitArCamera(input);
    EXPECT_NEAR(fit.quadScale.x, -1096.97f, 0.01f);
    EXPECT_NEAR(fit.quadScale.y, 617.04f, 0.01f);
}

TEST(ArFitting, MapsPointsOntoTheQuad) {
    auto camera = engine::GameObject::create("camera");
    auto quad = engine::GameObject::create("quad");
    quad->transform().setParent(&camera->transform(), false);
    quad->transform().setLocalPosition({0, 0, 950});
    quad->transform().setLocalScale({1000, 500, 1});
    EXPECT_EQ(QuorvelController::convertWorld3DToUV(quad->transform(), {0, 0, 0.5f}),
              engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(QuorvelController::convertWorld3DToUV(quad->transform(), {0, 0, 3}),
              engine::Vector2(0.5f, 0.5f));
    // 250 to the right at the quad's depth is a quarter of its width.
    const auto uv = QuorvelController::convertWorld3DToUV(quad->transform(), {0.125f, 0, 0.475f});
    EXPECT_NEAR(uv.x, 0.75f, 1e-4);
    // A point at depth 0 has no ray through the quad: it gets the centre, not NaN.
    EXPECT_EQ(QuorvelController::convertWorld3DToUV(quad->transform(), {0.1f, 0.2f, 0}),
              engine::Vector2(0.5f, 0.5f));
    engine::frame_loop::reset();
}

VideoStream stream(int width, int height, std::vector<VideoFrameRateRange> ranges,
                   VideoFormat format = VideoFormat::Yuv420Bt601Limited) {
    return {width, height, format, std::move(ranges)};
}

TEST(CameraChoice, PrefersTheExactSizeElseTheLargest) {
    VideoDevice device{.streams = {stream(3840, 2160, {{30, 30}}), stream(1920, 1080, {{30, 30}}),
                                   stream(1280, 720, {{30, 30}})}};
    EXPECT_EQ(chooseStream(device, 1920, 1080, 0, 0).stream, 1);
    EXPECT_EQ(chooseStream(device, 640, 480, 0, 0).stream, 0);
    VideoDevice tie{.streams = {stream(1280, 720, {{30, 30}}, VideoFormat::Unknown),
                                stream(1000, 1000, {{30, 30}}), stream(1280, 720, {{30, 30}})}};
    // Size is compared by area: 1000 x 1000 is 1,000,000 pixels against 921,600, although 1280 is
    // the greater width.
    EXPECT_EQ(chooseStream(tie, 1920, 1080, 0, 0).stream, 1);
}

TEST(CameraChoice, TakesTheHighestRangeWithinTheBoundsOrWithoutThem) {
    VideoDevice device{.streams = {stream(1280, 720, {{15, 30}, {30, 30}}),
                                   stream(1280, 720, {{30, 60}}, VideoFormat::Bgra)}};
    auto choice = chooseStream(device, 1280, 720, 0, 0);
    EXPECT_EQ(choice.stream, 1);
    EXPECT_EQ(choice.range, 0);
    // Zero means no bound. With 30 as the upper bound both ranges of stream 0 fit, and the higher
    // lower end decides: {30, 30} over {15, 30}.
    choice = chooseStream(device, 1280, 720, 0, 30);
    EXPECT_EQ(choice.stream, 0);
    EXPECT_EQ(choice.range, 1);
    // Bounds that nothing meets: the second pass ignores them.
    choice = chooseStream(device, 1280, 720, 100, 0);
    EXPECT_EQ(choice.stream, 1);
    VideoDevice fullTie{
        .streams = {stream(1280, 720, {{30, 30}}), stream(1280, 720, {{30, 30}}, VideoFormat::Bgra)}};
    // On a full tie the first stream stays; the format does not break it.
    EXPECT_EQ(chooseStream(fullTie, 1280, 720, 0, 0).stream, 0);
}

TEST(CameraChoice, ADeviceWithNothingUsableChoosesNothing) {
    EXPECT_FALSE(chooseStream({}, 1920, 1080, 0, 0).usable());
    VideoDevice unknown{.streams = {stream(1280, 720, {{30, 30}}, VideoFormat::Unknown)}};
    EXPECT_FALSE(chooseStream(unknown, 1920, 1080, 0, 0).usable());
    VideoDevice zero{.streams = {stream(1280, 720, {{0, 0}})}};
    EXPECT_FALSE(chooseStream(zero, 1920, 1080, 0, 0).usable());
}

TEST(CameraChoice, MapsStreamFormatsOntoFrameFormats) {
    // The codes 10, 14 and 24 sit just outside the YUV runs and pin their ends; whatever is in
    // neither run falls to BGRA.
    for (int code : {0, 1, 2, 10, 14, 24, 99})
        EXPECT_EQ(imageFormatFor(static_cast<VideoFormat>(code)), ImageFormat::BgraBitmap) << code;
    for (int code : {11, 12, 13})
        EXPECT_EQ(imageFormatFor(static_cast<VideoFormat>(code)), ImageFormat::Yuv420) << code;
    for (int code : {21, 22, 23})
        EXPECT_EQ(imageFormatFor(static_cast<VideoFormat>(code)), ImageFormat::Yuv422) << code;
}

TEST(CameraChoice, SizesThePlanes) {
    auto sizes = planeSizes(ImageFormat::Yuv422, 1920, 1080);
    EXPECT_EQ(sizes.chromaWidth, 960);
    EXPECT_EQ(sizes.chromaHeight, 1080);
    // Luma plus two chroma planes: 4:2:2 adds 2 * 960 * 1080, as much as the luma again; 4:2:0
    // halves the height too and adds half.
    EXPECT_EQ(sizes.frame, 1920u * 1080 * 2);
    sizes = planeSizes(ImageFormat::Yuv420, 1920, 1080);
    EXPECT_EQ(sizes.chromaHeight, 540);
    EXPECT_EQ(sizes.frame, 1920u * 1080 * 3 / 2);
    // An odd width rounds down: 641 / 2 gives 320.
    EXPECT_EQ(planeSizes(ImageFormat::Yuv420, 641, 480).chromaWidth, 320);
    EXPECT_EQ(planeSizes(ImageFormat::BgraBitmap, 640, 480).frame, 640u * 480 * 4);
}

// The native variant counts the second argument in quarter turns, the plug-in one in degrees. With
// the flag set the turn is added (270 + 90 = 360, so 0), otherwise taken off (90 - 270 = -180, so
// 180). Results wrap into 0..359, also for the offset of -90.
TEST(CameraChoice, TurnsFramesByTheDevice) {
    EXPECT_EQ(nativeFrameRotation(270, 1, true, 0), 0);
    EXPECT_EQ(nativeFrameRotation(90, 1, false, 0), 0);
    EXPECT_EQ(nativeFrameRotation(0, 0, false, -90), 270);
    EXPECT_EQ(pluginFrameRotation(270, 90, true, 0), 0);
    EXPECT_EQ(pluginFrameRotation(90, 270, false, 0), 180);
}

} // namespace
} // namespace pelmora::facetrack
