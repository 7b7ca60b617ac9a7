/*
 * Follows faces from frame to frame with the landmark network and calls on the detector when there
 * is room for another face. process stores the frame and its mapping in State, follows the known
 * tracks, drops lost or doubled ones, looks for new faces when due, and finally copies the tracks
 * into the list that faces returns. Each track carries the crop for its next look, made from its
 * latest landmarks, so a followed face needs no new detection. Crops, boxes and landmarks are in
 * upright picture pixels, and the mapping to the fed frame is joined on when sampling. The State
 * methods therefore rely on process having set the frame first.
 */
#include "modules/quorvel/network/face_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "modules/quorvel/network/face_detector.h"
#include "modules/quorvel/network/frame_sampler.h"
#include "modules/quorvel/network/network.h"

namespace pelmora::quorvel {

namespace {

constexpr int kMeshCount = 468;
constexpr int kIrisCount = 5;
// Crops are half as large again as the face's longer extent, leaving a margin of a quarter of that
// extent at either end.
constexpr float kCropScale = 1.5f;
constexpr float kMinimumPresence = 0.5f;
// Mesh points at the eyes' outer corners, on the picture's left and right; they give a face's turn.
constexpr int kLeftEyeCorner = 33;
constexpr int kRightEyeCorner = 263;
// A detection overlapping a followed face this much is that face.
constexpr float kSameFaceOverlap = 0.25f;
// Two followed faces overlapping this much have become one.
constexpr float kMergedFacesOverlap = 0.5f;
// When the whole picture shows no new face, squares of these sides (relative to the picture's
// shorter side) are looked at too, overlapping by half, a few of them each time.
constexpr std::array<float, 2> kTileSides{1.0f, 0.5f};
// Bounds the cost of one closer look and also sizes the detection buffers in State.
constexpr std::size_t kTilesPerLook = 8;
constexpr std::uint64_t kCloserLookPeriod = 250'000; // µs

// The values are the network's output indices. follow steps through neighbours with Lips + part
// and LeftIris + eye, so the entries must stay in this order.
enum Output : std::size_t { Mesh, Lips, LeftEye, RightEye, LeftIris, RightIris, Presence, OutputCount };
constexpr std::array<std::size_t, OutputCount> kOutputSizes{kMeshCount * 3, 80 * 2,         71 * 2, 71 * 2,
                                                            kIrisCount * 2, kIrisCount * 2, 1};

float sigmoid(float x) {
    return 1 / (1 + std::exp(-std::clamp(x, -80.0f, 80.0f)));
}

// A square of the picture, turned by `angle` (radians, clockwise on screen as y points down).
struct Crop {
    float centreX = 0, centreY = 0, side = 0, angle = 0;

