#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::core {

// A calendar date and time of day, as the database stores it: the text "yyyy-MM-dd HH:mm:ss". The
// zero value is 0001-01-01 00:00:00.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    std::string text() const;
    // Nothing for a text of another form or an impossible date.
    static std::optional<DateTime> parse(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

} // namespace pelmora::core
