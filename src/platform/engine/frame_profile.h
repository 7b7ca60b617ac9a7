// Where the main thread's time goes, frame after frame, when someone asks: each kind of component's
// updates by its type, the rendering, what runs after the rendering, and whatever the host adds
// (the interface). Off by default, and then it costs one test per call. The benchmarks read it.
//
// The sections named "GL …" time the calls into the OpenGL driver (drawing, uploads, reading back,
// swapping); they lie within the others, so that a frame's own work is its sections less those.
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::engine::frame_profile {

void setEnabled(bool enabled);
bool enabled();

struct Section {
    std::string name;
    std::chrono::nanoseconds total{0};
    std::int64_t calls = 0;
};
// Every section timed since the last reset, the longest first.
std::vector<Section> sections();
void reset();
void add(std::string_view name, std::chrono::nanoseconds elapsed);

inline constexpr std::string_view kDriverPrefix = "GL ";
inline bool insideDriver(std::string_view name) {
    return name.starts_with(kDriverPrefix);
}

// Times its own life under the name while profiling is on.
class Scope {
public:
    explicit Scope(std::string_view name)
        : name_(name),
          start_(enabled() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{}) {}
    ~Scope() { end(); }
    // Stops timing before the end of the scope.
    void end() {
        if (start_ != std::chrono::steady_clock::time_point{})
            add(name_, std::chrono::steady_clock::now() - start_);
        start_ = {};
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::string_view name_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace pelmora::engine::frame_profile