    // From the network's input pixels, 0 ... size, to the picture.
    Affine toPicture(float size) const {
        // Scales and turns about the input's middle, then puts that middle on the crop's centre.
        // With side 384, size 192 and no turn, k is 2 and input pixel 0 lands at centreX - 192.
        const float k = side / size, c = std::cos(angle) * k, s = std::sin(angle) * k;
        const float half = size / 2;
        return {c, -s, centreX - c * half + s * half, s, c, centreY - s * half - c * half};
    }
};

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float centreX() const { return (left + right) / 2; }
    float centreY() const { return (top + bottom) / 2; }
    // The right and bottom edges lie outside, so an empty box contains nothing.
    bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Fills just the fields that overlap reads; score and eye points stay zero.
Detection asDetection(const Box& box) {
    Detection d;
    d.centreX = box.centreX(), d.centreY = box.centreY();
    d.width = box.right - box.left, d.height = box.bottom - box.top;
    return d;
}

struct Track {
    FoundFace face;
    Crop next; // where to look in the next frame
    Box box;   // of the landmarks, in the picture
};

} // namespace

struct FaceFinder::State {
    explicit State(const ModelPackage& model)
        : landmarks(model.landmarkNetwork, "landmark network"), detector(model.faceDetector) {
        // Everything follow indexes is checked once here, so that it can read the outputs without
        // testing sizes for each frame.
        const auto shape = landmarks.inputShape();
        if (shape.size() != 4 || shape[0] != 1 || shape[1] != shape[2] || shape[3] != 3 ||
            landmarks.outputCount() != OutputCount) {
            throw ModelError("landmark network: not the inputs and outputs of the refined face mesh");
        }
        for (std::size_t i = 0; i < OutputCount; ++i) {
            if (landmarks.output(i).size() != kOutputSizes[i]) {
                throw ModelError("landmark network: output " + std::to_string(i) + " has an unexpected size");
            }
        }
        // The lists must come as lips, left eye, right eye, in step with the Output entries. Sizes
        // are halved because each refined point is an x, y pair.
        const auto subsets = landmarks.landmarkSubsets();
        if (subsets.size() != 3 || subsets[0].size() != kOutputSizes[Lips] / 2 ||
            subsets[1].size() != kOutputSizes[LeftEye] / 2 ||
            subsets[2].size() != kOutputSizes[RightEye] / 2) {
            throw ModelError(
                "landmark network: the refined points do not match the mesh points they replace");
        }
        for (const auto& subset : subsets) {
            refined.push_back(subset);
            for (auto index : subset) {
                // A larger index would write into the iris slots, 468 to 477, or past the end of
                // the landmarks.
                if (index >= kMeshCount) {
                    throw ModelError("landmark network: a refined point is not a mesh point");
                }
            }
        }
        inputSize = static_cast<float>(shape[1]);
        reserveFaces(4);
        // Room for one whole-region look or kTilesPerLook closer ones: 896 * 9 = 8064 entries.
        // detect stops at the capacity, and mergeDetections swaps the two buffers, so they are
        // reserved equally.
        detections.reserve(FaceDetector::kAnchorCount * (1 + kTilesPerLook));
        scratch.reserve(detections.capacity());
    }

    void reserveFaces(std::size_t count) {
        tracks.reserve(count);
        faces.reserve(count);
    }

    Network landmarks;
    FaceDetector detector;
    std::vector<std::vector<std::size_t>> refined;
    float inputSize = 0;

    // In order of rising id, since new faces are appended and erasing keeps the order. Merging and
    // trimming depend on this to remove the younger face.
    std::vector<Track> tracks;
    std::vector<FoundFace> faces;
    std::vector<Detection> detections, scratch;
    int nextId = 1;
    bool detectedOnce = false;
    std::uint64_t lastDetection = 0;
    std::uint64_t lastCloserLook = 0;
    // The tile at which the next closer look starts, counted across both tile sizes.
    std::size_t nextTile = 0;

    int uprightWidth = 0, uprightHeight = 0;
    int orientation = 0;
    bool mirrored = false;
    // Borrows the caller's bytes for the length of one process call; the next call replaces it
    // before anything is sampled.
    FrameView frame;
    Affine pictureToFrame;

