/*
 * Turns a DateTime into its fixed 19-character text and back. Parsing checks the length and
 * separators first, then reads each field at its fixed position, and checks the ranges last, so
 * each step can rely on the one before.
 */
#include "core/models/date_time.h"

#include <fmt/core.h>

#include <charconv>

namespace pelmora::core {
namespace {

// The caller must make sure that the digits lie inside the text. The loop refuses a minus sign,
// which from_chars alone would accept for an int.
bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& number) {
    const auto* begin = text.data() + at;
    const auto* end = begin + digits;
    for (const auto* each = begin; each != end; ++each) {
        if (*each < '0' || *each > '9')
            return false;
    }
    return std::from_chars(begin, end, number).ptr == end;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table. February has 29 days in 2000 and 2024,
// but 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::string DateTime::text() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    DateTime time;
    if (!readNumber(text, 0, 4, time.year) || !readNumber(text, 5, 2, time.month) ||
        !readNumber(text, 8, 2, time.day) || !readNumber(text, 11, 2, time.hour) ||
        !readNumber(text, 14, 2, time.minute) || !readNumber(text, 17, 2, time.second)) {
        return std::nullopt;
    }
    // The month is tested before the day, so daysInMonth gets a valid one; 2023-02-29 fails here.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
        time.second > 59) {
        return std::nullopt;
    }
    return time;
}

} // namespace pelmora::core
