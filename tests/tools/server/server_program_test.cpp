/*
 * Runs the server program as a separate process and checks what only a whole process can show: its
 * printed lines, exit codes and file permissions. Child starts it with standard output on a pipe,
 * hands out whole lines and collects the exit code. The main test starts the program twice on one
 * data folder, waits for the listening line, sends a signed request and reads the SMS code from
 * the output. The other test expects bad options and damaged values to end the program with an
 * error.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX declares kill() here
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>

#include "platform/base/crypto.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "support/temporary_folder.h"

namespace pelmora::server {
namespace {

// The program in a process of its own, its standard output read line by line.
class Child {
public:
    // Taken by value because execv wants pointers to writable characters, and these come from the
    // strings' own buffers. If the pipe cannot be made, pid_ and output_ stay at -1.
    explicit Child(std::vector<std::string> arguments) {
        int output[2];
        if (::pipe(output) != 0)
            return;
        pid_ = ::fork();
        // The new process sends its output to the pipe and drops both variables, so values set in
        // the tester's environment cannot stand in for the program's own. Exit code 127 is reached
        // only when execv fails.
        if (pid_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::unsetenv("PELMORA_PRIVATE_KEY");
            ::unsetenv("PELMORA_DEVICE_CODE");
            std::vector<char*> argv{const_cast<char*>(PELMORA_SERVER_PROGRAM)};
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(PELMORA_SERVER_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        // The parent closes its copy of the write end first; while that stayed open, reading would
        // never see the end of the output.
        output_ = output[0];
    }
    ~Child() {
        // Once the child has been waited for, its pid may belong to another process, so it is not
        // signalled again.
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }

    // The next whole line, or nothing after ten seconds or at the end of the output.
    std::optional<std::string> line() {
        for (;;) {
            // Looks in the buffer before reading, as one read can bring several lines: "a\nb\n"
            // gives "a" now and "b" on the next call without touching the pipe.
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return text;
            }
            pollfd ready{.fd = output_, .events = POLLIN};
            // The ten seconds start afresh for each read, so output that arrives in pieces extends
            // the wait.
            if (::poll(&ready, 1, 10000) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            // At the end of the output, text without a final line break stays in the buffer and is
            // not returned.
            if (count <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    int stop(int signal = SIGTERM) {
        ::kill(pid_, signal);
        return wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Follows the shell's habit for signals: death by SIGKILL, signal 9, gives 137, so it
        // cannot be mistaken for a normal exit with 0.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *exitCode_;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
    // Set once the process has been waited for; the destructor relies on it.
    std::optional<int> exitCode_;
};

std::string valueIn(const std::string& file, const std::string& name) {
    const auto start = file.find(name + "=");
    // Takes 32 characters without looking for the line's end, so it fits only values of that
    // length.
    return start == std::string::npos ? "" : file.substr(start + name.size() + 1, 32);
}

int modeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Keeps the nine permission bits and drops the file type.
    return static_cast<int>(status.st_mode & 0777);
}

TEST(ServerProgram, MakesItsValuesOnceServesOnLoopbackPrintsCodesAndStopsOnSigterm) {
    testing::TemporaryFolder folder;
    const auto data = folder / "data";
    std::string keys;
    // The second run finds the folder of the first and must keep its values. The child is
    // destroyed at the end of each round, so the runs never overlap.
    for (int run = 0; run < 2; ++run) {
        Child server({"--data", data.string(), "--port", "0"});
        // Waiting for this line comes first, as it tells the port and that the program is up
        // before its files are inspected.
        const auto listening = server.line();
        ASSERT_TRUE(listening);
        ASSERT_TRUE(listening->starts_with("pelmora-server listening on http://127.0.0.1:")) << *listening;
        const std::string root = listening->substr(listening->find("http://"));

        const std::string file = files::readText(data / "keys.env");
        if (run == 0)
            keys = file;
        EXPECT_EQ(file, keys) << "the values are made once and kept";
        EXPECT_EQ(modeOf(data / "keys.env"), 0600);
        EXPECT_EQ(modeOf(data), 0700);

        // Ten characters of the first value and the last 22 of the second make a passphrase of 32,
        // which must equal the one the server forms.
        const std::string passphrase = valueIn(file, "PELMORA_PRIVATE_KEY").substr(0, 10) +
                                       valueIn(file, "PELMORA_DEVICE_CODE").substr(10);
        const crypto::Sealed sealed = crypto::seal(R"({"phoneCode":86,"mobile":"13500000000"})", passphrase);
        const std::string payload =
            Json{{"ct", sealed.cipherBase64}, {"iv", sealed.ivHex}, {"s", sealed.saltHex}}.dump();
        const std::string key = crypto::randomText(32, crypto::digitsAndLowerCase);
        // The signature covers the exact payload text, so the payload travels as a string and not
        // as a nested object that could be written out differently.
        const std::string body = Json{
            {"_key", key},
            {"_sign", crypto::md5Hex(payload + key + passphrase)},
            {"_data", payload}}.dump();
        httplib::Client client(root);
        const auto reply = client.Post("/api/users/login/verify-code", body, "application/json");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        const auto sms = server.line();
        ASSERT_TRUE(sms);
        EXPECT_TRUE(std::regex_match(*sms, std::regex(R"(SMS to \+86 13500000000: your code is [0-9]{6})")))
            << *sms;

        // Exit code 0 shows that the program handles SIGTERM itself; being killed by it would give
        // 143.
        EXPECT_EQ(server.stop(), 0);
    }
}

TEST(ServerProgram, RefusesBadOptionsAndDamagedValuesWithAnError) {
    testing::TemporaryFolder folder;
    // 70000 is above 65535, the highest port number. The next case leaves out the data folder.
    EXPECT_NE(Child({"--data", (folder / "data").string(), "--port", "70000"}).wait(), 0);
    EXPECT_NE(Child({"--port", "0"}).wait(), 0);
    files::makeFolders(folder / "damaged");
    files::writeAtomically(folder / "damaged" / "keys.env", std::string_view("PELMORA_PRIVATE_KEY=short\n"));
    // Asking for exactly 1 tells the program's own refusal from the 127 of a failed start and from
    // death by a signal.
    EXPECT_EQ(Child({"--data", (folder / "damaged").string()}).wait(), 1);
}

} // namespace
} // namespace pelmora::server
