// A tracker module played by the test: the driver binds its entry points by name as it would the
// real module's, and the test decides every status and result and reads back every call.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "facetrack/native_module.h"
#include "platform/base/app_paths.h"
#include "support/temporary_folder.h"

namespace pelmora::facetrack::testing {

struct ScriptedFace {
    int id = 0;
    std::vector<float> weights;       // one per blend shape
    std::array<float, 16> headPose{}; // filtered
    std::array<float, 16> rawHeadPose{};
    std::array<std::array<float, 16>, 2> eyePoses{};
    std::array<float, 4> lookAt{0, 0, 1, 1};
};

// A rigid pose as the tracker returns it: column-major, rotation about +y by `yaw` degrees.
std::array<float, 16> poseMatrix(float x, float y, float z, float yawDegrees = 0);

struct ScriptedTracker {
    std::vector<std::string> blendShapeNames;
    int meshVertices = 4;
    int landmarks = 3;
    std::vector<ScriptedFace> faces;
    // A status to give instead of success, by entry point name ("quorvel_get_face_id").
    std::map<std::string, int> statuses;
    // Only this face's weights fail with the scripted status of quorvel_get_blend_shape_weights.
    int failingWeightsFace = -1;
    std::map<int, int> acceleratorCounts; // by type; none: 0 devices
    std::map<std::string, int> calls;     // by entry point name
    std::vector<std::string> callOrder;
    std::vector<int> lastRegionOfInterest; // left, top, width, height, retain
    int lastOrientation = -1;
    int lastMirror = -1;
    int openSessions = 0;
    std::vector<int> lastOpenSession; // width, height, format
    float lastOpenSessionFieldOfView = 0;
    int lastAcceleratorType = 0;
    int fedFrames = 0;
    int lastFedLength = 0;
    std::vector<int> droppedFaces;

    int count(const std::string& name) const {
        const auto found = calls.find(name);
        return found == calls.end() ? 0 : found->second;
    }
};

ScriptedTracker& script();

// The 49 names of the usual model, with a repeat or a prefix where a test wants one.
std::vector<std::string> standardBlendShapeNames();

// While it lives: a fresh script, the scripted module in place of the tracker module, and a
// resources folder that holds a model file.
class ScopedScriptedTracker {
public:
    ScopedScriptedTracker();
    ~ScopedScriptedTracker();
    ScriptedTracker& operator*() { return script(); }
    ScriptedTracker* operator->() { return &script(); }
    const std::filesystem::path& resources() const { return folder_.path(); }

private:
    pelmora::testing::TemporaryFolder folder_;
    app_paths::Folders previous_;
    ScopedModuleReplacement replacement_;
};

} // namespace pelmora::facetrack::testing