    // Runs the landmark network on a crop; false when it sees no face there.
    bool follow(const Crop& crop, Track& track);
    void findNewFaces(const FrameSettings& settings, const Box& region, bool hasRegion, std::uint64_t time);
    int takeNewFaces(const FrameSettings& settings, const Box& region, bool hasRegion);
    void lookCloser(const Box& region);
};

namespace {

// From the upright (and mirrored) picture to the fed frame.
Affine pictureToFrameOf(int width, int height, int orientation, bool mirrored, int uprightWidth) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    Affine turn;
    switch (orientation) {
    case 90:
        // For a 640 x 480 frame the upright picture is 480 x 640. Its corner (0, 0) comes from (0,
        // 480), the frame's bottom left, which a clockwise quarter turn brings to the top left.
        turn = {0, 1, 0, -1, 0, h};
        break;
    case 180:
        turn = {-1, 0, w, 0, -1, h};
        break;
    case 270:
        turn = {0, -1, w, 1, 0, 0};
        break;
    default:
        break;
    }
    if (mirrored) {
        // The picture is mirrored after the turn, so the way back undoes the mirroring first and
        // the turn second.
        return turn.after(Affine{-1, 0, static_cast<float>(uprightWidth), 0, 1, 0});
    }
    return turn;
}

// Measures the face along its own axes, so that a tilted head does not inflate the crop. The mesh
// points are turned back by the eye line's angle, boxed, and the box's centre is turned forward
// again. An upright face spanning 100 to 200 across and 50 to 250 down gives centre (150, 150) and
// side 300.
Crop cropOf(const Track& track) {
    const auto& p = track.face.landmarks;
    const float angle = std::atan2(p[kRightEyeCorner][1] - p[kLeftEyeCorner][1],
                                   p[kRightEyeCorner][0] - p[kLeftEyeCorner][0]);
    const float c = std::cos(angle), s = std::sin(angle);
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (int i = 0; i < kMeshCount; ++i) {
        const float u = c * p[i][0] + s * p[i][1];
        const float v = -s * p[i][0] + c * p[i][1];
        minU = std::min(minU, u), maxU = std::max(maxU, u);
        minV = std::min(minV, v), maxV = std::max(maxV, v);
    }
    const float u = (minU + maxU) / 2, v = (minV + maxV) / 2;
    return {c * u - s * v, s * u + c * v, kCropScale * std::max(maxU - minU, maxV - minV), angle};
}

// A still face should see the same crop frame after frame, or the crop's own wobble adds to the
// landmarks'. So the crop moves only once the face has moved a little.
Crop steadied(const Crop& last, const Crop& next) {
    // For a side of 200 the crop holds while the centre moves less than 4 pixels and the side
    // changes by less than 6. As the old crop is kept as the reference, slow drift adds up until
    // it crosses a limit.
    constexpr float kShift = 0.02f, kGrowth = 0.03f, kTurn = 0.02f; // of the side; radians
    const bool still =
        std::hypot(next.centreX - last.centreX, next.centreY - last.centreY) < kShift * last.side &&
        std::abs(next.side - last.side) < kGrowth * last.side &&
        std::abs(std::remainder(next.angle - last.angle, 2 * std::numbers::pi_v<float>)) < kTurn;
    return still ? last : next;
}

} // namespace

