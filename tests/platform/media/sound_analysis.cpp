/*
 * Correlates samples with one frequency at a time, builds a peak search on that, and separately
 * counts quiet windows by their loudness.
 */
#include "sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace pelmora::testing {

// Sums the samples against a rotating unit vector. A full-scale sine of this frequency adds up to
// about n/2, squared n²/4, and dividing by n² leaves 1/4 whatever the length.
double powerAt(std::span<const float> samples, double frequency, double rate) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) *
               std::polar(1.0, -2 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
    return std::norm(sum) / (static_cast<double>(samples.size()) * static_cast<double>(samples.size()));
}

double strongestFrequency(std::span<const float> samples, double rate) {
    double best = 0;
    // Below any real power, so the first frequency tried is taken even in silence.
    double bestPower = -1;
    const auto search = [&](double from, double to, double step) {
        for (int index = 0; from + index * step <= to; ++index) {
            const double frequency = from + index * step;
            const double power = powerAt(samples, frequency, rate);
            if (power > bestPower) {
                bestPower = power;
                best = frequency;
            }
        }
    };
    search(100, 2000, 4);
    // Both bounds are worked out before the call, so they stay put while the search moves best.
    search(best - 4, best + 4, 0.25);
    return best;
}

int quietWindows(const Sound& sound, double from, double to) {
    const int window = sound.rate / 50;
    int quiet = 0;
    // A last window that would overrun the range is not counted.
    for (auto start = static_cast<std::size_t>(from * sound.rate);
         start + window <= std::min(sound.samples.size(), static_cast<std::size_t>(to * sound.rate));
         start += window) {
        double sum = 0;
        for (int i = 0; i < window; ++i)
            sum += sound.samples[start + i] * sound.samples[start + i];
        if (std::sqrt(sum / window) < 0.05)
            ++quiet;
    }
    return quiet;
}

} // namespace pelmora::testing
