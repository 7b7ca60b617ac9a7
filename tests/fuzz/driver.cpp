// The seeded driver: runs a fuzz target over its seeds, then over inputs mutated from them by a
// random source with a fixed seed, for a given time. Without libFuzzer, so it builds with any
// compiler and its runs repeat.
//
//     NAME_fuzz [--seconds S] [--seed N]   seeds, then S seconds (default 3) of mutations
//     NAME_fuzz --write-seeds FOLDER       the seeds as files, to start a long run from
//     NAME_fuzz FILE...                    replays inputs, such as one that a long run saved
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "fuzz/fuzz_target.h"

namespace pelmora::fuzzing {
namespace {

// Values that readers tend to treat specially: sizes, signs and the ends of their ranges.
const std::uint32_t interesting[] = {0,      1,      2,          3,          4,          7,         8,
                                     16,     63,     64,         127,        128,        255,       256,
                                     0x7fff, 0xffff, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::size_t below(std::size_t limit) { return limit == 0 ? 0 : random_() % limit; }

    Input mutate(const std::vector<Input>& seeds) {
        Input input = seeds[below(seeds.size())];
        for (std::size_t count = 1 + below(below(2) ? 4 : 16); count > 0; --count)
            change(input, seeds);
        return input;
    }

private:
    void change(Input& input, const std::vector<Input>& seeds) {
        const std::size_t at = below(input.size());
        switch (below(8)) {
        case 0:
            if (!input.empty())
                input[at] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:
            if (!input.empty())
                input[at] = static_cast<std::uint8_t>(random_());
            break;
        case 2: {
            // A little-endian word of one of the interesting values, over what was there.
            const std::uint32_t value = interesting[below(std::size(interesting))];
            const std::size_t width = std::size_t{1} << below(3);
            for (std::size_t byte = 0; byte < width && at + byte < input.size(); ++byte)
                input[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
            break;
        }
        case 3:
            input.resize(below(input.size() + 1));
            break;
        case 4: {
            const std::size_t length = std::min(input.size() - at, 1 + below(64));
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                        input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 5:
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), 1 + below(8),
                         static_cast<std::uint8_t>(random_()));
            break;
        case 6: {
            // A stretch of the input again, right after itself.
            const std::size_t length = std::min(input.size() - at, 1 + below(256));
            const Input copy(input.begin() + static_cast<std::ptrdiff_t>(at),
                             input.begin() + static_cast<std::ptrdiff_t>(at + length));
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at + length), copy.begin(), copy.end());
            break;
        }
        default: {
            // A piece of another seed, spliced in.
            const Input& other = seeds[below(seeds.size())];
            const std::size_t from = below(other.size());
            const std::size_t length = std::min(other.size() - from, 1 + below(512));
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         other.begin() + static_cast<std::ptrdiff_t>(from),
                         other.begin() + static_cast<std::ptrdiff_t>(from + length));
            break;
        }
        }
    }

    std::mt19937_64 random_;
};

void run(const Input& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

int writeSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    int index = 0;
    for (const Input& seed : seeds()) {
        std::ofstream(folder / ("seed-" + std::to_string(index++)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    return 0;
}

int replay(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        if (!stream) {
            std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
            return 2;
        }
        run(Input{std::istreambuf_iterator<char>(stream), {}});
        std::printf("%s: no crash\n", file.string().c_str());
    }
    return 0;
}

int mutateSeeds(double seconds, std::uint64_t seed) {
    const std::vector<Input> start = seeds();
    if (start.empty()) {
        std::fprintf(stderr, "the target has no seeds\n");
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    for (const Input& input : start)
        run(input);
    Mutator mutator(seed);
    long executions = 0;
    const auto limit = std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() - begin < limit) {
        run(mutator.mutate(start));
        ++executions;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%zu seeds and %ld mutated inputs in %.1f s (%.0f a second), no crash\n", start.size(),
                executions, elapsed, static_cast<double>(executions) / elapsed);
    return 0;
}

} // namespace
} // namespace pelmora::fuzzing

int main(int argc, char** argv) {
    double seconds = 3;
    std::uint64_t seed = 1;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else if (argument == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (argument == "--write-seeds" && i + 1 < argc) {
            return pelmora::fuzzing::writeSeeds(argv[++i]);
        } else if (argument.starts_with("-")) {
            std::fprintf(stderr, "usage: %s [--seconds S] [--seed N] | --write-seeds FOLDER | FILE...\n",
                         argv[0]);
            return 2;
        } else {
            files.emplace_back(argument);
        }
    }
    return files.empty() ? pelmora::fuzzing::mutateSeeds(seconds, seed) : pelmora::fuzzing::replay(files);
}