// Writes landmarks, box, presence and next crop into the track. A false result can leave the
// landmarks overwritten, so callers discard the track.
bool FaceFinder::State::follow(const Crop& crop, Track& track) {
    const Affine toPicture = crop.toPicture(inputSize);
    const int size = static_cast<int>(inputSize);
    sampleFrame(frame, pictureToFrame.after(toPicture), size, size, 1, 0, landmarks.input().data());
    landmarks.run();
    const float presence = sigmoid(landmarks.output(Presence)[0]);
    // The negated comparison also turns away a presence that is NaN.
    if (!(presence >= kMinimumPresence)) {
        return false;
    }
    auto& out = track.face.landmarks;
    const float zScale = crop.side / inputSize;
    const auto mesh = landmarks.output(Mesh);
    for (int i = 0; i < kMeshCount; ++i) {
        out[i] = {mesh[3 * i], mesh[3 * i + 1], mesh[3 * i + 2]};
    }
    for (std::size_t part = 0; part < 3; ++part) {
        const auto points = landmarks.output(Lips + part);
        const auto& subset = refined[part];
        for (std::size_t k = 0; k < subset.size(); ++k) {
            // Refined points replace x and y alone; z stays as the mesh gave it.
            out[subset[k]][0] = points[2 * k];
            out[subset[k]][1] = points[2 * k + 1];
        }
    }
    for (std::size_t eye = 0; eye < 2; ++eye) {
        // An iris lies as deep as its eye's outline.
        const auto& outline = refined[1 + eye];
        // The mean is taken while all values are still in the network's units; the loop further
        // down scales the iris depth with the rest.
        float depth = 0;
        for (auto index : outline) {
            depth += out[index][2];
        }
        depth /= static_cast<float>(outline.size());
        const auto iris = landmarks.output(LeftIris + eye);
        for (int k = 0; k < kIrisCount; ++k) {
            // The left iris fills landmarks 468 to 472 and the right one 473 to 477.
            out[kMeshCount + eye * kIrisCount + k] = {iris[2 * k], iris[2 * k + 1], depth};
        }
    }
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (auto& point : out) {
        const auto [x, y] = toPicture.apply(point[0], point[1]);
        // Depth gets the crop's scale but not its turn, which happens within the picture plane.
        point = {x, y, point[2] * zScale};
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    // Infinite coordinates make the extent infinite. If no x is a number, the box keeps its
    // starting values and a negative width. Both count as a lost face.
    if (!std::isfinite(box.width()) || !std::isfinite(box.bottom - box.top) || !(box.width() > 0)) {
        return false;
    }
    track.box = box;
    track.face.presence = presence;
    // This must stay the last use of crop: process passes track.next itself as the crop, so
    // writing next earlier would change the crop being worked on.
    track.next = steadied(crop, cropOf(track));
    return true;
}

// Closer squares, for faces too small for the whole picture: a few each time, in turn.
void FaceFinder::State::lookCloser(const Box& region) {
    const float width = region.right - region.left, height = region.bottom - region.top;
    const float shorter = std::min(width, height);
    std::size_t tile = 0;
    std::size_t looked = 0;
    std::size_t total = 0;
    for (const float relative : kTileSides) {
        const float side = shorter * relative;
        // The region must have a positive width and height, as side / 2 is a divisor; process
        // checks that. For 1280 x 720 the sides are 720 and 360, giving 3 x 1 and 7 x 3 tiles, 24
        // in all, which three looks cover.
        const int across = static_cast<int>(std::ceil(std::max(0.0f, width - side) / (side / 2))) + 1;
        const int down = static_cast<int>(std::ceil(std::max(0.0f, height - side) / (side / 2))) + 1;
        total += static_cast<std::size_t>(across * down);
    }
    if (total == 0) {
        return;
    }
    // The region may have changed since the last look, and with it the number of tiles.
    nextTile %= total;
    const std::size_t first = nextTile;
    for (const float relative : kTileSides) {
        const float side = shorter * relative;
        const int across = static_cast<int>(std::ceil(std::max(0.0f, width - side) / (side / 2))) + 1;
        const int down = static_cast<int>(std::ceil(std::max(0.0f, height - side) / (side / 2))) + 1;
        // Spreads the tiles evenly so that the last one ends at the region's edge. In the same
        // example, 560 / 2 = 280 is less than half of 720, so neighbours overlap by more than
        // half.
        const float stepX = across > 1 ? (width - side) / static_cast<float>(across - 1) : 0;
        const float stepY = down > 1 ? (height - side) / static_cast<float>(down - 1) : 0;
        for (int row = 0; row < down; ++row) {
            for (int column = 0; column < across; ++column, ++tile) {
                // Picks eight tiles from first onwards, wrapping at the end: with 24 tiles and
                // first at 20 these are 20 to 23 and 0 to 3. Adding total before subtracting keeps
                // the unsigned value from wrapping below zero.
                const bool inTurn = (tile + total - first) % total < kTilesPerLook;
                if (!inTurn) {
                    continue;
                }
                detector.detect(frame, pictureToFrame, region.left + stepX * static_cast<float>(column),
                                region.top + stepY * static_cast<float>(row), side, detections);
                ++looked;
            }
        }
    }
    nextTile += looked;
}

void FaceFinder::State::findNewFaces(const FrameSettings& settings, const Box& region, bool hasRegion,
                                     std::uint64_t time) {
    // The whole region, fitted into the detector's square.
    const float width = region.right - region.left, height = region.bottom - region.top;
    const float longer = std::max(width, height);
    detections.clear();
    // The square is centred and overhangs the shorter dimension: a 1280 x 720 region is searched
    // from a top of -280. Hence takeNewFaces tests centres against the region.
    detector.detect(frame, pictureToFrame, region.left + (width - longer) / 2,
                    region.top + (height - longer) / 2, longer, detections);
    // Closer looks are dear: while faces are followed, they are taken four times a second at most.
    const bool closerLookDue =
        tracks.empty() || time < lastCloserLook || time - lastCloserLook >= kCloserLookPeriod;
    if (takeNewFaces(settings, region, hasRegion) == 0 &&
        static_cast<int>(tracks.size()) < settings.maxFaces && closerLookDue) {
        lastCloserLook = time;
        // The list still holds the merged results of the whole-region look, which have already
        // been judged.
        detections.clear();
        lookCloser(region);
        takeNewFaces(settings, region, hasRegion);
    }
}

int FaceFinder::State::takeNewFaces(const FrameSettings& settings, const Box& region, bool hasRegion) {
    mergeDetections(detections, scratch);
    int taken = 0;
    for (const auto& d : detections) {
        if (static_cast<int>(tracks.size()) >= settings.maxFaces) {
            break;
        }
        if (d.width < static_cast<float>(settings.minFaceSize) ||
            (hasRegion && !region.contains(d.centreX, d.centreY))) {
            continue;
        }
        // Tracks added earlier in this loop are tested as well, so two detections of one face that
        // escaped merging do not both start a track. The centre test catches a small detection
        // inside a large followed box, where the overlap is low.
        const bool known = std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) {
            return t.box.contains(d.centreX, d.centreY) || overlap(asDetection(t.box), d) > kSameFaceOverlap;
        });
        if (known) {
            continue;
        }
        Crop crop;
        crop.centreX = d.centreX, crop.centreY = d.centreY;
        crop.side = kCropScale * std::max(d.width, d.height);
        crop.angle = std::atan2(d.rightEye[1] - d.leftEye[1], d.rightEye[0] - d.leftEye[0]);
        // follow needs a track to write into, so an empty one is added first and removed again if
        // either look fails.
        tracks.emplace_back();
        // The detector's box is rougher than the landmarks' own: look once more from those.
        if (follow(crop, tracks.back()) && follow(cropOf(tracks.back()), tracks.back())) {
            // Ids are given after both looks succeed, so failed attempts use none up.
            tracks.back().face.id = nextId++;
            ++taken;
        } else {
            tracks.pop_back();
        }
    }
    return taken;
}

