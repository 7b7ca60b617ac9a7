/*
 * Decodes a protobuf message into a CanonicalFace and checks it before handing it out.
 * CanonicalFace::parse walks the top-level fields and hands nested messages to readMesh and
 * readWeightedLandmark, each of which runs its own WireReader over just its slice of the bytes.
 * Mesh numbers are first gathered in flat lists, and only once their counts are checked are they
 * cut into vertices and triangles. Bad input ends in a CanonicalFaceError, so a caller gets no
 * half-filled face.
 */
#include "modules/quorvel/canonical_face.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace pelmora::quorvel {
namespace {

enum class WireType : int { Varint = 0, Fixed64 = 1, Length = 2, Fixed32 = 5 };

// A reader of the protobuf wire format, just enough for this message.
class WireReader {
public:
    explicit WireReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }

    // Seven bits per byte, lowest group first; a byte below 0x80 ends the number. For example,
    // 0xAC 0x02 gives 44 + (2 << 7) = 300. A tenth byte that still asks for more ends the loop and
    // throws.
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const auto byte = static_cast<std::uint8_t>(take(1)[0]);
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (byte < 0x80) {
                return value;
            }
        }
        throw CanonicalFaceError("the canonical face holds an overlong number");
    }

    // Puts the bytes together lowest first by shifting, so the result does not depend on the
    // machine's byte order.
    float fixed32Float() {
        const auto bytes = take(4);
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            bits |= static_cast<std::uint32_t>(bytes[k]) << (8 * k);
        }
        return std::bit_cast<float>(bits);
    }

    std::span<const std::byte> lengthDelimited() {
        const auto length = varint();
        // Compared as 64 bits, before the cast to size_t, so a huge length cannot be cut down to
        // one that fits.
        if (length > bytes_.size() - position_) {
            throw CanonicalFaceError("the canonical face is truncated");
        }
        return take(static_cast<std::size_t>(length));
    }

    void skip(WireType type) {
        switch (type) {
        case WireType::Varint:
            varint();
            break;
        case WireType::Fixed64:
            take(8);
            break;
        case WireType::Length:
            lengthDelimited();
            break;
        case WireType::Fixed32:
            take(4);
            break;
        // The tag's three bits can also give 3, 4, 6 or 7. Their size is not known here, so
        // reading cannot go on past them.
        default:
            throw CanonicalFaceError("the canonical face holds an unknown field type");
        }
    }

    // The low three bits are the wire type and the rest the field number: key 29 is field 3 with
    // type 5, Fixed32. The value must be read or skipped before the next tag.
    std::pair<int, WireType> tag() {
        const auto key = varint();
        return {static_cast<int>(key >> 3), static_cast<WireType>(key & 7)};
    }

private:
    std::span<const std::byte> take(std::size_t count) {
        // Compares with what is left instead of adding count to position_, which could wrap
        // around. The subtraction cannot go below zero because position_ never passes the end.
        if (count > bytes_.size() - position_) {
            throw CanonicalFaceError("the canonical face is truncated");
        }
        const auto part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }

    // A view, not a copy: the bytes must outlive the reader and the spans it returns.
    std::span<const std::byte> bytes_;
    std::size_t position_ = 0;
};

// Repeated scalars may come one field at a time or packed into one length-delimited field.
template <typename Read>
void readRepeated(WireReader& reader, WireType type, WireType scalarType, Read read) {
    if (type == WireType::Length) {
        // A reader of its own keeps a packed element from running on into the field that follows.
        // An empty packed field adds nothing.
        WireReader packed(reader.lengthDelimited());
        while (!packed.atEnd()) {
            read(packed);
        }
    } else if (type == scalarType) {
        read(reader);
    } else {
        throw CanonicalFaceError("the canonical face has a field of the wrong type");
    }
}

