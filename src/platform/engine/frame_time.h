// The frame's clock: frame counter, frame time and the frame rate the app asks for.
//
// Values are taken from the app's clock (platform/base/clock.h) when a frame starts and stay the
// same for the whole frame.
//
// Main thread only.
#pragma once

namespace pelmora::engine {

class Time {
public:
    // Frames begun since start; 0 before the first.
    static int frameCount();
    // Seconds since start, as of the start of this frame.
    static float time();
    // Seconds between the start of the previous frame and this one; 0 in the first frame and at
    // most maximumDeltaTime, so that a stall does not throw everything far ahead.
    static float deltaTime();
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;

    // The frame rate the host aims for; -1 (the default) is the platform's own, 60.
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);
};

} // namespace pelmora::engine
