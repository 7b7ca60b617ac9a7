// What every fuzz target defines: the function that takes one input, and the inputs it starts
// from. The same target is built twice: with libFuzzer for the long runs (tests/fuzz/run), and
// with the seeded driver of driver.cpp, which the tests run for a few seconds.
//
// A target answers bad bytes with the error its reader documents; anything else (a crash, a
// sanitizer report, another exception) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace pelmora::fuzzing {

using Input = std::vector<std::uint8_t>;

// Good inputs, or nearly good ones, that reach deep into the reader.
std::vector<Input> seeds();

inline Input inputOf(std::string_view text) {
    return {text.begin(), text.end()};
}

inline Input inputOf(std::span<const std::byte> bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return {data, data + bytes.size()};
}

} // namespace pelmora::fuzzing
