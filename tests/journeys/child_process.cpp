/*
 * Runs another program as a child and talks with it one way, over a pipe. The constructor wires
 * the child's descriptors and starts it; reportStep, called inside the child, writes lines that
 * nextStep takes out in the parent. A pid_ of -1 means there is no child left to signal or reap,
 * and a steps_ of -1 means the pipe has reached its end, though whole lines may still be waiting
 * in pending_. Both wait and stepsFor read through nextStep, so a line taken by one is gone for
 * the others.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pelmora::journeys {
namespace {

constexpr int kStepDescriptor = 3;
// Set in the child's environment, so that a test run by hand never writes to a descriptor 3 of
// someone else's.
constexpr const char* kStepVariable = "PELMORA_JOURNEY_STEPS";

// The pointers lead into the strings of the caller, which must stay alive and unchanged until the
// spawn is done. The closing null is how the spawn call finds the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

using Clock = std::chrono::steady_clock;

// Fractions are cut off, so 1.5 ms left gives 1, and a deadline already past gives 0. It must not
// go negative, because poll takes a negative timeout as no limit at all.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, const Environment& environment,
                           const std::filesystem::path& output) {
    // A map keeps one value for each name, so a variable given by the caller replaces the
    // inherited one instead of standing beside it.
    std::map<std::string, std::string> variables;
    for (char** each = environ; *each; ++each) {
        const std::string entry(*each);
        // Only the first equals sign separates: "A=b=c" gives the name "A" and the value "b=c".
        const auto equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    // Set after the caller's variables, so that none of them can replace it.
    variables[kStepVariable] = std::to_string(kStepDescriptor);
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);

    int pipe[2];
    // Close-on-exec keeps both ends out of programs started later; a write end left open in
    // another process would hide the end of this child's steps.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order they were added. Standard output is already the file here, so
    // errors share its offset and the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The copy on descriptor 3 lacks the close-on-exec flag, so it stays open in the started
    // program.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], kStepDescriptor);
    auto argv = pointers(arguments);
    auto envp = pointers(entries);
    const int failed = posix_spawnp(&pid_, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // The spawn call returns its error number rather than setting errno. The destructor does not
    // run when a constructor throws, so the read end is closed here.
    if (failed != 0) {
        ::close(pipe[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + arguments.front() + ": " + std::strerror(failed));
    }
    steps_ = pipe[0];
}

ChildProcess::~ChildProcess() {
    kill();
    if (steps_ >= 0)
        ::close(steps_);
}

std::optional<std::string> ChildProcess::nextStep(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Buffered lines come first, even after the pipe has ended or the time has run out. One
        // read may bring several lines or part of one; the rest waits in pending_.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (steps_ < 0)
            return std::nullopt;
        pollfd wanted{.fd = steps_, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&wanted, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[512];
        const auto count = ::read(steps_, chunk, sizeof chunk);
        // End of stream or a read error closes the pipe, and the loop goes round once more to look
        // at the buffer. Text without a final line break is not returned.
        if (count <= 0) {
            ::close(steps_);
            steps_ = -1;
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(count));
    }
}

std::vector<std::string> ChildProcess::stepsFor(std::chrono::milliseconds time) {
    const auto deadline = Clock::now() + time;
    std::vector<std::string> steps;
    while (Clock::now() < deadline) {
        auto step = nextStep(std::chrono::milliseconds(millisecondsUntil(deadline)));
        // No step can mean a timeout or the end of the pipe; steps_ tells the two apart.
        if (step)
            steps.push_back(std::move(*step));
        else if (steps_ < 0)
            break;
    }
    return steps;
}

void ChildProcess::kill() {
    // Besides making a second call harmless, this keeps -1 from reaching the system's kill, where
    // it would address every process we may signal.
    if (pid_ < 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (pid_ < 0)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs. The check comes before the
        // deadline, so even a zero timeout notices a child that has already ended.
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // The child is reaped now and its number may be reused, so the destructor must not
            // signal it.
            pid_ = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        // Its step lines are read meanwhile, so that a full pipe never holds it up.
        nextStep(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> thisTest(const std::string& filter) {
    // The link names the running binary itself, whatever the working directory or the name it was
    // started by.
    return {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter,
            "--gtest_also_run_disabled_tests"};
}

void reportStep(const std::string& step) {
    if (!std::getenv(kStepVariable))
        return;
    const std::string line = step + "\n";
    // A short line on a pipe is written whole.
    [[maybe_unused]] const auto written = ::write(kStepDescriptor, line.data(), line.size());
}

std::pair<int, std::string> runToEnd(std::vector<std::string> arguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-output-XXXXXX").string();
    // Replaces the X's in the pattern in place and creates the file, which reserves the name; the
    // child then opens it by that name and truncates it.
    const int file = ::mkstemp(pattern.data());
    if (file < 0)
        throw std::runtime_error("cannot make a file for a program's output");
    ::close(file);
    const std::filesystem::path output(pattern);
    int status = -1;
    {
        // The inner scope ends the child before its output is read. A child that outlasts five
        // minutes is killed there and, like one ended by a signal, gives status -1.
        ChildProcess child(std::move(arguments), {}, output);
        status = child.wait(std::chrono::minutes(5)).value_or(-1);
    }
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(output);
    return {status, text.str()};
}

} // namespace pelmora::journeys
