// Throws generated reply bodies at reply decoding: random bytes, cipher records with damaged
// fields, replies sealed under another pass phrase, and well-formed replies with values of the
// wrong kind, cut short or nested far too deep. Each must decode or throw a std::exception;
// anything else ends the process, and the sanitizers see the rest.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pelmora::core::fuzzing {

struct Summary {
    int inputs = 0;
    int decoded = 0;  // decodings that gave a record
    int rejected = 0; // decodings that threw a std::exception
};

// Plain replies of every kind that the server sends.
std::span<const char* const> sampleReplies();

// Decodes the body as each kind of reply; the summary counts the outcomes.
void decodeAsEveryReply(const std::string& body, Summary& summary);

// The text sealed as the server seals a reply, with the shared values in use (set as below).
std::string sealedReply(const std::string& plain);

// Uses the shared values in Config::CurrentSettings(); sets test values when none are set.
Summary fuzzReplies(std::uint64_t seed, int inputs);

} // namespace pelmora::core::fuzzing