// Appends to both lists without clearing them, so a mesh spread over several fields adds up; parse
// checks the totals.
void readMesh(std::span<const std::byte> bytes, std::vector<float>& values,
              std::vector<std::uint64_t>& indices) {
    WireReader reader(bytes);
    while (!reader.atEnd()) {
        const auto [field, type] = reader.tag();
        if (field == 3) {
            readRepeated(reader, type, WireType::Fixed32,
                         [&](WireReader& r) { values.push_back(r.fixed32Float()); });
        } else if (field == 4) {
            readRepeated(reader, type, WireType::Varint,
                         [&](WireReader& r) { indices.push_back(r.varint()); });
        } else {
            reader.skip(type);
        }
    }
}

CanonicalFace::WeightedLandmark readWeightedLandmark(std::span<const std::byte> bytes) {
    WireReader reader(bytes);
    // Optional, so that a missing field is told apart from a landmark or weight of zero, which are
    // both valid. If a field repeats, the last one wins.
    std::optional<std::uint64_t> landmark;
    std::optional<float> weight;
    while (!reader.atEnd()) {
        const auto [field, type] = reader.tag();
        if (field == 1 && type == WireType::Varint) {
            landmark = reader.varint();
        } else if (field == 2 && type == WireType::Fixed32) {
            weight = reader.fixed32Float();
        } else {
            reader.skip(type);
        }
    }
    if (!landmark || !weight || *landmark >= kMeshLandmarkCount || !std::isfinite(*weight) || *weight < 0) {
        throw CanonicalFaceError("the canonical face has a bad weighted landmark");
    }
    return {static_cast<int>(*landmark), *weight};
}

} // namespace

CanonicalFace CanonicalFace::parse(std::span<const std::byte> bytes) {
    WireReader reader(bytes);
    std::vector<float> values;
    std::vector<std::uint64_t> indices;
    CanonicalFace face;
    bool sawMesh = false;
    while (!reader.atEnd()) {
        const auto [field, type] = reader.tag();
        // Fields 1 and 2 with another wire type are skipped like unknown ones; the checks after
        // the loop then notice what is lacking.
        if (field == 1 && type == WireType::Length) {
            readMesh(reader.lengthDelimited(), values, indices);
            sawMesh = true;
        } else if (field == 2 && type == WireType::Length) {
            face.poseLandmarks.push_back(readWeightedLandmark(reader.lengthDelimited()));
        } else {
            reader.skip(type);
        }
    }
    // Five floats per vertex, so 5 * 468 = 2340. The loop below indexes values without further
    // checks and relies on this.
    if (!sawMesh || values.size() != 5 * kMeshLandmarkCount) {
        throw CanonicalFaceError("the canonical face does not hold 468 vertices");
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        throw CanonicalFaceError("the canonical face's triangles are not whole");
    }
    if (face.poseLandmarks.size() < 3) {
        throw CanonicalFaceError("the canonical face has too few weighted landmarks to fit a pose on");
    }
    for (int i = 0; i < kMeshLandmarkCount; ++i) {
        // Each vertex is x, y, z, u, v in a row; vertex 2 starts at values[10].
        const float* v = values.data() + 5 * i;
        for (int k = 0; k < 5; ++k) {
            if (!std::isfinite(v[k])) {
                throw CanonicalFaceError("the canonical face holds a value that is not a number");
            }
        }
        face.vertices.push_back({{v[0], v[1], v[2]}, {v[3], v[4]}});
    }
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        std::array<int, 3> triangle{};
        for (int k = 0; k < 3; ++k) {
            // Checked before narrowing to int, so a large index cannot wrap into the valid range 0
            // to 467.
            if (indices[i + k] >= kMeshLandmarkCount) {
                throw CanonicalFaceError("a canonical face triangle points past its vertices");
            }
            triangle[k] = static_cast<int>(indices[i + k]);
        }
        face.triangles.push_back(triangle);
    }
    return face;
}

} // namespace pelmora::quorvel
