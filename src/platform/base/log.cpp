/*
 * Filters messages by a minimum level, folds immediate repeats into a count and passes the rest to
 * a replaceable sink, or to standard error when none is set. One mutex guards the sink and the
 * repeat record; emit() and flushRepeats() expect the caller to hold it. The sink therefore runs
 * under the lock and must not write to the log itself.
 */
#include "platform/base/log.h"

#include <fmt/core.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pelmora::log {
namespace {

struct Repeat {
    Level level = Level::Info;
    std::string text;
    std::size_t times = 0;
};

std::mutex mutex;
Sink sink;
Repeat last;
std::atomic<bool> debugSwitch{true};

Level initialMinimum() {
    const char* setting = std::getenv("PELMORA_LOG");
    return setting && std::string_view(setting) == "debug" ? Level::Debug : Level::Info;
}

std::atomic<Level> minimum{initialMinimum()};

void emit(Level level, std::string_view text) {
    if (sink) {
        sink(level, text);
        return;
    }
    // The precision argument is needed because a string_view need not end in a null; the level
    // names are literals, so they do.
    std::fprintf(stderr, "%s %.*s\n", levelName(level).data(), static_cast<int>(text.size()), text.data());
}

void flushRepeats() {
    // The first copy is already out: three equal lines give the line itself, then "2 times more".
    if (last.times > 1) {
        emit(last.level, fmt::format("(the line above {} times more)", last.times - 1));
    }
    last.times = 0;
}

} // namespace

std::string_view levelName(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "?";
}

void write(Level level, std::string_view message) {
    if (level < minimum.load())
        return;
    std::lock_guard lock(mutex);
    // A count of 0 means no line is remembered, so even an empty Info message, equal to the
    // default record, is written.
    if (last.times > 0 && last.level == level && last.text == message) {
        ++last.times;
        return;
    }
    flushRepeats();
    emit(level, message);
    last = {level, std::string(message), 1};
}

void setDebugEnabled(bool enabled) {
    debugSwitch = enabled;
}
void debugMessage(std::string_view message) {
    if (debugSwitch)
        write(Level::Info, message);
}
void debugError(std::string_view message) {
    if (debugSwitch)
        write(Level::Error, message);
}

struct Capture::State {
    std::vector<Line> lines;
    Sink previous;
    Level previousMinimum;
};

Capture::Capture() : state_(new State) {
    std::lock_guard lock(mutex);
    // Must come before the swap: the count goes to the sink that got the line, and the capture's
    // first line is not swallowed as a repeat.
    flushRepeats();
    state_->previous = std::move(sink);
    state_->previousMinimum = minimum;
    minimum = Level::Debug;
    sink = [state = state_](Level level, std::string_view text) {
        state->lines.push_back({level, std::string(text)});
    };
}

Capture::~Capture() {
    std::lock_guard lock(mutex);
    last.times = 0;
    // Nested captures must end in reverse order, since each restores what it found.
    sink = std::move(state_->previous);
    minimum = state_->previousMinimum;
    delete state_;
}

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard lock(mutex);
    return state_->lines;
}

bool Capture::contains(std::string_view text) const {
    return count(text) > 0;
}

std::size_t Capture::count(std::string_view text) const {
    std::lock_guard lock(mutex);
    std::size_t found = 0;
    for (const auto& line : state_->lines)
        found += line.text.find(text) != std::string::npos;
    return found;
}

} // namespace pelmora::log
