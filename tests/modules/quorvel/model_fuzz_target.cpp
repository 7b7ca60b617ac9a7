// Throws damaged model files at the tracker, the way the module opens one: the file is cut into
// its parts, the canonical face read, both networks built, and one small frame looked at. Bad
// bytes must give a ModelError or a CanonicalFaceError, which the module turns into its status.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "modules/quorvel/canonical_face.h"
#include "modules/quorvel/network/face_finder.h"
#include "modules/quorvel/network/model_file.h"
#include "modules/quorvel/tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelmora::quorvel;
    try {
        const auto model = LoadedModel::load({reinterpret_cast<const std::byte*>(data), size});
        FaceFinder finder(model->package);
        const FrameGeometry geometry{.width = 16, .height = 12, .format = PixelFormat::Rgb};
        const std::vector<std::byte> frame(frameByteCount(geometry.width, geometry.height, geometry.format),
                                           std::byte{128});
        finder.process(frame, 0, geometry, {});
    } catch (const ModelError&) {
    } catch (const CanonicalFaceError&) {
    }
    return 0;
}

// The packed model when it has been fetched, and a file of the right layout whose parts are no
// networks.
std::vector<pelmora::fuzzing::Input> pelmora::fuzzing::seeds() {
    const std::vector<std::byte> part{std::byte{1}, std::byte{2}, std::byte{3}};
    std::vector<Input> seeds{inputOf(pelmora::quorvel::writeModelFile(
        {.landmarkNetwork = part, .canonicalFace = part, .faceDetector = part}))};
    if (std::ifstream file{PELMORA_TRACKER_MODEL, std::ios::binary})
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return seeds;
}
