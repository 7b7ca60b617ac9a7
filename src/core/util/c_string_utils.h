// Small text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora::core {

struct CStringUtils {
    static constexpr const char* LetterOrNumberRegex = "^[A-Za-z0-9]+$";
    static constexpr const char* LowercaseLetterOrNumberRegex = "^[a-z0-9]+$";

    // 1 to 999 as digits, up to 10000 as "1.5k", above "10k+"; the placeholder for 0 or less.
    static std::string CountToString(int count, const std::string& placeholder);
    // "512B", "1.50K", "3.00M", "1.00G".
    static std::string FileSize(std::int64_t bytes);
    // Up to two initials, upper-cased: the first character of the first word, and when both are
    // ASCII letters or digits the first character of the second word.
    static std::string genAvatarName(std::string_view name);
    // Whether the text matches LetterOrNumberRegex, or LowercaseLetterOrNumberRegex.
    static bool IsLetterOrNumber(std::string_view text);
    static bool IsLowercaseLetterOrNumber(std::string_view text);
    // The default for an empty or malformed text (the latter with a warning).
    static std::int64_t hexToLong(std::string_view number, std::int64_t defaultValue);
    static std::string httpToHttps(std::string_view url);
    static bool isUrl(std::string_view url);
    // False for an empty text; for 24 characters, true unless all are lower-case letters and digits.
    static bool isSlug(std::string_view text);
};

} // namespace pelmora::core
