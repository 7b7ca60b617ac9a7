/*
 * Turns an id into one of a fixed set of colours: each public method hands its own list to a
 * shared picker, which takes the id's stable hash modulo the list's length.
 */
#include "core/util/c_color_utils.h"

#include "core/util/c_common_utils.h"

namespace pelmora::core {
namespace {

template <std::size_t Size>
std::uint32_t pick(const std::array<std::uint32_t, Size>& colours, const std::optional<std::string>& id) {
    if (!id || id->empty())
        return CColorUtils::LoadingGrey;
    // Hash 1237 gives index 7 of ten colours, or 2 of five. Changing a list's length or order
    // recolours existing ids.
    return colours[static_cast<std::size_t>(CCommonUtils::GetStableHash(*id)) % Size];
}

} // namespace

std::uint32_t CColorUtils::GetSpecificDarkColorFromId(const std::optional<std::string>& id) {
    return pick(DarkColorsList, id);
}

std::uint32_t CColorUtils::GetSpecificColorFromId(const std::optional<std::string>& id) {
    return pick(ColorsList, id);
}

std::uint32_t CColorUtils::GetCardColorFromId(const std::optional<std::string>& id) {
    return pick(CardColorsList, id);
}

} // namespace pelmora::core
