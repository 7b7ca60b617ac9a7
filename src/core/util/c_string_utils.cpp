/*
 * Formats counts and file sizes, makes avatar initials, and checks or rewrites short texts, with
 * no state beyond two compiled patterns. Blanks, letters and digits are tested byte by byte, while
 * initials are cut by whole UTF-8 characters. Input without a usable value gives a fallback:
 * CountToString returns its placeholder, hexToLong its default and genAvatarName an empty text.
 */
#include "core/util/c_string_utils.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <regex>

#include "platform/base/log.h"
#include "platform/base/text.h"

namespace pelmora::core {
namespace {

bool isAsciiLetterOrDigit(char each) {
    return (each >= 'A' && each <= 'Z') || (each >= 'a' && each <= 'z') || (each >= '0' && each <= '9');
}

// The first character (code point) of valid UTF-8 text.
std::string_view firstCharacter(std::string_view text) {
    if (text.empty())
        return text;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The high bits of the first byte tell the length: 110 means two bytes, 1110 three, and what
    // remains counts as four. 0xE6 shifted right by 4 is 14, so that character takes three bytes.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    return text.substr(0, std::min(length, text.size()));
}

bool isBlank(char each) {
    return each == ' ' || each == '\t' || each == '\n' || each == '\r' || each == '\v' || each == '\f';
}

} // namespace

std::string CStringUtils::CountToString(int count, const std::string& placeholder) {
    if (count <= 0)
        return placeholder;
    if (count < 1000)
        return std::to_string(count);
    // Rounded to one decimal: 1500 gives 1.5k and 10000 still gives 10.0k; 10001 is the first
    // count to give 10k+.
    if (count <= 10000)
        return fmt::format("{:.1f}k", count / 1000.0);
    return "10k+";
}

std::string CStringUtils::FileSize(std::int64_t bytes) {
    constexpr double kibi = 1024.0;
    if (bytes < 1024)
        return fmt::format("{}B", bytes);
    // Each limit belongs to the next unit: 1536 gives 1.50K, and 1048576 gives 1.00M.
    if (bytes < 1024 * 1024)
        return fmt::format("{:.2f}K", static_cast<double>(bytes) / kibi);
    if (bytes < 1024LL * 1024 * 1024)
        return fmt::format("{:.2f}M", static_cast<double>(bytes) / (kibi * kibi));
    return fmt::format("{:.2f}G", static_cast<double>(bytes) / (kibi * kibi * kibi));
}

std::string CStringUtils::genAvatarName(std::string_view name) {
    const auto trimmed = text::trim(name);
    std::vector<std::string_view> words;
    const std::string_view rest = trimmed;
    std::size_t at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && isBlank(rest[at]))
            ++at;
        const auto start = at;
        while (at < rest.size() && !isBlank(rest[at]))
            ++at;
        // Empty runs are dropped, so firstCharacter finds at least one byte in each word.
        if (at > start)
            words.push_back(rest.substr(start, at - start));
    }
    if (words.empty())
        return {};
    const auto first = firstCharacter(words[0]);
    std::string initials(first);
    if (first.size() == 1 && isAsciiLetterOrDigit(first[0]) && words.size() > 1) {
        const auto second = firstCharacter(words[1]);
        if (second.size() == 1 && isAsciiLetterOrDigit(second[0]))
            initials += second;
    }
    return text::toUpper(initials);
}

bool CStringUtils::IsLetterOrNumber(std::string_view text) {
    // Compiled on the first call and kept. The whole text must match, and an empty one does not.
    static const std::regex pattern(LetterOrNumberRegex);
    return std::regex_match(text.begin(), text.end(), pattern);
}

bool CStringUtils::IsLowercaseLetterOrNumber(std::string_view text) {
    static const std::regex pattern(LowercaseLetterOrNumberRegex);
    return std::regex_match(text.begin(), text.end(), pattern);
}

std::int64_t CStringUtils::hexToLong(std::string_view number, std::int64_t defaultValue) {
    if (number.empty())
        return defaultValue;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, 16);
    // The parser stops at the first character it cannot use, so the end is checked as well: "ff"
    // gives 255, but "0xff" stops at the x and gives the default.
    if (error != std::errc() || end != number.data() + number.size()) {
        log::warning(fmt::format("Error in converting {}: not a hexadecimal number", number));
        return defaultValue;
    }
    return value;
}

std::string CStringUtils::httpToHttps(std::string_view url) {
    std::string result;
    constexpr std::string_view plain = "http://";
    while (true) {
        // Replaces every occurrence, also one inside a query. Text that is already https does not
        // contain the searched prefix and passes unchanged.
        const auto at = url.find(plain);
        if (at == std::string_view::npos)
            break;
        result.append(url.substr(0, at)).append("https://");
        url.remove_prefix(at + plain.size());
    }
    return result.append(url);
}

bool CStringUtils::isUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

bool CStringUtils::isSlug(std::string_view text) {
    if (text.empty())
        return false;
    if (text.size() == 24)
        return !IsLowercaseLetterOrNumber(text);
    return true;
}

} // namespace pelmora::core
