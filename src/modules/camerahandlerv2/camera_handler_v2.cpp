/*
 * Serves a plain C interface over the cameras that media::findCameraSources returns, with at most
 * one capture for each camera. Callers name a camera, a stream and a frame rate range by index;
 * cameraAt, streamAt and rangeAt turn these into pointers and pass null along when an index is
 * bad. Opening builds a capture from the chosen stream, activating starts it, and a snapshot hands
 * out pointers into its newest frame. All state sits in one Library object, whose mutex is held
 * for the whole of each call that touches it.
 */
#include "modules/camerahandlerv2/camera_handler_v2.h"

#include "platform/base/log.h"
#include "platform/media/camera_capture.h"
#include "platform/media/camera_sources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace media = pelmora::media;

// The environment variable that names the camera to use: a device node or a video file. The app
// sets it from its --camera option before it loads this module.
constexpr const char* cameraVariable = "PELMORA_CAMERA";

// A program that turns its window may export this, returning the display rotation it reports in
// quarter turns (0 to 3). Without it the display is taken as unturned.
constexpr const char* displayRotationSymbol = "pelmora_display_rotation";
using DisplayRotation = int (*)();

// The format number is worked out once, when the list is built. It is what callers see, and
// opening the camera turns it back into a layout and a range.
struct Stream {
    media::CaptureMode mode;
    int format = CAMERA_HANDLER_V2_FORMAT_UNKNOWN;
};

// A camera counts as open while capture is not null, whether or not it has been started.
struct Camera {
    media::CameraSource source;
    std::vector<Stream> streams;
    std::unique_ptr<media::CameraCapture> capture;
};

// found records that a search was made, not that it had a result: an empty list with found set is
// not searched again by cameraAt.
struct Library {
    std::mutex mutex;
    bool found = false;
    std::vector<Camera> cameras;
    DisplayRotation displayRotation = nullptr;
};

// A local static, so the object is built at the first call and shared by every entry point.
Library& library() {
    static Library instance;
    return instance;
}

// The matrix is tested before the range, so full-range BT.709 in 4:2:0 still gives 13, while
// full-range BT.601 gives 12. Layouts other than the two planar ones are told as BGRA, where range
// and matrix play no part.
int formatOf(const media::CaptureMode& mode) {
    const bool full = mode.range == media::ColourRange::Full;
    const bool bt709 = mode.matrix == media::ColourMatrix::Bt709;
    if (mode.layout == media::PixelLayout::PlanarYvu422)
        return bt709 ? CAMERA_HANDLER_V2_FORMAT_YUV_422_BT709
                     : (full ? CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_FULL
                             : CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_LIMITED);
    if (mode.layout == media::PixelLayout::PlanarYvu420)
        return bt709 ? CAMERA_HANDLER_V2_FORMAT_YUV_420_BT709
                     : (full ? CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_FULL
                             : CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_LIMITED);
    return CAMERA_HANDLER_V2_FORMAT_BGRA;
}

// The way back from formatOf. It leans on the numbering in the header: 11 to 13 are 4:2:0, 21 to
// 23 are 4:2:2, and any other number falls through to BGRA.
media::PixelLayout layoutOf(int format) {
    if (format >= 11 && format <= 13)
        return media::PixelLayout::PlanarYvu420;
    if (format >= 21 && format <= 23)
        return media::PixelLayout::PlanarYvu422;
    return media::PixelLayout::Bgra;
}

// BT.709 frames are told as limited range, so they are captured that way whatever the source.
media::ColourRange rangeOf(int format) {
    return format == 12 || format == 22 ? media::ColourRange::Full : media::ColourRange::Limited;
}

// Asks the dynamic loader which file holds one of this module's own functions, so the result does
// not depend on the working directory. The path is empty when the loader cannot tell.
std::filesystem::path moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&camera_handler_v2_init), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

