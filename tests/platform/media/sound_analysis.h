// What tests hear in a sound: the power of one frequency, the strongest frequency, and the silent
// stretches.
#pragma once

#include <span>

#include "recording_reader.h"

namespace pelmora::testing {

// The power of the frequency in the samples, 1/4 for a full-scale sine of it.
double powerAt(std::span<const float> samples, double frequency, double rate);

// The strongest frequency between 100 and 2000 Hz, to within a quarter of a hertz.
double strongestFrequency(std::span<const float> samples, double rate);

// Windows of 20 ms between `from` and `to` seconds in which the sound is (nearly) silent: a gap
// left by a pause or a jump.
int quietWindows(const Sound& sound, double from, double to);

} // namespace pelmora::testing
