/*
 * Checks a slot that passes the newest value from a writer to a reader and drops the older ones.
 * The writer fills back() and then calls publish(); the reader gets a pointer, or null if nothing
 * new was published since the last take.
 */
#include "platform/media/newest_value.h"

#include <gtest/gtest.h>

#include <thread>

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;

void publish(NewestValue<int>& values, int value) {
    values.back() = value;
    values.publish();
}

TEST(NewestValue, TakesOnlyTheNewestOfWhatWasPublished) {
    NewestValue<int> values;
    EXPECT_EQ(values.take(), nullptr);
    for (int value = 1; value <= 4; ++value)
        publish(values, value);
    const int* taken = values.take();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 4);
    EXPECT_EQ(values.take(), nullptr);
}

TEST(NewestValue, ATakenValueStaysUnchangedWhileTheWriterGoesOn) {
    NewestValue<int> values;
    publish(values, 1);
    const int* held = values.take();
    ASSERT_NE(held, nullptr);
    for (int value = 2; value <= 9; ++value)
        publish(values, value);
    // Eight more values were published meanwhile, so the writer must never reuse the storage the
    // reader holds.
    EXPECT_EQ(*held, 1);
    const int* next = values.take();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next, 9);
    EXPECT_NE(next, held);
}

TEST(NewestValue, DiscardForgetsWhatWasNotTaken) {
    NewestValue<int> values;
    publish(values, 1);
    values.discard();
    EXPECT_EQ(values.take(), nullptr);
}

TEST(NewestValue, AWaitingReaderWakesForAValueFromAnotherThread) {
    NewestValue<int> values;
    EXPECT_EQ(values.waitAndTake(1ms), nullptr);
    // The value may arrive before or during the wait; both must give 7, so the order of the
    // threads does not matter.
    std::thread writer([&] { publish(values, 7); });
    const int* taken = values.waitAndTake(10s);
    writer.join();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

} // namespace
} // namespace pelmora::media