// A ModelError from State's checks passes straight through to the caller.
FaceFinder::FaceFinder(const ModelPackage& model) : state_(std::make_unique<State>(model)) {}

// Defined here because unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
FaceFinder::~FaceFinder() = default;

bool FaceFinder::process(std::span<const std::byte> frame, std::uint64_t timestampMicroseconds,
                         const FrameGeometry& geometry, const FrameSettings& settings) {
    auto& s = *state_;
    // Leaving before any state is touched keeps the previous faces and picture size as they were.
    if (geometry.width <= 0 || geometry.height <= 0 ||
        !isKnownPixelFormat(static_cast<int>(geometry.format)) ||
        frame.size() < frameByteCount(geometry.width, geometry.height, geometry.format)) {
        return false;
    }
    // The nearest quarter turn.
    const int orientation = ((settings.orientation % 360 + 360) % 360 + 45) / 90 * 90 % 360;
    const bool turned = orientation == 90 || orientation == 270;
    const int width = turned ? geometry.height : geometry.width;
    const int height = turned ? geometry.width : geometry.height;
    if (width != s.uprightWidth || height != s.uprightHeight || orientation != s.orientation ||
        settings.mirrored != s.mirrored) {
        // Old crops and boxes are in the previous picture's coordinates and mean nothing in the
        // new one. nextId runs on, so the faces come back with new ids.
        s.tracks.clear();
    }
    s.uprightWidth = width, s.uprightHeight = height;
    s.orientation = orientation, s.mirrored = settings.mirrored;
    s.frame = {reinterpret_cast<const std::uint8_t*>(frame.data()), geometry.width, geometry.height,
               geometry.format};
    s.pictureToFrame =
        pictureToFrameOf(geometry.width, geometry.height, orientation, settings.mirrored, width);
    // A negative limit counts as zero, which drops all tracks below and skips detection.
    const auto maxFaces = static_cast<std::size_t>(std::max(settings.maxFaces, 0));
    if (maxFaces > s.tracks.capacity()) {
        s.reserveFaces(maxFaces);
    }

    // The region, in the picture.
    Box region{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const bool hasRegion = settings.region.width > 0 && settings.region.height > 0;
    if (hasRegion) {
        const auto toPicture = s.pictureToFrame.inverse();
        const auto& r = settings.region;
        Box box{1e30f, 1e30f, -1e30f, -1e30f};
        // Turning or mirroring can make any corner the top left one, so all four are mapped and
        // boxed afresh.
        for (const auto& [x, y] :
             {std::pair{r.left, r.top}, std::pair{r.left + r.width, r.top},
              std::pair{r.left, r.top + r.height}, std::pair{r.left + r.width, r.top + r.height}}) {
            const auto p = toPicture.apply(static_cast<float>(x), static_cast<float>(y));
            box.left = std::min(box.left, p[0]), box.right = std::max(box.right, p[0]);
            box.top = std::min(box.top, p[1]), box.bottom = std::max(box.bottom, p[1]);
        }
        // A region wholly outside the picture ends up empty: it contains no face, and the
        // detection step below is skipped.
        region = {std::max(box.left, 0.0f), std::max(box.top, 0.0f), std::min(box.right, region.right),
                  std::min(box.bottom, region.bottom)};
    }

    // Follow the faces we have, each from where its landmarks put it.
    for (std::size_t i = 0; i < s.tracks.size();) {
        auto& track = s.tracks[i];
        // follow has to run first, because the size and region tests read the box it has just
        // written.
        const bool kept = s.follow(track.next, track) &&
                          track.box.width() >= static_cast<float>(settings.minFaceSize) &&
                          (!hasRegion || settings.keepFacesOutsideRegion ||
                           region.contains(track.box.centreX(), track.box.centreY()));
        if (kept) {
            ++i;
        } else {
            // The index stays put, as the next track has moved into this place.
            s.tracks.erase(s.tracks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Two crops that have slid onto one face: the younger goes.
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
        for (std::size_t j = i + 1; j < s.tracks.size();) {
            if (overlap(asDetection(s.tracks[i].box), asDetection(s.tracks[j].box)) > kMergedFacesOverlap) {
                s.tracks.erase(s.tracks.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    // The limit may have been lowered since the last frame; the newest faces go first.
    while (s.tracks.size() > maxFaces) {
        s.tracks.pop_back();
    }

    // A detectionFps of 5 makes detection due every 200,000 µs. That pace applies while faces are
    // followed; with no tracks left, detection runs on each frame.
    const bool due =
        !s.detectedOnce || settings.detectionFps <= 0 || timestampMicroseconds < s.lastDetection ||
        static_cast<double>(timestampMicroseconds - s.lastDetection) >= 1e6 / settings.detectionFps;
    if (s.tracks.size() < maxFaces && (s.tracks.empty() || due) && region.right > region.left &&
        region.bottom > region.top) {
        s.findNewFaces(settings, region, hasRegion, timestampMicroseconds);
        s.detectedOnce = true;
        s.lastDetection = timestampMicroseconds;
    }

    // Rebuilt from the tracks in the same order, so an index into faces also names the track,
    // which dropFace needs.
    s.faces.clear();
    for (const auto& track : s.tracks) {
        s.faces.push_back(track.face);
    }
    return true;
}

// The span views State's own list, so a later successful process or a dropFace changes what it
// shows.
std::span<const FoundFace> FaceFinder::faces() const {
    return state_->faces;
}

void FaceFinder::dropFace(int index) {
    auto& s = *state_;
    if (index < 0 || static_cast<std::size_t>(index) >= s.tracks.size()) {
        return;
    }
    // Both lists lose the same entry to stay paired, and later faces move down by one index. With
    // its track gone, the face no longer counts as known and can be detected anew.
    s.tracks.erase(s.tracks.begin() + index);
    s.faces.erase(s.faces.begin() + index);
}

int FaceFinder::uprightWidth() const {
    return state_->uprightWidth;
}

int FaceFinder::uprightHeight() const {
    return state_->uprightHeight;
}

} // namespace pelmora::quorvel
