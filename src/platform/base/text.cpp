/*
 * Wraps GLib for Unicode work, and std::from_chars and fmt for numbers. Trimming and case mapping
 * first check their input with isValidUtf8 and hand malformed text back unchanged, because the
 * GLib calls that follow need valid UTF-8. Parsing accepts a text only when it is consumed to its
 * last character. Formatting a time eats its pattern from the left, one token or one literal
 * character at a time.
 */
#include "platform/base/text.h"

#include <fmt/core.h>
#include <glib.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>

namespace pelmora::text {
namespace {

// Strings that GLib allocates must go back through g_free, not delete.
struct GFree {
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFree>;

// Unicode does not class U+FEFF, the byte order mark, as white space, so it is named here.
bool isTrimmed(gunichar character) {
    return g_unichar_isspace(character) || character == 0xfeff;
}

} // namespace

std::string trim(std::string_view text) {
    if (!isValidUtf8(text))
        return std::string(text);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && isTrimmed(g_utf8_get_char(begin)))
        begin = g_utf8_next_char(begin);
    // Steps back by whole characters, never before begin. For a text of nothing but spaces the
    // first loop has already brought begin to end, and the result is empty.
    while (end > begin) {
        const char* previous = g_utf8_find_prev_char(begin, end);
        if (!previous || !isTrimmed(g_utf8_get_char(previous)))
            break;
        end = previous;
    }
    return std::string(begin, end);
}

std::string toLower(std::string_view text) {
    if (!isValidUtf8(text))
        return std::string(text);
    GText lower(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
    return lower.get();
}

std::string toUpper(std::string_view text) {
    if (!isValidUtf8(text))
        return std::string(text);
    GText upper(g_utf8_strup(text.data(), static_cast<gssize>(text.size())));
    return upper.get();
}

bool isValidUtf8(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

std::string formatNumber(double value) {
    return fmt::format("{}", value);
}

std::optional<long long> parseInteger(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // from_chars takes a minus sign but no plus, so "+5" is read as "5". A lone "+" leaves an
    // empty range, which from_chars reports as an error.
    if (text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" stops at the "a" and 9223372036854775808 is out of range; both give nullopt.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string formatLocalTime(WallTime time, std::string_view pattern) {
    const auto since = time.time_since_epoch();
    // Rounding down keeps the milliseconds within 0 to 999 for times before 1970 too: -0.25 s
    // becomes second -1 and 750 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
    const std::time_t whole = seconds.count();
    std::tm local{};
    localtime_r(&whole, &local);
    std::string out;
    while (!pattern.empty()) {
        // On a match, writes the value padded with zeros (month 3 gives "03") and shortens the
        // pattern; otherwise changes nothing, so the next token can be tried.
        auto take = [&](std::string_view token, auto value, int width) {
            if (!pattern.starts_with(token))
                return false;
            out += fmt::format("{:0{}}", value, width);
            pattern.remove_prefix(token.size());
            return true;
        };
        if (take("yyyy", local.tm_year + 1900, 4) || take("MM", local.tm_mon + 1, 2) ||
            take("dd", local.tm_mday, 2) || take("HH", local.tm_hour, 2) || take("mm", local.tm_min, 2) ||
            take("ss", local.tm_sec, 2) || take("fff", milliseconds, 3)) {
            continue;
        }
        out += pattern.front();
        pattern.remove_prefix(1);
    }
    return out;
}

} // namespace pelmora::text
