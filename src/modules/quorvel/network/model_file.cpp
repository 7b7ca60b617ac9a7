/*
 * Packs three byte ranges behind a fixed header and takes them apart again. partsOfPublishedData
 * cuts the ranges out of the published file, writeModelFile copies them into a new buffer, and
 * ModelPackage::parse finds them there. The header does not name the parts, so writing and parsing
 * must keep the same order: landmark network, canonical face, face detector. Both functions that
 * return a ModelPackage cut views out of the bytes they are given and copy nothing.
 */
#include "modules/quorvel/network/model_file.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {

namespace {

// The file: magic, version, then for each of the three parts its offset and length as little-endian
// 64-bit numbers. Parts start on 64-byte boundaries, so that a file read into aligned memory keeps
// the networks' weights aligned.
constexpr std::array<char, 8> kMagic{'Q', 'V', 'M', 'O', 'D', 'E', 'L', '\0'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kPartCount = 3;
// 8 bytes of magic, 8 for the version (4 used, 4 left zero) and 3 * 16 for the parts make 64.
constexpr std::size_t kHeaderSize = kMagic.size() + 8 + kPartCount * 16;
constexpr std::size_t kAlignment = 64;

// Byte ranges in the publisher's face_mesh_solution_packed_assets.data.
struct Range {
    // Half-open: end is the first byte after the part.
    std::size_t begin;
    std::size_t end;
};
constexpr std::size_t kPublishedSize = 3986256;
constexpr Range kLandmarkRange{0, 2495952};
constexpr Range kCanonicalFaceRange{3737848, 3757224};
constexpr Range kDetectorRange{3757224, 3986256};

// Lowest byte first on any processor: 0x0102 in 4 bytes is stored as 02 01 00 00. The buffer must
// already be large enough.
void putNumber(std::vector<std::byte>& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xff);
    }
}

std::uint64_t getNumber(std::span<const std::byte> in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
    }
    return value;
}

// Rounds up to a multiple of 64: 65 gives 128, while 64 stays 64.
std::size_t alignUp(std::size_t value) {
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

std::vector<std::byte> writeModelFile(const ModelPackage& parts) {
    const std::array<std::span<const std::byte>, kPartCount> list{parts.landmarkNetwork, parts.canonicalFace,
                                                                  parts.faceDetector};
    std::size_t size = alignUp(kHeaderSize);
    std::array<std::size_t, kPartCount> offsets{};
    for (std::size_t i = 0; i < kPartCount; ++i) {
        offsets[i] = size;
        size = alignUp(size + list[i].size());
    }
    std::vector<std::byte> out(size);
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    putNumber(out, kMagic.size(), kVersion, 4);
    for (std::size_t i = 0; i < kPartCount; ++i) {
        putNumber(out, kMagic.size() + 8 + i * 16, offsets[i], 8);
        putNumber(out, kMagic.size() + 16 + i * 16, list[i].size(), 8);
        // An empty span may have a null pointer, which memcpy must not be given.
        if (!list[i].empty()) {
            std::memcpy(out.data() + offsets[i], list[i].data(), list[i].size());
        }
    }
    return out;
}

ModelPackage partsOfPublishedData(std::span<const std::byte> publishedData) {
    // The ranges are fixed offsets, so they hold only for a file of exactly this size.
    if (publishedData.size() != kPublishedSize) {
        throw ModelError("The published model data has " + std::to_string(publishedData.size()) +
                         " bytes, not the " + std::to_string(kPublishedSize) + " expected");
    }
    auto part = [&](Range range) { return publishedData.subspan(range.begin, range.end - range.begin); };
    return {
        .landmarkNetwork = part(kLandmarkRange),
        .canonicalFace = part(kCanonicalFaceRange),
        .faceDetector = part(kDetectorRange),
    };
}

ModelPackage ModelPackage::parse(std::span<const std::byte> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        throw ModelError("Not a tracker model file");
    }
    if (const auto version = getNumber(bytes, kMagic.size(), 4); version != kVersion) {
        throw ModelError("Tracker model file of version " + std::to_string(version) + ", expected " +
                         std::to_string(kVersion));
    }
    std::array<std::span<const std::byte>, kPartCount> list;
    for (std::size_t i = 0; i < kPartCount; ++i) {
        const auto offset = getNumber(bytes, kMagic.size() + 8 + i * 16, 8);
        const auto length = getNumber(bytes, kMagic.size() + 16 + i * 16, 8);
        // The order matters: once offset is known not to pass the end, bytes.size() - offset
        // cannot wrap around, and no sum of offset and length is formed that a huge length could
        // overflow.
        if (offset < kHeaderSize || offset > bytes.size() || length == 0 || length > bytes.size() - offset) {
            throw ModelError("Tracker model file is truncated or corrupted");
        }
        list[i] = bytes.subspan(offset, length);
    }
    return {.landmarkNetwork = list[0], .canonicalFace = list[1], .faceDetector = list[2]};
}

} // namespace pelmora::quorvel
