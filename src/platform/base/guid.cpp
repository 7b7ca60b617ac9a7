#include "platform/base/guid.h"

#include <fmt/core.h>
#include <sys/random.h>

#include <stdexcept>

namespace pelmora {

Guid Guid::make() {
    Bytes bytes;
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0)
            throw std::runtime_error("the system's random source failed");
        filled += static_cast<std::size_t>(count);
    }
    bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Guid(bytes);
}

std::string Guid::text() const {
    const auto& b = bytes_;
    return fmt::format(
        "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
        "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
        b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

} // namespace pelmora
