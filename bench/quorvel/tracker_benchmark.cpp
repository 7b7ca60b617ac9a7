// The face finder's cost on one thread: the bare landmark network on one input, and whole tracked
// 1280 x 720 frames with one, two and four followed faces, with the allocations each frame makes.
//
// Frames are the face of Debian's sample clip (forensics-samples-files), decoded by ffmpeg.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "modules/quorvel/network/face_finder.h"
#include "modules/quorvel/network/network.h"

namespace {

// Constant-initialised, so the replacements below can already count allocations made before
// main(). The benchmarks use it as a difference between two readings, since the total also holds
// everything the libraries allocated earlier.
std::atomic<long> allocations{0};

} // namespace

// Every allocation, operator new's and XNNPACK's alike, goes through the C functions. Sanitizers
// have their own, so there nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
constexpr bool kCounting = true;
// Counting means standing in for the C library's allocator, under its names, and calling its own
// entry points.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
extern "C" {
// The C library's own allocator under its internal names. Each replacement forwards here, so
// free(), which is not replaced, still receives blocks that its own allocator made.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    // Relaxed order is enough, because the number guards no other memory. Nothing in these
    // functions may itself call malloc, or it would recurse.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // A call counts as one allocation whether the block grows, shrinks or stays in place.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    // This function reports failure by its return value and not by errno, so a null block has to
    // become a nonzero result.
    return *out ? 0 : 12;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
}
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
#else
constexpr bool kCounting = false;
#endif

