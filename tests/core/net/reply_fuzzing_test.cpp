#include <gtest/gtest.h>

#include "core/net/rest_api.h"
#include "platform/base/json.h"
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

TEST(ReplyFuzzing, AReplyNestedDeeperThanAnyRecordIsRejectedBeforeItIsRead) {
    // The records' readers recurse as deep as the text nests: this depth would run out of stack.
    std::string deep;
    for (int level = 0; level < 100000; ++level)
        deep += R"({"slots":[{"loadableAssets":[)";
    deep += "{}";
    for (int level = 0; level < 100000; ++level)
        deep += "]}]}";
    const std::string body = sealedReply(R"({"code":20000,"assets":[)" + deep + "]}");
    EXPECT_THROW(DecodeReply<AssetsResponse>(body), JsonError);
}

} // namespace
} // namespace pelmora::core::fuzzing
