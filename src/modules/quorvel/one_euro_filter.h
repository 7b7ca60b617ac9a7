// A low-pass filter whose cut-off rises with the speed of the signal: it steadies a still signal
// and follows a fast one without lag. It can learn how noisy its signal is and take no speed below
// that noise for movement.
#pragma once

#include <cmath>
#include <numbers>

namespace pelmora::quorvel {

struct OneEuroSettings {
    float minimumCutoff = 1.0f;    // hertz, for a still signal
    float speedCoefficient = 0.0f; // added hertz per unit of speed a second
    float derivativeCutoff = 1.0f; // hertz, for the speed estimate
    // Speeds below this many times the signal's own frame-to-frame noise count as still, so that a
    // noisy signal is not taken for a moving one; 0 leaves speeds as they are.
    float noiseAllowance = 0.0f;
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
            last_ = value;
            speed_ = 0;
            noise_ = 0;
            return value_;
        }
        const float step = value - last_;
        last_ = value;
        speed_ += lowPassShare(settings_.derivativeCutoff, seconds) * ((value - value_) / seconds - speed_);
        float speed = std::abs(speed_);
        if (settings_.noiseAllowance > 0) {
            // The typical step, learned over a couple of seconds; steps far above it are movement.
            const float clipped = noise_ > 0 ? std::min(std::abs(step), 3 * noise_) : std::abs(step);
            noise_ += lowPassShare(kNoiseLearning, seconds) * (clipped - noise_);
            speed = std::max(0.0f, speed - settings_.noiseAllowance * noise_ / seconds);
        }
        const float cutoff = settings_.minimumCutoff + settings_.speedCoefficient * speed;
        value_ += lowPassShare(cutoff, seconds) * (value - value_);
        return value_;
    }

    float value() const { return value_; }
    void reset() { started_ = false; }

private:
    static constexpr float kNoiseLearning = 0.1f; // hertz

    OneEuroSettings settings_;
    bool started_ = false;
    float value_ = 0;
    float speed_ = 0;
    float last_ = 0;
    float noise_ = 0;
};

} // namespace pelmora::quorvel
