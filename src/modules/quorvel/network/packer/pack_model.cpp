// Makes the tracker's model file from the publisher's packed data file:
//     quorvel_pack_model PUBLISHED_DATA MODEL_FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "modules/quorvel/network/face_finder.h"
#include "modules/quorvel/network/model_file.h"

int main(int argc, char** argv) {
    // A wrong call gives 2, while a failed read, conversion or write gives 1, so a build script
    // can tell them apart.
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s PUBLISHED_DATA MODEL_FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Checking after the read is enough for a file that did not open: the iterators then give no
    // bytes, and is_open still tells it from an empty file.
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "Cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const auto parts = pelmora::quorvel::partsOfPublishedData(std::as_bytes(std::span(data)));
        const auto file = pelmora::quorvel::writeModelFile(parts);
        // Opened only once both conversions have succeeded, because trunc empties an existing
        // model file at once; a ModelError leaves it as it was.
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) {
            std::fprintf(stderr, "Cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const pelmora::quorvel::ModelError& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
