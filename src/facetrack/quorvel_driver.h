// The tracker driver: the one owner of the tracker's context (the loaded model) and of at most one
// session (the frames of one camera stream). It keeps the session and per-frame settings, the
// geometry of the current frame, reads the per-face results into the app's types and checks every
// status. The camera side is left to a back end (camera_handler_driver.h, legacy_android_driver.h).
//
// Owned by the controller; main thread only. A call whose status is not success writes
// "Error: <call>: <status>" to the log and throws TrackerError("Quorvel Error:<status>").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "facetrack/quorvel_types.h"
#include "platform/base/routine.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector.h"

namespace pelmora::engine {
class Material;
class Texture2D;
} // namespace pelmora::engine

namespace pelmora::facetrack {

struct RigidPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
};

class QuorvelDriver {
public:
    static constexpr const char* kModelName = "model-quorvel";

    virtual ~QuorvelDriver();
    QuorvelDriver(const QuorvelDriver&) = delete;
    QuorvelDriver& operator=(const QuorvelDriver&) = delete;

    // The camera side.
    virtual bool cameraPermissionGranted() = 0;
    virtual Routine requestCameraPermission() = 0;
    virtual std::vector<VideoDevice> enumerateCamera() = 0;
    virtual void selectCamera(int index) = 0;
    virtual void startCamera() = 0;
    virtual void stopCamera() = 0;
    virtual void openSettingsDialog() = 0;
    // Takes the newest camera frame, feeds it to the tracker and processes it; false, changing
    // nothing, when there is none.
    virtual bool run() = 0;
    // Closes the session, then the context.
    virtual void close();

    // Context and session.
    void openQuorvelContext();
    void open() { openQuorvelContext(); }
    void closeQuorvelContext();
    void openQuorvelSession();
    void closeQuorvelSession();
    void configureSessionPerFrame();
    bool isOpen() const { return context_ != nullptr; }
    bool hasSession() const { return session_ != nullptr; }

    // Results of the last processed frame. The arrays are the caller's and must have the model's
    // lengths.
    int getNumFaces();
    int getFaceId(int faceIndex);
    void getBlendShapeWeights(int faceIndex, std::span<float> weights);
    RigidPose getHeadPose(int faceIndex);
    RigidPose getRawHeadPose(int faceIndex);
    RigidPose getEyePose(int faceIndex, int whichEye);
    engine::Vector3 getLookAtPoint(int faceIndex);
    void getFaceMeshVertices(int faceIndex, std::span<engine::Vector3> vertices);
    void getNeutralFaceMeshVertices(int faceIndex, std::span<engine::Vector3> vertices);
    void getFaceLandmarks3D(int faceIndex, bool shiftToMatchWithLandmarks2D,
                            std::span<engine::Vector3> landmarks);
    void getFaceLandmarks2D(int faceIndex, std::span<engine::Vector2> landmarks);
    int getFaceMeshNumVertices();
    std::vector<int> getFaceMeshTriangles();
    void refineCalibration(int faceIndex);
    void dropFace(int faceIndex);

    // Needs neither context nor session. A failing count is handed back, without a log line.
    Status enumerateAcceleratorDevices(AcceleratorType type, std::vector<AcceleratorDevice>& devices);

    static void checkStatus(const std::string& message, int status);
    static RigidPose getRigidPose(std::span<const float, 16> matrix);
    static engine::Matrix4x4 matrixFromColMajorFloatArray(std::span<const float, 16> values);

    // Settings: stored here, they reach the tracker at the next session or frame.
    float scaleUnit = 1000;
    int maxNumFaces = 0;
    float detectionFps = 0;
    engine::Rect regionOfInterest;
    bool regionOfInterestKeepCurrentFaces = false;
    int preferredWidth = 1920;
    int preferredHeight = 1080;
    float preferredMinFps = 0;
    float preferredMaxFps = 0;
    int additionalRotation = 0;
    int minFaceSize = 0;
    float defaultHorizontalFieldOfView = 70.428f;
    AcceleratorType acceleratorType = AcceleratorType::Cpu;
    std::vector<int> acceleratorDeviceIndices;
    bool mirrorHorizontally = false;

    // The colour matrices of the camera-image shader: (r, g, b, a) = M · (y, u, v, 1).
    const engine::Matrix4x4 colorConversionZero;
    const engine::Matrix4x4 colorConversionBt601Limited;
    const engine::Matrix4x4 colorConversionBt601Full;
    const engine::Matrix4x4 colorConversionBt709;

    // The current stream and frame, as the back end describes them.
    ImageFormat imageFormat() const { return imageFormat_; }
    VideoFormat videoFormat() const { return videoFormat_; }
    const std::shared_ptr<engine::Material>& material() const { return material_; }
    bool isFrontFacing() const { return isFrontFacing_; }
    int rotation() const { return rotation_; }
    bool textureFlippedHorizontally() const { return textureFlippedHorizontally_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float horizontalFieldOfView() const { return horizontalFieldOfView_; }
    std::uint64_t timeStampInMicroseconds() const { return timeStampInMicroseconds_; }

    // The model.
    const std::vector<std::string>& blendShapeNames() const { return blendShapeNames_; }
    const std::map<std::string, int, std::less<>>& blendShapeIndex() const { return blendShapeIndex_; }
    int numBlendShapes() const { return numBlendShapes_; }
    int numFaceMeshVertices() const { return numFaceMeshVertices_; }
    int numFaceLandmarks() const { return numFaceLandmarks_; }

    // The camera picture's planes, kept by the back end.
    const std::shared_ptr<engine::Texture2D>& yTexture() const { return yTexture_; }
    const std::shared_ptr<engine::Texture2D>& uTexture() const { return uTexture_; }
    const std::shared_ptr<engine::Texture2D>& vTexture() const { return vTexture_; }
    const std::shared_ptr<engine::Texture2D>& rgbTexture() const { return rgbTexture_; }

protected:
    QuorvelDriver();
    // Tells the tracker the frame's turn and mirroring and the per-frame settings, feeds the frame
    // and processes it. The statuses are not tested: a refused frame is not reported.
    void feedFrame(const void* data, int length);
    // Runs close() for a back end's destructor; a failing close is logged and goes no further.
    void closeQuietly() noexcept;

    bool cameraPermissionGranted_ = false;
    ImageFormat imageFormat_ = ImageFormat::Yuv420;
    VideoFormat videoFormat_ = VideoFormat::Unknown;
    std::shared_ptr<engine::Material> material_;
    bool isFrontFacing_ = false;
    int rotation_ = 0;
    bool textureFlippedHorizontally_ = false;
    int width_ = 0;
    int height_ = 0;
    float horizontalFieldOfView_ = 0;
    std::uint64_t timeStampInMicroseconds_ = 0;
    std::shared_ptr<engine::Texture2D> yTexture_;
    std::shared_ptr<engine::Texture2D> uTexture_;
    std::shared_ptr<engine::Texture2D> vTexture_;
    std::shared_ptr<engine::Texture2D> rgbTexture_;

private:
    void* context_ = nullptr;
    void* session_ = nullptr;
    std::vector<std::string> blendShapeNames_;
    std::map<std::string, int, std::less<>> blendShapeIndex_;
    int numBlendShapes_ = 0;
    int numFaceMeshVertices_ = 0;
    int numFaceLandmarks_ = 0;
};

// Degrees, kept in 0 … 359.
int wrapDegrees(int degrees);

} // namespace pelmora::facetrack
