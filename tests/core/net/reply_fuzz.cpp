// reply_fuzz [SEED [INPUTS]]: a long run of the reply-decoding fuzzer, for a sanitizer build.
#include <cstdio>
#include <cstdlib>

#include "reply_fuzzing.h"

int main(int argc, char** argv) {
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const int inputs = argc > 2 ? std::atoi(argv[2]) : 100000;
    const auto summary = pelmora::core::fuzzing::fuzzReplies(seed, inputs);
    std::printf("%d inputs: %d decodings gave a record, %d were rejected\n", summary.inputs, summary.decoded,
                summary.rejected);
    return 0;
}
