/*
 * Checks the small helpers for hashes, platform names, thumbnail addresses, dates, recordings,
 * texts, JSON and collections, mostly as tables of inputs and expected results. What the helpers
 * read from their surroundings is fixed first: scoped device profiles set the platform, a manual
 * clock holds the wall time still, and a temporary folder stands in for the app's data. Most
 * helpers are plain static calls, so the cases within a table do not depend on one another.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/util/c_collection_utils.h"
#include "core/util/c_color_utils.h"
#include "core/util/c_common_utils.h"
#include "core/util/c_image_utils.h"
#include "core/util/c_string_utils.h"
#include "core/util/date_convert.h"
#include "core/util/json_helper.h"
#include "core/util/record_utils.h"
#include "platform/base/app_paths.h"
#include "platform/base/clock.h"
#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "support/temporary_folder.h"

namespace pelmora::core {
namespace {

TEST(StableHash, HashesTheUtf16UnitsOfTheText) {
    EXPECT_EQ(CCommonUtils::GetStableHash(""), 0);
    EXPECT_EQ(CCommonUtils::GetStableHash("abc"), 4978);
    EXPECT_EQ(CColorUtils::GetSpecificDarkColorFromId("abc"), CColorUtils::DarkColorsList[8]); // DarkPurple
    // An empty or absent id is not hashed into the dark list; both give the loading grey.
    EXPECT_EQ(CColorUtils::GetSpecificDarkColorFromId(""), CColorUtils::LoadingGrey);
    EXPECT_EQ(CColorUtils::GetSpecificDarkColorFromId(std::nullopt), CColorUtils::LoadingGrey);
    // "é" is one unit, 0x00E9, two bytes: it differs from a hash over its two UTF-8 bytes.
    EXPECT_EQ(utf16Of("é😀"), (std::u16string{0x00E9, 0xD83D, 0xDE00}));
    // The byte 0xFF cannot occur in UTF-8. It turns into the replacement character instead of
    // making the conversion fail.
    EXPECT_EQ(utf16Of("a\xff"), (std::u16string{u'a', 0xFFFD}));
}

TEST(CCommonUtils, NamesThePlatform) {
    {
        ScopedDeviceProfile iphone({.platform = Platform::IPhone});
        EXPECT_EQ(CCommonUtils::getPlatform(), "iOS");
        EXPECT_TRUE(CCommonUtils::isIPhone());
    }
    {
        ScopedDeviceProfile editor({.platform = Platform::Editor});
        EXPECT_EQ(CCommonUtils::getPlatform(), "");
    }
    ScopedDeviceProfile android({.platform = Platform::Android, .deviceModel = "Pixel"});
    EXPECT_EQ(CCommonUtils::getPlatform(), "Android");
    EXPECT_EQ(CCommonUtils::getDeviceModel(), "Pixel");
}

TEST(CImageUtils, AsksForAThumbnailOfTheShownWidth) {
    log::setDebugEnabled(true);
    log::Capture capture;
    struct Case {
        double width;
        double ratio;
        const char* suffix;
    };
    // Width times ratio is rounded up and kept between 200 and 4000. So 50 * 2 = 100 is raised to
    // 200, 1333.0667 * 3 = 3999.2 becomes 4000, 2000 * 3 = 6000 is cut to 4000, and 100.3 * 2 =
    // 200.6 becomes 201. A zero width takes the lower bound and is logged.
    for (const auto& [width, ratio, suffix] : std::vector<Case>{{300, 3, ".900x0x1.jpg"},
                                                                {0, 3, ".200x0x1.jpg"},
                                                                {50, 2, ".200x0x1.jpg"},
                                                                {1333.0667, 3, ".4000x0x1.jpg"},
                                                                {2000, 3, ".4000x0x1.jpg"},
                                                                {100.3, 2, ".201x0x1.jpg"}}) {
        EXPECT_EQ(CImageUtils::SuitableSizeImageUrl(width, "u", ratio), std::string("u") + suffix) << width;
    }
    EXPECT_EQ(capture.count("Image width error, width: 0"), 1u);
}

TEST(DateConvert, ClockTexts) {
    struct Seconds {
        int seconds;
        const char* text;
    };
    // Hours are padded to two digits but not limited to them: 359999 is 99 h 59 min 59 s, and one
    // second more gives a three-digit hour.
    for (const auto& [seconds, text] : std::vector<Seconds>{{0, "00:00:00"},
                                                            {75, "00:01:15"},
                                                            {3725, "01:02:05"},
                                                            {36000, "10:00:00"},
                                                            {359999, "99:59:59"},
                                                            {360000, "100:00:00"}}) {
        EXPECT_EQ(DateConvert::FormatStringWithSeconds(seconds), text);
    }
    struct Time {
        float time;
        const char* text;
    };
    // Fractions are cut and negative times show as zero. The hours part appears only above 3600,
    // so exactly 3600 still reads "60:00" while 3600.5 reads "01:00:00".
    for (const auto& [time, text] : std::vector<Time>{{-0.5f, "00:00"},
                                                      {59.9f, "00:59"},
                                                      {3600, "60:00"},
                                                      {3600.5f, "01:00:00"},
                                                      {3601, "01:00:01"},
                                                      {3661.5f, "01:01:01"}}) {
        EXPECT_EQ(DateConvert::formatTime(time), text) << time;
    }
}

TEST(DateConvert, NoncesAndAges) {
    EXPECT_EQ(DateConvert::DateTimeFromNonce(""), DateConvert::startTime());
    // (0x400000 * 1000 + ... ) >> 22 counts milliseconds.
    EXPECT_EQ(DateConvert::DateTimeFromNonce("3e7fffff") - DateConvert::startTime(),
              std::chrono::milliseconds(249));
    EXPECT_THROW(DateConvert::DateTimeFromNonce("xyz"), std::invalid_argument);

    // With the clock held still, the time read here equals the one the helpers read later, so the
    // ages are exact.
    ManualClock clock;
    const auto now = clock::wallNow();
    // The texts mean just now, minutes ago, hours ago and days ago. Partial units are cut, so 50
    // hours count as 2 days; at four days a ten-byte date replaces the count.
    EXPECT_EQ(DateConvert::DateStringFromNow(now - std::chrono::seconds(30)), "刚刚");
    EXPECT_EQ(DateConvert::DateStringFromNow(now - std::chrono::minutes(5)), "5分钟前");
    EXPECT_EQ(DateConvert::DateStringFromNow(now - std::chrono::hours(2)), "2小时前");
    EXPECT_EQ(DateConvert::DateStringFromNow(now - std::chrono::hours(50)), "2天前");
    EXPECT_EQ(DateConvert::DateStringFromNow(now - std::chrono::hours(24 * 4)).size(), 10u);

    EXPECT_EQ(DateConvert::DateTimeString(now, true).size(), 5u); // HH:mm
    // For yesterday the second argument decides whether something follows the word; with true, a
    // space and more text do.
    EXPECT_TRUE(DateConvert::DateTimeString(now - std::chrono::hours(24), false) == "昨天");
    EXPECT_TRUE(DateConvert::DateTimeString(now - std::chrono::hours(24), true).starts_with("昨天 "));
    // 800 days are more than two years, so the date falls in another calendar year whatever day
    // the clock shows, and the text has to name the year.
    EXPECT_NE(DateConvert::DateTimeString(now - std::chrono::hours(24 * 800), false).find("年"),
              std::string::npos);
}

// Writes the time as UTC text in the form GetFutureTimeFromNow reads, cutting anything below a
// second. The buffer of 32 holds the 19 characters and the terminator.
std::string utcText(WallTime time) {
    const auto seconds = std::chrono::system_clock::to_time_t(time);
    std::tm calendar{};
    gmtime_r(&seconds, &calendar);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &calendar);
    return text;
}

TEST(DateConvert, TimeLeftUntilAFutureTime) {
    using namespace std::chrono;
    ManualClock clock;
    // utcText cuts fractions, so a time with a fraction would make the nine-second case come out
    // as eight.
    const auto now = clock::wallNow(); // a whole second
    struct Case {
        Duration ahead;
        const char* text;
    };
    // At most two neighbouring units are shown, starting with the largest: 2 days 3 hours 4
    // minutes loses its minutes, and 5 hours 6 minutes 7 seconds its seconds. Zero and past times
    // both read as just now.
    for (const auto& [ahead, text] : std::vector<Case>{{days(2) + hours(3) + minutes(4), "2天3小时"},
                                                       {hours(5) + minutes(6) + seconds(7), "5小时6分钟"},
                                                       {minutes(1) + seconds(2), "1分钟2秒"},
                                                       {seconds(9), "9秒"},
                                                       {seconds(0), "刚刚"},
                                                       {-hours(30), "刚刚"}}) {
        EXPECT_EQ(DateConvert::GetFutureTimeFromNow(utcText(now + ahead)), text);
    }
    EXPECT_EQ(DateConvert::GetFutureTimeFromNow(""), "");
    EXPECT_THROW(DateConvert::GetFutureTimeFromNow("tomorrow"), std::invalid_argument);
}

TEST(RecordUtils, NamesVideosByTheTimeAndRemakesTheAlbum) {
    testing::TemporaryFolder folder;
    app_paths::set({.persistentData = folder.path()});
    ManualClock clock;
    const auto first = RecordUtils::getVideoName();
    // The name ends in milliseconds, so a step of one is enough to make the next name differ.
    clock.advance(std::chrono::milliseconds(1));
    const auto second = RecordUtils::getVideoName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with("My_Videos_"));
    // Only the length of this sample matters: the parts are padded to fixed widths, so every such
    // name is equally long.
    EXPECT_EQ(first.size(), std::string("My_Videos_2024_03_05_14_07_09_123").size());

    // Asking for a path must create the album folder again after it has been deleted.
    std::filesystem::remove_all(folder / "Album");
    EXPECT_EQ(RecordUtils::getVideoPath(first), folder / "Album" / (first + ".mp4"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Album"));
    EXPECT_EQ(RecordUtils::getPreviewImagePath(first).extension(), ".jpg");
}

TEST(CStringUtils, SmallTexts) {
    // Zero gives the caller's placeholder, thousands get one decimal, and 10001 is already shown
    // only as "10k+".
    EXPECT_EQ(CStringUtils::CountToString(0, "-"), "-");
    EXPECT_EQ(CStringUtils::CountToString(999, "-"), "999");
    EXPECT_EQ(CStringUtils::CountToString(1500, "-"), "1.5k");
    EXPECT_EQ(CStringUtils::CountToString(10001, "-"), "10k+");
    EXPECT_EQ(CStringUtils::FileSize(512), "512B");
    // Units step by 1024: 1536 / 1024 = 1.50, and 3 << 20 is exactly three times 1024 * 1024.
    // Plain bytes carry no decimals.
    EXPECT_EQ(CStringUtils::FileSize(1536), "1.50K");
    EXPECT_EQ(CStringUtils::FileSize(3 << 20), "3.00M");
    // Takes the capital initials of two words and skips extra spaces. A first character outside
    // the Latin letters stands alone, with an emoji kept whole, and a second initial of that kind
    // is left out.
    EXPECT_EQ(CStringUtils::genAvatarName("  ada   lovelace "), "AL");
    EXPECT_EQ(CStringUtils::genAvatarName("小明 wang"), "小");
    EXPECT_EQ(CStringUtils::genAvatarName("😀 x"), "😀");
    EXPECT_EQ(CStringUtils::genAvatarName("a 小"), "A");
    EXPECT_EQ(CStringUtils::genAvatarName(" "), "");
    // The second argument is the fallback. It is returned for empty text and for text that is not
    // hexadecimal to its end, so "fg" does not count as 0xf.
    EXPECT_EQ(CStringUtils::hexToLong("ff", 1), 255);
    EXPECT_EQ(CStringUtils::hexToLong("", 1), 1);
    EXPECT_EQ(CStringUtils::hexToLong("fg", 1), 1);
    // Every occurrence is replaced, not just the one at the start.
    EXPECT_EQ(CStringUtils::httpToHttps("http://a http://b"), "https://a https://b");
    EXPECT_TRUE(CStringUtils::isUrl("https://a"));
    EXPECT_FALSE(CStringUtils::isUrl("ftp://a"));
    EXPECT_FALSE(CStringUtils::isSlug(""));
    // These 24 lowercase hexadecimal digits do not count as a slug, but one capital among them is
    // enough to make the text a slug.
    EXPECT_FALSE(CStringUtils::isSlug("abcdefabcdefabcdefabcdef"));
    EXPECT_TRUE(CStringUtils::isSlug("abcdefabcdefabcdefabcdeF"));
    EXPECT_TRUE(CStringUtils::isSlug("short"));
    EXPECT_TRUE(CStringUtils::IsLetterOrNumber("Ab9"));
    EXPECT_FALSE(CStringUtils::IsLetterOrNumber(""));
    EXPECT_FALSE(CStringUtils::IsLetterOrNumber("a b"));
    EXPECT_FALSE(CStringUtils::IsLetterOrNumber("é"));
    EXPECT_TRUE(CStringUtils::IsLowercaseLetterOrNumber("ab9"));
    EXPECT_FALSE(CStringUtils::IsLowercaseLetterOrNumber("aB9"));
}

TEST(JsonHelper, TakesAnyValueAsAMapAndWrapsLists) {
    // An object passes through unchanged and a string is parsed as JSON first. Other values such
    // as 5 or null give an empty object, but a string that holds a list or cannot be parsed
    // throws.
    EXPECT_EQ(JsonHelper::ToDictionary(Json{{"a", 1}}), (Json{{"a", 1}}));
    EXPECT_EQ(JsonHelper::ToDictionary(Json(R"({"b":[2]})")), (Json{{"b", {2}}}));
    EXPECT_EQ(JsonHelper::ToDictionary(Json(5)), Json::object());
    EXPECT_EQ(JsonHelper::ToDictionary(Json()), Json::object());
    EXPECT_THROW(JsonHelper::ToDictionary(Json("[1]")), JsonError);
    EXPECT_THROW(JsonHelper::ToDictionary(Json("not json")), JsonError);

    // Lists are wrapped in an object under "Items", and FromJson expects the same wrapper: without
    // the key the result is empty, while a bare list throws.
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), R"({"Items":[1,2]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1}, true), "{\n    \"Items\": [\n        1\n    ]\n}");
    EXPECT_EQ(JsonHelper::FromJson<std::string>(R"({"Items":["x","y"]})"),
              (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(JsonHelper::FromJson<int>("{}").empty());
    EXPECT_THROW(JsonHelper::FromJson<int>("[1]"), JsonError);
}

TEST(CCollectionUtils, MissingAndEmptyAreAlike) {
    const std::optional<std::vector<int>> missing;
    const std::optional<std::vector<int>> empty = std::vector<int>{};
    const std::optional<std::vector<int>> one = std::vector<int>{1};
    EXPECT_TRUE(CCollectionUtils::isNullOrEmpty(missing));
    EXPECT_TRUE(CCollectionUtils::isNullOrEmpty(empty));
    EXPECT_TRUE(CCollectionUtils::isNotNullAndEmpty(one));
}

} // namespace
} // namespace pelmora::core
