#include <gtest/gtest.h>

#include "reply_fuzzing.h"

namespace pelmora::core::fuzzing {
namespace {

TEST(ReplyFuzzing, EveryGeneratedReplyDecodesOrIsRejected) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        const Summary summary = fuzzReplies(seed, 150);
        EXPECT_EQ(summary.decoded + summary.rejected, summary.inputs * 9);
        // The run reaches both outcomes, so it exercises more than the first check.
        EXPECT_GT(summary.decoded, 0);
        EXPECT_GT(summary.rejected, 0);
    }
}

} // namespace
} // namespace pelmora::core::fuzzing
