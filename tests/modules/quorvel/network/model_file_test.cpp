/*
 * Packs three small byte arrays into one model file, parses it back, and checks that the parts
 * survive and that shortened or altered files are refused with ModelError. The fixture rebuilds
 * the parts and the packed file for each of its tests, so a test may alter its own copy freely.
 * The remaining tests need no package: one refuses data of a wrong size, the other checks pixel
 * format numbers and frame byte counts.
 */
#include "modules/quorvel/network/model_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {
namespace {

std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int value : values) {
        out.push_back(static_cast<std::byte>(value));
    }
    return out;
}

// With both ends given for each range, std::equal compares lengths too, so a part that came back
// with its padding would not pass.
bool same(std::span<const std::byte> a, std::span<const std::byte> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

class ModelFileTest : public ::testing::Test {
protected:
    // The parts differ in length and share no value, so two parts swapped by the writer or the
    // parser would be noticed.
    std::vector<std::byte> landmarks = bytesOf({1, 2, 3, 4, 5});
    std::vector<std::byte> face = bytesOf({6});
    std::vector<std::byte> detector = bytesOf({7, 8, 9});
    // Has to stay below the three parts: members are initialised in declaration order, and this
    // initialiser reads them.
    std::vector<std::byte> file =
        writeModelFile({.landmarkNetwork = landmarks, .canonicalFace = face, .faceDetector = detector});
};

TEST_F(ModelFileTest, PartsComeBackAlignedAndUnchanged) {
    const auto parts = ModelPackage::parse(file);
    EXPECT_TRUE(same(parts.landmarkNetwork, landmarks));
    EXPECT_TRUE(same(parts.canonicalFace, face));
    EXPECT_TRUE(same(parts.faceDetector, detector));
    for (auto part : {parts.landmarkNetwork, parts.canonicalFace, parts.faceDetector}) {
        // Measured from the start of the file, not as an address, because a vector of bytes need
        // not itself begin on a 64-byte boundary.
        EXPECT_EQ((part.data() - file.data()) % 64, 0);
    }
}

TEST_F(ModelFileTest, EveryTruncationIsRefused) {
    // The last part ends three bytes into the file's last 64-byte block.
    const auto needed = file.size() - 64 + 3;
    for (std::size_t size = 0; size < needed; ++size) {
        EXPECT_THROW(ModelPackage::parse(std::span(file).first(size)), ModelError) << size;
    }
    // Makes the limit exact: the padding behind the last part may be missing, but none of its
    // three bytes.
    EXPECT_NO_THROW(ModelPackage::parse(std::span(file).first(needed)));
}

TEST_F(ModelFileTest, DamagedHeadersAreRefused) {
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // The positions fit little-endian 64-bit fields, an offset at 16 and a length at 24. Setting
    // byte 23 to 0x40 thus adds 2^62 to the offset, and byte 30 to 0x01 adds 2^48 to the length.
    for (const auto& damage : {
             Damage{"magic", 0, 'X'},
             Damage{"version", 8, 2},
             Damage{"offset beyond the end", 16 + 7, 0x40},
             Damage{"offset inside the header", 16, 8},
             Damage{"length beyond the end", 24 + 6, 0x01},
             Damage{"empty part", 24, 0},
         }) {
        // A fresh copy for each case, so that one damage can't hide behind another.
        auto damaged = file;
        damaged[damage.at] = static_cast<std::byte>(damage.value);
        EXPECT_THROW(ModelPackage::parse(damaged), ModelError) << damage.what;
    }
}

TEST(PublishedDataTest, AFileOfAnotherSizeIsRefused) {
    const std::vector<std::byte> data(1000);
    EXPECT_THROW(partsOfPublishedData(data), ModelError);
}

TEST(PixelFormatTest, KnownFormatsAndTheirFrameSizes) {
    struct Case {
        PixelFormat format;
        int width, height;
        std::size_t bytes;
    };
    // Chroma sides are halved and rounded up: 5 x 3 gives planes of 3 x 2 = 6 bytes in 4:2:0, and
    // of 3 x 3 = 9 in 4:2:2, where only the width is halved.
    for (const auto& c : {
             Case{PixelFormat::Rgb, 4, 2, 24},
             Case{PixelFormat::Bgr, 4, 2, 24},
             Case{PixelFormat::Gray, 4, 2, 8},
             Case{PixelFormat::Rgba, 4, 2, 32},
             Case{PixelFormat::Bgra, 4, 2, 32},
             Case{PixelFormat::Yuv420, 4, 2, 8 + 2 * 2},
             Case{PixelFormat::Yuv422, 4, 2, 8 + 2 * 4},
             Case{PixelFormat::Yuv420, 5, 3, 15 + 2 * 6}, // odd sizes round the chroma planes up
             Case{PixelFormat::Yuv422, 5, 3, 15 + 2 * 9},
             Case{PixelFormat::Rgb, 0, 2, 0},
         }) {
        EXPECT_TRUE(isKnownPixelFormat(static_cast<int>(c.format)));
        EXPECT_EQ(frameByteCount(c.width, c.height, c.format), c.bytes)
            << static_cast<int>(c.format) << " " << c.width << "x" << c.height;
    }
    for (int unknown : {0, 3, 4, 5, 9, 34, 37, -1}) {
        EXPECT_FALSE(isKnownPixelFormat(unknown)) << unknown;
    }
}

} // namespace
} // namespace pelmora::quorvel