// Called with the library's mutex held. The list stays as it is while a camera is open, so that
// indices and names stay valid.
void findCameras(Library& self) {
    // One open camera freezes the whole list, since a rebuild would destroy its capture along with
    // the list entry.
    if (self.found && std::any_of(self.cameras.begin(), self.cameras.end(),
                                  [](const Camera& camera) { return camera.capture != nullptr; }))
        return;
    // Looked up at the first search and again after a close, not at each refresh. It stays null
    // when the program exports no such function, which frameRotation allows for.
    if (!self.found)
        self.displayRotation = reinterpret_cast<DisplayRotation>(dlsym(RTLD_DEFAULT, displayRotationSymbol));
    self.found = true;
    const char* setting = std::getenv(cameraVariable);
    // The sample clip is sought in a resources folder beside the module's own folder: for
    // /app/modules/camera.so that is /app/resources.
    media::CameraChoice choice{.setting = setting ? setting : "",
                               .sampleClip = media::sampleClipIn(moduleFolder().parent_path() / "resources")};
    self.cameras.clear();
    for (media::CameraSource& source : media::findCameraSources(choice)) {
        Camera camera{.source = std::move(source)};
        // The source has been moved into the camera by now, so its modes must be read from there.
        for (const media::CaptureMode& mode : camera.source.modes)
            camera.streams.push_back({.mode = mode, .format = formatOf(mode)});
        self.cameras.push_back(std::move(camera));
    }
}

// Searches on first use, so lookups work without an init call. The pointer leads into the vector
// and holds only until the list is rebuilt or cleared, so use it under the same lock.
Camera* cameraAt(Library& self, int index) {
    if (!self.found)
        findCameras(self);
    if (index < 0 || static_cast<std::size_t>(index) >= self.cameras.size())
        return nullptr;
    return &self.cameras[static_cast<std::size_t>(index)];
}

// Accepts a null camera so that the lookups can be nested without a check between them.
const Stream* streamAt(Camera* camera, int index) {
    if (!camera || index < 0 || static_cast<std::size_t>(index) >= camera->streams.size())
        return nullptr;
    return &camera->streams[static_cast<std::size_t>(index)];
}

// Null here means that the camera, the stream or the range was bad; the caller cannot tell which.
const media::FrameRateRange* rangeAt(const Stream* stream, int index) {
    if (!stream || index < 0 || static_cast<std::size_t>(index) >= stream->mode.frameRates.size())
        return nullptr;
    return &stream->mode.frameRates[static_cast<std::size_t>(index)];
}

// Starts at the fastest rate and applies the preferences, the minimum last, so it wins when the
// two conflict. In a range of 5 to 30, a preferred maximum of 15 gives 15, and a preferred minimum
// of 60 gives 60, which the final clamp brings back to 30.
float chooseRate(const media::FrameRateRange& range, float preferredMin, float preferredMax) {
    float rate = range.maximum;
    if (preferredMax > 0)
        rate = std::min(rate, preferredMax);
    if (preferredMin > 0)
        rate = std::max(rate, preferredMin);
    return std::clamp(rate, range.minimum, range.maximum);
}

// A desktop webcam stands still while the window turns, so its frames need no turn at all. The
// reader adds the display's turn to a front camera's rotation (and takes it from a back camera's),
// so the rotation reported here cancels that: 0 for an unturned display, 270 for a quarter turn.
int frameRotation(const Library& self, bool frontFacing) {
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3.
    const int quarterTurns = self.displayRotation ? ((self.displayRotation() % 4) + 4) % 4 : 0;
    const int displayDegrees = 90 * quarterTurns;
    // The outer remainder turns the 360 of an unturned display into 0.
    return frontFacing ? (360 - displayDegrees) % 360 : displayDegrees;
}

} // namespace

extern "C" {

void camera_handler_v2_init(void) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    findCameras(self);
}

// A refresh may change which camera an index means, so properties read before this call should be
// read again.
int camera_handler_v2_enumerate_camera(void) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    findCameras(self);
    return static_cast<int>(self.cameras.size());
}

CameraProps* camera_handler_v2_get_camera_props(int camera, CameraProps* props) {
    if (!props)
        return nullptr;
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    *props = {};
    Camera* found = cameraAt(self, camera);
    if (!found)
        return nullptr;
    props->name = found->source.name.c_str();
    // Every camera is told as front facing, and the snapshot passes true to frameRotation to
    // match. Change the two together, or the reader's turn will no longer cancel.
    props->frontFacing = 1;
    props->numStreamProps = static_cast<int32_t>(found->streams.size());
    return props;
}

