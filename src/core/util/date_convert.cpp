/*
 * Turns times and durations into short display texts and decodes nonces into times. A nonce text
 * is parsed as hexadecimal, its number becomes milliseconds after startTime, and
 * DateStringFromNonce passes the result on to DateStringFromNow. The relative texts read the clock
 * on each call, so the same input gives a different text later. DateTimeString compares local
 * calendar days, whereas DateStringFromNow compares elapsed time.
 */
#include "core/util/date_convert.h"

#include <fmt/core.h>

#include <charconv>
#include <ctime>
#include <stdexcept>

#include "core/models/date_time.h"
#include "platform/base/text.h"

namespace pelmora::core {

WallTime DateConvert::startTime() {
    // Days from 1970-01-01 to 2016-01-01.
    return WallTime(std::chrono::days(16801));
}

std::string DateConvert::FormatStringWithSeconds(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds / 60) % 60;
    const int rest = seconds % 60;
    // The hours need a leading zero only below ten hours, which is 36000 seconds. 3725 splits into
    // 1, 2 and 5 and gives 01:02:05.
    return fmt::format("{}{}:{}{}:{}{}", seconds < 36000 ? "0" : "", hours, minutes < 10 ? "0" : "", minutes,
                       rest < 10 ? "0" : "", rest);
}

std::string DateConvert::formatTime(float time) {
    if (time < 0)
        return "00:00";
    const int whole = static_cast<int>(time);
    // The hour test is on the time itself, so 3600.5 seconds is an hour and 3600 is not.
    if (time > 3600) {
        const int hours = whole / 3600;
        // For 3725.5 the hour leaves 125.5, which gives 2 minutes and 5 seconds; the fraction is
        // dropped, not rounded.
        const float rest = time - static_cast<float>(hours * 3600);
        const int minutes = static_cast<int>(rest) / 60;
        const int seconds = static_cast<int>(rest - static_cast<float>(minutes * 60));
        return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
    }
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

std::string DateConvert::DateStringFromNow(WallTime time) {
    using namespace std::chrono;
    const auto span = clock::wallNow() - time;
    // The limits are strict and the counts are cut down: 90 minutes gives one hour, and exactly
    // one day still reads as 24 hours. A time in the future has a negative span and falls through
    // to the last text.
    if (span > days(3))
        return text::formatLocalTime(time, "yyyy-MM-dd");
    if (span > days(1))
        return fmt::format("{}天前", duration_cast<days>(span).count());
    if (span > hours(1))
        return fmt::format("{}小时前", duration_cast<hours>(span).count());
    if (span > minutes(1))
        return fmt::format("{}分钟前", duration_cast<minutes>(span).count());
    return "刚刚";
}

std::string DateConvert::GetFutureTimeFromNow(std::string_view formattedString) {
    using namespace std::chrono;
    if (formattedString.empty())
        return {};
    const auto parsed = DateTime::parse(formattedString);
    if (!parsed)
        throw std::invalid_argument(
            fmt::format("\"{}\" is no time of the form yyyy-MM-dd HH:mm:ss", formattedString));
    const auto date = sys_days(year_month_day(year(parsed->year), month(static_cast<unsigned>(parsed->month)),
                                              day(static_cast<unsigned>(parsed->day))));
    const auto when = date + hours(parsed->hour) + minutes(parsed->minute) + seconds(parsed->second);
    // Each part is cut toward zero, so a time that has passed has no part above 0.
    const auto span = duration_cast<seconds>(when - clock::wallNow());
    const auto dayPart = duration_cast<days>(span).count();
    // The remainders take out what the larger parts already cover: 90061 seconds are 1 day, 1
    // hour, 1 minute and 1 second, of which the first two are shown.
    const auto hourPart = duration_cast<hours>(span).count() % 24;
    const auto minutePart = duration_cast<minutes>(span).count() % 60;
    const auto secondPart = span.count() % 60;
    if (dayPart > 0)
        return fmt::format("{}天{}小时", dayPart, hourPart);
    if (hourPart > 0)
        return fmt::format("{}小时{}分钟", hourPart, minutePart);
    if (minutePart > 0)
        return fmt::format("{}分钟{}秒", minutePart, secondPart);
    if (secondPart > 0)
        return fmt::format("{}秒", secondPart);
    return "刚刚";
}

namespace {

std::tm localCalendar(WallTime time) {
    const auto seconds = std::chrono::system_clock::to_time_t(time);
    std::tm calendar{};
    localtime_r(&seconds, &calendar);
    return calendar;
}

} // namespace

std::string DateConvert::DateTimeString(WallTime time, bool showTimeNotToday) {
    const auto when = localCalendar(time);
    const auto today = localCalendar(clock::wallNow());
    const auto yesterday = localCalendar(clock::wallNow() - std::chrono::hours(24));
    auto clockText = fmt::format("{:02}:{:02}", when.tm_hour, when.tm_min);
    const auto sameDay = [&](const std::tm& other) {
        // The day of the year repeats annually, so the year must match too.
        return when.tm_year == other.tm_year && when.tm_yday == other.tm_yday;
    };
    const auto withTime = [&](const std::string& date) {
        return showTimeNotToday ? date + " " + clockText : date;
    };
    if (sameDay(today))
        return clockText;
    // Tested before the year, so on 1 January the day before still reads as yesterday although its
    // year differs.
    if (sameDay(yesterday))
        return withTime("昨天");
    // tm_mon counts from 0 and tm_year from 1900, hence the additions.
    if (when.tm_year == today.tm_year)
        return withTime(fmt::format("{}月{}日", when.tm_mon + 1, when.tm_mday));
    return withTime(fmt::format("{}年{}月{}日", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday));
}

std::string DateConvert::DateStringFromNonce(std::string_view nonce) {
    return DateStringFromNow(DateTimeFromNonce(nonce));
}

WallTime DateConvert::DateTimeFromNonce(std::string_view nonce) {
    if (nonce.empty())
        return startTime();
    long long number = 0;
    const auto [end, error] = std::from_chars(nonce.data(), nonce.data() + nonce.size(), number, 16);
    // Characters left over after the number are refused as well, so "12xy" throws instead of being
    // read as 0x12.
    if (error != std::errc() || end != nonce.data() + nonce.size())
        throw std::invalid_argument(fmt::format("\"{}\" is no hexadecimal nonce", nonce));
    return DateTimeFromNonce(number);
}

WallTime DateConvert::DateTimeFromNonce(long long nonce) {
    // The low 22 bits carry no time. For 4194304, which is 2 to the power 22, the shift gives 1
    // and the subtraction 0, so the result is startTime itself.
    return startTime() + std::chrono::milliseconds(((nonce + 1) >> 22) - 1);
}

} // namespace pelmora::core
