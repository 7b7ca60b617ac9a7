// A low-pass filter whose cut-off rises with the speed of the signal: it steadies a still signal
// and follows a fast one without lag.
#pragma once

#include <cmath>
#include <numbers>

namespace pelmora::quorvel {

struct OneEuroSettings {
    float minimumCutoff = 1.0f;    // hertz, for a still signal
    float speedCoefficient = 0.0f; // added hertz per unit of speed a second
    float derivativeCutoff = 1.0f; // hertz, for the speed estimate
};

// The share of the new value that a first-order low-pass at `cutoff` hertz takes after `seconds`.
inline float lowPassShare(float cutoff, float seconds) {
    const float tau = 1.0f / (2 * std::numbers::pi_v<float> * cutoff);
    return 1.0f / (1.0f + tau / seconds);
}

class OneEuroFilter {
public:
    OneEuroFilter() = default;
    explicit OneEuroFilter(OneEuroSettings settings) : settings_(settings) {}

    float filter(float value, float seconds) {
        if (!started_ || !(seconds > 0)) {
            started_ = true;
            value_ = value;
            speed_ = 0;
            return value_;
        }
        speed_ += lowPassShare(settings_.derivativeCutoff, seconds) * ((value - value_) / seconds - speed_);
        const float cutoff = settings_.minimumCutoff + settings_.speedCoefficient * std::abs(speed_);
        value_ += lowPassShare(cutoff, seconds) * (value - value_);
        return value_;
    }

    float value() const { return value_; }
    void reset() { started_ = false; }

private:
    OneEuroSettings settings_;
    bool started_ = false;
    float value_ = 0;
    float speed_ = 0;
};

} // namespace pelmora::quorvel
