// The app killed at random moments while it records, saves, dresses and logs in. A child process
// runs the whole app and its server over one data folder, stepping through everyday use from a
// seed; the test kills it with SIGKILL at a random moment of a random step, then judges what is on
// disk and starts it again on the same data, which must come up to the main screen.
//
// PELMORA_KILLS sets how many kills (2 by default) and PELMORA_KILL_SEED the seed; a long run is
// `PELMORA_KILLS=100 build/tests/journey_tests --gtest_filter='Killed*'`.
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "app_data.h"
#include "child_process.h"
#include "everyday_use.h"
#include "platform/ui/text.h"

namespace pelmora::journeys {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kChildTest = "KilledApp.DISABLED_UsedUntilKilled";
// A recording goes to its file a fragment a second; a second's pictures are what a cut may cost.
constexpr int kPicturesOfAFragment = 30;

// The child: everyday use, step after step, until it is killed. With PELMORA_USE_STEPS it ends
// after that many steps, to show that it still works. It is marked disabled so that only the tests
// below run it, each in a process of its own that they kill.
class KilledApp : public EverydayUse {};

TEST_F(KilledApp, DISABLED_UsedUntilKilled) {
    std::mt19937 random(static_cast<std::uint32_t>(setting("PELMORA_KILL_SEED", 1)));
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    start();
    ASSERT_TRUE(
        waitFor([&] { return avatarShown() && onMainScreen(); }, 90, "the main screen with the avatar"));
    reportStep("ready");
    const long steps = setting("PELMORA_USE_STEPS", -1);
    const char* characters[] = {"Lumi", "Mochi", "Finn"};
    for (long step = 0; step != steps; ++step) {
        switch (pick(6)) {
        case 0:
        case 1:
            reportStep("record");
            record(1 + pick(3), pick(4) == 0 ? Ending::Retry : Ending::Save);
            break;
        case 2:
            reportStep("dress");
            if (pick(2) == 0)
                dress("人物", characters[pick(3)]);
            else
                dress("配饰", "Crown");
            break;
        case 3:
            reportStep("preset");
            savePreset(std::to_string(pick(4)));
            break;
        case 4:
            reportStep("switch");
            switchPreset();
            break;
        default:
            reportStep("login");
            if (loggedIn())
                logOut();
            else
                logIn();
            break;
        }
        ASSERT_TRUE(backToMainScreen()) << "after step " << step;
    }
}

// Once the app has started again: each recording cut off by the kill plays to its end, short of
// the fragment it was writing at most; or it is gone, when it held no more than that.
void judgeCutOffRecordings(const std::map<fs::path, int>& atTheKill, const std::string& when) {
    for (const auto& [recording, pictures] : atTheKill) {
        if (!fs::exists(recording)) {
            EXPECT_LE(pictures, kPicturesOfAFragment) << when << ": " << recording << " is gone";
            continue;
        }
        EXPECT_EQ(playProblem(recording), "") << when << ": " << recording;
        EXPECT_GE(picturesIn(recording), pictures - kPicturesOfAFragment) << when << ": " << recording;
    }
}

std::string tail(const fs::path& log, std::size_t lines) {
    std::ifstream in(log);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    std::string result;
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        result += all[i] + "\n";
    return result;
}

// The lines of the child's log where its journey found something wrong.
std::vector<std::string> failuresIn(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);)
        if (line.find(": Failure") != std::string::npos) {
            std::string next;
            std::getline(in, next);
            failures.push_back(line + " " + next);
        }
    return failures;
}

TEST(Killed, AtRandomMomentsTheAppStartsAgainWithItsDataWhole) {
    const long kills = setting("PELMORA_KILLS", 2);
    const auto seed = static_cast<std::uint32_t>(setting("PELMORA_KILL_SEED", 20270103));
    std::mt19937 random(seed);
    pelmora::testing::TemporaryFolder data;
    const fs::path logs = data / "logs";
    fs::create_directories(logs);
    const Environment environment{{"PELMORA_JOURNEY_FOLDER", data.path().string()}};
    std::set<std::string> saved;
    std::map<fs::path, int> cutOff;
    std::map<std::string, int> killedIn;

    auto child = [&](long run, const std::string& steps) {
        Environment variables = environment;
        variables.emplace_back("PELMORA_KILL_SEED", std::to_string(seed + static_cast<std::uint32_t>(run)));
        variables.emplace_back("PELMORA_USE_STEPS", steps);
        return std::make_unique<ChildProcess>(thisTest(kChildTest), variables,
                                              logs / ("run" + std::to_string(run) + ".txt"));
    };
    for (long run = 0; run < kills; ++run) {
        const fs::path log = logs / ("run" + std::to_string(run) + ".txt");
        auto app = child(run, "-1");
        ASSERT_EQ(app->nextStep(seconds(120)), "ready")
            << "run " << run << " did not reach the main screen:\n"
            << tail(log, 40);
        judgeCutOffRecordings(cutOff, "run " + std::to_string(run));
        // A random moment in one of the next few steps.
        std::string step = "ready";
        for (int count = std::uniform_int_distribution<int>(0, 3)(random); count > 0; --count) {
            auto next = app->nextStep(seconds(120));
            ASSERT_TRUE(next) << "run " << run << " ended or stood still after " << step << ":\n"
                              << tail(log, 40);
            step = *next;
        }
        const auto more = app->stepsFor(milliseconds(std::uniform_int_distribution<int>(0, 6000)(random)));
        if (!more.empty())
            step = more.back();
        app->kill();
        ++killedIn[step];

        for (const auto& problem : problemsIn(data / "app"))
            ADD_FAILURE() << "after the kill of run " << run << " in " << step << ": " << problem;
        for (const auto& failure : failuresIn(log))
            ADD_FAILURE() << "run " << run << ": " << failure;
        const auto album = albumVideos(data / "app");
        for (const auto& name : saved)
            EXPECT_TRUE(album.contains(name)) << "the saved video " << name << " is gone after run " << run;
        saved = album;
        cutOff = cutOffRecordings(data / "app");
    }
    // Once more, to the end of a few steps: it still works on what the kills left.
    auto last = child(kills, "3");
    EXPECT_EQ(last->nextStep(seconds(120)), "ready");
    judgeCutOffRecordings(cutOff, "the last run");
    EXPECT_EQ(last->wait(std::chrono::minutes(3)), 0)
        << tail(logs / ("run" + std::to_string(kills) + ".txt"), 60);
    for (const auto& problem : problemsIn(data / "app"))
        ADD_FAILURE() << "at the end: " << problem;
    for (const auto& leftover : leftoversIn(data / "app"))
        ADD_FAILURE() << "a cut-off recording left " << leftover.string() << " behind";

    std::cout << kills << " kills from seed " << seed << ", " << saved.size()
              << " videos in the album; killed in:";
    for (const auto& [step, count] : killedIn)
        std::cout << " " << step << " " << count;
    std::cout << "\n";
}

} // namespace
} // namespace pelmora::journeys
