// GUIDs in their 36-character, hyphenated, lower-case text form. The first three groups are the
// first 4, 2 and 2 bytes read as little-endian numbers, as GUIDs made from bytes have it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pelmora {

class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Guid() = default;
    explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    // A random (version 4) GUID from the system's random source.
    static Guid make();

    const Bytes& bytes() const { return bytes_; }
    std::string text() const;

    bool operator==(const Guid&) const = default;

private:
    Bytes bytes_{};
};

} // namespace pelmora
