/*
 * Checks the small helpers for text, GUIDs, logging and the main queue. Log settings, the queue
 * and the time zone belong to the whole process, so the tests clear or set them before relying on
 * them. Time in the queue test moves only through the manual clock.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include "platform/base/guid.h"
#include "platform/base/log.h"
#include "platform/base/main_queue.h"

namespace pelmora {
namespace {

TEST(Text, TrimsUnicodeSpaceAndChangesCaseInvariantly) {
    // Besides ASCII blanks this trims U+3000, the wide Chinese space, and U+00A0, the no-break
    // space.
    EXPECT_EQ(text::trim("\u3000\t 张三 \u00a0\n"), "张三");
    EXPECT_EQ(text::trim("   "), "");
    EXPECT_EQ(text::toLower("ÄBC Straße"), "äbc straße");
    EXPECT_EQ(text::toUpper("dev"), "DEV");
    // Counts characters, not bytes: the two Chinese ones take three bytes each in UTF-8, eight
    // bytes in all.
    EXPECT_EQ(text::characterCount("原声ab"), 4u);
}

TEST(Text, ParsesOnlyWholeFiniteNumbers) {
    EXPECT_EQ(text::parseInteger("42"), 42);
    EXPECT_EQ(text::parseInteger("+7"), 7);
    EXPECT_FALSE(text::parseInteger("4x"));
    EXPECT_FALSE(text::parseInteger(""));
    EXPECT_EQ(text::parseNumber("-0.5"), -0.5);
    EXPECT_FALSE(text::parseNumber("1e999"));
    EXPECT_FALSE(text::parseNumber("nan"));
    EXPECT_EQ(text::formatNumber(0.8), "0.8");
}

TEST(Text, FormatsLocalTimeByPattern) {
    setenv("TZ", "UTC", 1);
    tzset();
    const auto time = WallTime(std::chrono::milliseconds(1767225600123)); // 2026-01-01 00:00:00.123
    // The single M, y, d and s in "My_Videos" stay as they are; only the longer groups are filled
    // in.
    EXPECT_EQ(text::formatLocalTime(time, "My_Videos_yyyy_MM_dd_HH_mm_ss_fff"),
              "My_Videos_2026_01_01_00_00_00_123");
}

TEST(Guid, WritesTheFirstThreeGroupsByteReversed) {
    Guid::Bytes bytes;
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    // Bytes 00 01 02 03 are written as 03020100 and 04 05 as 0504, while the last two groups keep
    // their order.
    EXPECT_EQ(Guid(bytes).text(), "03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_NE(Guid::make(), Guid::make());
    EXPECT_EQ(Guid::make().text().size(), 36u);
}

TEST(Log, ARepeatedLineIsWrittenOnceWithItsCount) {
    log::Capture capture;
    for (int i = 0; i < 100; ++i)
        log::error("no camera frame");
    // A different line ends the run of repeats; the count of 99 leaves out the first, which was
    // written in full.
    log::info("camera back");
    EXPECT_EQ(capture.count("no camera frame"), 1u);
    EXPECT_TRUE(capture.contains("99 times more"));
    log::setDebugEnabled(false);
    log::debugMessage("hidden");
    log::setDebugEnabled(true);
    EXPECT_FALSE(capture.contains("hidden"));
}

TEST(MainQueue, RunsPostedTasksAndDueTimersInOrder) {
    ManualClock clock;
    main_queue::clear();
    std::string order;
    main_queue::postAfter(std::chrono::seconds(1), [&] { order += "b"; });
    const auto cancelled = main_queue::postAfter(std::chrono::seconds(1), [&] { order += "x"; });
    main_queue::postAfter(std::chrono::seconds(1), [&] { order += "c"; });
    // Posted last but due at once, so it runs first. Its exception must not stop the queue from
    // running the later timers.
    main_queue::post([&] {
        order += "a";
        throw std::runtime_error("ignored");
    });
    main_queue::cancel(cancelled);
    log::Capture capture;
    main_queue::runDue();
    EXPECT_EQ(order, "a");
    clock.advance(std::chrono::seconds(1));
    main_queue::runDue();
    EXPECT_EQ(order, "abc");
}

} // namespace
} // namespace pelmora
