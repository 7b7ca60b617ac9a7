// The log: one line per message, with a level, to standard error or to whoever listens.
//
// The engine's own log is always on. The app's debug log goes through the same sink but only while
// the debug switch is on (the production environment turns it off). A line that repeats at once is
// written once; the count follows when another line comes, so a failure that repeats every frame
// does not flood the log.
//
// Any thread may write; lines are never interleaved.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::log {

enum class Level { Debug, Info, Warning, Error };

std::string_view levelName(Level level);

void write(Level level, std::string_view message);

inline void debug(std::string_view message) {
    write(Level::Debug, message);
}
inline void info(std::string_view message) {
    write(Level::Info, message);
}
inline void warning(std::string_view message) {
    write(Level::Warning, message);
}
inline void error(std::string_view message) {
    write(Level::Error, message);
}

// The app's debug log facility: written only while the debug switch is on.
void setDebugEnabled(bool enabled);
void debugMessage(std::string_view message);
void debugError(std::string_view message);

using Sink = std::function<void(Level, std::string_view)>;

// Collects every line written while it lives, instead of printing it; for tests.
class Capture {
public:
    struct Line {
        Level level;
        std::string text;
    };

    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;

private:
    struct State;
    State* state_;
};

} // namespace pelmora::log
