// Throws reply bodies at reply decoding, as every kind of reply. The first byte says what the rest
// is: when it is even, the body as the server would send it; when odd, the plain reply text, which
// the target seals first, so that damage reaches the readers behind the cipher. Each decoding
// must give a record or throw a std::exception.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "reply_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelmora::core::fuzzing;
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Summary summary;
    decodeAsEveryReply(data[0] % 2 == 0 ? text : sealedReply(text), summary);
    return 0;
}

std::vector<pelmora::fuzzing::Input> pelmora::fuzzing::seeds() {
    std::vector<Input> seeds;
    for (const char* sample : pelmora::core::fuzzing::sampleReplies()) {
        seeds.push_back(inputOf(std::string("s") + sample));
        seeds.push_back(inputOf(std::string("b") + pelmora::core::fuzzing::sealedReply(sample)));
    }
    return seeds;
}