StreamProps* camera_handler_v2_get_stream_props(int camera, int stream, StreamProps* props) {
    if (!props)
        return nullptr;
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    *props = {};
    const Stream* found = streamAt(cameraAt(self, camera), stream);
    if (!found)
        return nullptr;
    props->width = found->mode.width;
    props->height = found->mode.height;
    props->videoFormat = found->format;
    props->numFrameRateRange = static_cast<int32_t>(found->mode.frameRates.size());
    return props;
}

FrameRateRange* camera_handler_v2_get_frame_rate_range(int camera, int stream, int range,
                                                       FrameRateRange* props) {
    if (!props)
        return nullptr;
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    *props = {};
    const media::FrameRateRange* found = rangeAt(streamAt(cameraAt(self, camera), stream), range);
    if (!found)
        return nullptr;
    props->minFPS = found->minimum;
    props->maxFPS = found->maximum;
    return props;
}

int camera_handler_v2_open_camera(int camera, int stream, int range, float preferredMinFPS,
                                  float preferredMaxFPS) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    Camera* found = cameraAt(self, camera);
    if (!found)
        return 0;
    // Released before the new capture is made, so that the two never hold the device at once. It
    // also means that a failed open leaves the camera closed.
    found->capture.reset();
    const Stream* chosen = streamAt(found, stream);
    const media::FrameRateRange* rates = rangeAt(chosen, range);
    // Null rates cover a bad stream as well as a bad range, so chosen can be used without a check
    // below.
    if (!rates) {
        pelmora::log::warning("camera: " + found->source.name + " has no such stream or frame rate");
        return 0;
    }
    media::CaptureSettings settings =
        media::settingsFor(found->source, chosen->mode, chooseRate(*rates, preferredMinFPS, preferredMaxFPS),
                           layoutOf(chosen->format));
    // Replaces whatever range settingsFor chose, so that the pixels agree with the format number
    // the caller was given.
    settings.range = rangeOf(chosen->format);
    try {
        // The pointer is assigned only once the constructor has succeeded, so after a CaptureError
        // the camera still counts as closed.
        found->capture = std::make_unique<media::CameraCapture>(std::move(settings));
    } catch (const media::CaptureError& failure) {
        pelmora::log::warning(std::string("camera: ") + failure.what());
        return 0;
    }
    return 1;
}

int camera_handler_v2_close_camera(int camera) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    Camera* found = cameraAt(self, camera);
    if (!found || !found->capture)
        return 0;
    found->capture.reset();
    return 1;
}

// Stopping keeps the capture, so the camera still counts as open and the list stays frozen until
// it is closed.
void camera_handler_v2_set_active(int camera, int active) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    Camera* found = cameraAt(self, camera);
    if (!found || !found->capture)
        return;
    if (active)
        found->capture->start();
    else
        found->capture->stop();
}

int camera_handler_v2_take_snapshot(int camera, FrameProps* frame) {
    if (!frame)
        return 0;
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    Camera* found = cameraAt(self, camera);
    if (!found || !found->capture)
        return 0;
    // Until a new frame is in hand the caller's record is left untouched, so a return of 0 does
    // not wipe the previous frame's pointers.
    const media::CapturedFrame* newest = found->capture->takeNewest();
    if (!newest)
        return 0;
    *frame = {};
    frame->timeStampInMicroseconds = newest->timestampMicroseconds;
    // Asked anew for each frame, so a window that turns while the camera runs is followed from the
    // next snapshot on.
    frame->rotation = frameRotation(self, true);
    const std::uint8_t* pixels = newest->pixels().data();
    if (newest->layout == media::PixelLayout::Bgra) {
        frame->bgra = pixels;
    } else {
        frame->yuv = pixels;
        frame->y = newest->y().data();
        frame->v = newest->v().data();
        frame->u = newest->u().data();
    }
    return 1;
}

void camera_handler_v2_open_settings_dialog(int, void*) {}

// Clearing the list destroys the captures, and the pixels and names handed out go with them. With
// found reset, the next lookup searches again.
void camera_handler_v2_close(void) {
    Library& self = library();
    std::scoped_lock lock(self.mutex);
    self.cameras.clear();
    self.found = false;
}

} // extern "C"
