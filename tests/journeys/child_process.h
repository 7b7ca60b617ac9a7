// Programs that a whole-app test starts beside itself: this test program again on one journey,
// which may be killed at any moment, and the tools that judge what it left behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::journeys {

using Environment = std::vector<std::pair<std::string, std::string>>;

class ChildProcess {
public:
    // Starts the program with these arguments and this environment added to ours; its output and
    // errors go to `output`. The child writes its steps as lines to descriptor 3 (reportStep).
    // Throws std::runtime_error when it cannot start.
    ChildProcess(std::vector<std::string> arguments, const Environment& environment,
                 const std::filesystem::path& output);
    // Kills it when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next step line, without its line break; none when the child ended or the time ran out.
    std::optional<std::string> nextStep(std::chrono::milliseconds timeout);
    // Reads steps until the time has passed or the child has ended; returns those it read.
    std::vector<std::string> stepsFor(std::chrono::milliseconds time);
    // SIGKILL, at once, and waits for it to be gone.
    void kill();
    // Its exit status once it has ended by itself, or none when it was killed or the time ran out.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int steps_ = -1;
    std::string pending_;
};

// This test program on one test (disabled tests included), as a child.
std::vector<std::string> thisTest(const std::string& filter);

// In a child started by ChildProcess: writes the step for the parent to read.
void reportStep(const std::string& step);

// Runs the program to its end and returns its exit status and its output and errors together.
std::pair<int, std::string> runToEnd(std::vector<std::string> arguments);

} // namespace pelmora::journeys
