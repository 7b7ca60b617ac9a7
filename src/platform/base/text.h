// Text helpers that behave the same in every locale: Unicode-aware trimming and case, and the
// invariant forms of numbers and dates. Texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/clock.h"

namespace pelmora::text {

// Without the white space (any Unicode space, line break or tab) at either end.
std::string trim(std::string_view text);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

bool isValidUtf8(std::string_view text);
// The number of characters (code points) of valid UTF-8.
std::size_t characterCount(std::string_view text);

// Numbers with a point for the decimal separator and no grouping, whatever the locale.
std::string formatNumber(double value);
std::optional<long long> parseInteger(std::string_view text);
// Only finite numbers parse.
std::optional<double> parseNumber(std::string_view text);

// A time in the local time zone by a pattern of yyyy, MM, dd, HH, mm, ss and fff (milliseconds);
// any other character stands as it is.
std::string formatLocalTime(WallTime time, std::string_view pattern);

} // namespace pelmora::text