namespace pelmora::quorvel {
namespace {

// The buffer iterators read raw bytes and skip no white space. A file that cannot be opened gives
// an empty vector, which face() turns away by its size check.
std::vector<std::byte> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

const std::vector<std::byte>* model() {
    // Read once, on the first call, and kept until the process ends, so repeated runs of a
    // benchmark get the same bytes at the same address. A missing file is remembered as well: the
    // answer stays null even if the file appears later.
    static const auto bytes = std::filesystem::exists(PELMORA_TRACKER_MODEL)
                                  ? std::optional(readFile(PELMORA_TRACKER_MODEL))
                                  : std::nullopt;
    return bytes ? &*bytes : nullptr;
}

// The clip's face at 480 x 360, RGB.
const std::vector<std::uint8_t>* face() {
    // The package listing and the decoding run once per process. Whatever goes wrong on the way
    // gives an empty optional, which callers see as null and report as a skipped benchmark.
    static const auto picture = []() -> std::optional<std::vector<std::uint8_t>> {
        FILE* list = popen("dpkg -L forensics-samples-files 2>/dev/null | grep movie2/movie-hello.mp4$", "r");
        if (!list) {
            return std::nullopt;
        }
        // Zero-filled, so it is an empty string if fgets reads nothing. One line is read, so the
        // first match of the listing is the clip used.
        char line[512] = {};
        const bool listed = std::fgets(line, sizeof line, list) != nullptr;
        pclose(list);
        std::string clip = line;
        if (!listed || clip.empty()) {
            return std::nullopt;
        }
        // fgets keeps the newline, which would otherwise end up inside the quoted file name of the
        // command.
        clip.pop_back();
        // The process number keeps two benchmark processes running side by side from writing to
        // the same file.
        const auto raw =
            std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(getpid()));
        const std::string command =
            "ffmpeg -nostdin -v error -y -i '" + clip +
            "' -vf crop=240:180:120:88,scale=480:360 -frames:v 1 -f rawvideo -pix_fmt "
            "rgb24 '" +
            raw.string() + "'";
        // The exit status is kept for later, so that the temporary file is removed whether or not
        // ffmpeg succeeded. Removing a file that was never written is no error.
        const bool decoded = std::system(command.c_str()) == 0;
        auto bytes = readFile(raw);
        std::filesystem::remove(raw);
        // The filter cuts 240 x 180 pixels and doubles both sides, so one RGB picture is 480 * 360
        // * 3 = 518,400 bytes. Any other length means a cut-off or missing picture.
        if (!decoded || bytes.size() != 480 * 360 * 3) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> out(bytes.size());
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }();
    return picture ? &*picture : nullptr;
}

constexpr int kWidth = 1280, kHeight = 720;

// A 1280 x 720 BGRA frame with the face in `faces` of its four quarters.
std::vector<std::byte> frameWithFaces(const std::vector<std::uint8_t>& picture, int faces) {
    // Starts as zero in all four channels; the alpha of 255 is written just where a face is drawn.
    // `faces` must not exceed 4, as a fifth would start at row 720, past the end of the buffer.
    std::vector<std::byte> frame(static_cast<std::size_t>(kWidth) * kHeight * 4, std::byte{0});
    for (int quarter = 0; quarter < faces; ++quarter) {
        // A face is 480 wide in a quarter of 640, so 80 pixels stay free on either side. Quarter 3
        // gives left = 640 + 80 = 720 and top = 360.
        const int left = (quarter % 2) * 640 + 80, top = (quarter / 2) * 360;
        for (int y = 0; y < 360; ++y) {
            for (int x = 0; x < 480; ++x) {
                const auto* p = &picture[(static_cast<std::size_t>(y) * 480 + x) * 3];
                auto* q = &frame[(static_cast<std::size_t>(top + y) * kWidth + left + x) * 4];
                // The source is RGB and the frame BGRA, so the first and third channels change
                // places.
                q[0] = std::byte{p[2]}, q[1] = std::byte{p[1]}, q[2] = std::byte{p[0]}, q[3] = std::byte{255};
            }
        }
    }
    return frame;
}

// Mean wall time of one run, taken over the whole batch so that reading the clock weighs little.
// `runs` must be above zero.
double secondsPerRun(Network& network, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        network.run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void LandmarkNetwork(benchmark::State& state) {
    if (!model()) {
        state.SkipWithError("No tracker model; ./run-tests fetches it");
        return;
    }
    // Taken after model() has loaded the file, so reading the model is not part of the count.
    const long building = allocations.load();
    Network network(ModelPackage::parse(*model()).landmarkNetwork, "landmark network");
    std::fill(network.input().begin(), network.input().end(), 0.5f);
    // One run before the timed loop, so that work done just on the first run stays out of the
    // timing.
    network.run();
    for (auto _ : state) {
        network.run();
    }
    // Counted outside the timed loop, which allocates now and then for its own book-keeping.
    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        network.run();
    }
    const long made = allocations.load() - before;
    if (kCounting) {
        // Building allocates, which shows that the count works.
        state.counters["allocations_to_build"] = static_cast<double>(before - building);
        // The mean over 100 runs: 250 allocations would be reported as 2.5, so a fraction means
        // that some runs allocate and others do not.
        state.counters["allocations_per_frame"] = static_cast<double>(made) / 100;
    }
}
BENCHMARK(LandmarkNetwork)->Unit(benchmark::kMillisecond);

void TrackedFrame(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    if (!model() || !face()) {
        state.SkipWithError("No tracker model or no sample clip");
        return;
    }
    const auto package = ModelPackage::parse(*model());
    FaceFinder finder(package);
    const auto frame = frameWithFaces(*face(), faces);
    const FrameGeometry geometry{kWidth, kHeight, PixelFormat::Bgra};
    const FrameSettings settings{.maxFaces = faces};
    // Grows by 33,333 before each call, so the finder gets steadily rising times through all the
    // loops below.
    std::uint64_t time = 0;
    // Small faces beside followed ones are looked for a few times a second.
    for (int i = 0; i < 60 && static_cast<int>(finder.faces().size()) < faces; ++i) {
        finder.process(frame, time += 33'333, geometry, settings);
    }
    // Checked before timing, because a frame with fewer followed faces would be cheaper and the
    // result would stand for the wrong number.
    if (static_cast<int>(finder.faces().size()) != faces) {
        state.SkipWithError("The faces were not all found");
        return;
    }
    bool followed = true;
    for (auto _ : state) {
        finder.process(frame, time += 33'333, geometry, settings);
        // Stays false once a single frame has a different number of faces, even if the face is
        // found again later.
        followed = followed && static_cast<int>(finder.faces().size()) == faces;
    }
    if (!followed) {
        state.SkipWithError("A face was lost while following");
    }
    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        finder.process(frame, time += 33'333, geometry, settings);
    }
    const long made = allocations.load() - before;
    if (kCounting) {
        state.counters["allocations_per_frame"] = static_cast<double>(made) / 100;
    }

    // The bare network in the same run, for the ratio.
    Network network(package.landmarkNetwork, "landmark network");
    std::fill(network.input().begin(), network.input().end(), 0.5f);
    // The result is dropped: these 20 runs warm the network up for the 200 measured next.
    secondsPerRun(network, 20);
    const double bare = secondsPerRun(network, 200);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        finder.process(frame, time += 33'333, geometry, settings);
    }
    const double tracked =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200;
    state.counters["bare_network_ms"] = bare * 1e3;
    // With 2 faces, 4 ms a frame and a bare run of 1.6 ms this gives 4 / 2 / 1.6 = 1.25: following
    // one face costs a quarter more than its network alone.
    state.counters["per_face_over_bare_network"] = tracked / faces / bare;
}
BENCHMARK(TrackedFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pelmora::quorvel
