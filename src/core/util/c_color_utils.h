// Placeholder colours picked by the stable hash of an id, so that an image's placeholder keeps its
// colour from run to run. Colours are 32-bit ARGB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pelmora::core {

struct CColorUtils {
    static constexpr std::uint32_t LoadingGrey = 0xFFD8D8D8;
    static constexpr std::array<std::uint32_t, 10> ColorsList{0xFFFF8686, 0xFFFFAB6D, 0xFFFFDB55, 0xFFADE376,
                                                              0xFF80E5D7, 0xFF86D9ED, 0xFF8DA8F2, 0xFF9E91F8,
                                                              0xFFC586F3, 0xFF636672};
    static constexpr std::array<std::uint32_t, 10> DarkColorsList{
        0xFFF29393, 0xFFE5A06D, 0xFFEFD264, 0xFFADDE7A, 0xFF73D7C9,
        0xFF80C3D4, 0xFF96ACE7, 0xFF968BE5, 0xFFC095DF, 0xFF8F92A0};
    static constexpr std::array<std::uint32_t, 5> CardColorsList{0xFF80C3D4, 0xFF96ACE7, 0xFF968BE5,
                                                                 0xFFC095DF, 0xFF8F92A0};
    // The colours of ColorsList at half opacity. Nothing reads it yet.
    static constexpr std::array<std::uint32_t, 10> TranslucentColorsList = [] {
        std::array<std::uint32_t, 10> colours{};
        for (std::size_t at = 0; at < colours.size(); ++at)
            colours[at] = (ColorsList[at] & 0x00FFFFFF) | 0x80000000;
        return colours;
    }();

    // The loading grey for a missing or empty id.
    static std::uint32_t GetSpecificDarkColorFromId(const std::optional<std::string>& id);
    static std::uint32_t GetSpecificColorFromId(const std::optional<std::string>& id);
    static std::uint32_t GetCardColorFromId(const std::optional<std::string>& id);
};

} // namespace pelmora::core
