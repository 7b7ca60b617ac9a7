// The app against a server whose answers go astray: a proxy in front of the local server drops,
// stalls (past the client's limit) or garbles a share of them, from a seed. Saving outfits,
// listing them, browsing the catalogue and logging in go on through it; each answer that went
// astray must give the toast specified for its call, no loading dialog may stay, and nothing kept
// on the phone may be lost.
//
// PELMORA_FAULTY_SECONDS sets how long it runs at least (10 by default; one of each action comes
// first), PELMORA_FAULTY_PERCENT the share of answers that go astray (60 by default) and
// PELMORA_FAULTY_SEED the seed; a long run is
// `PELMORA_FAULTY_SECONDS=300 build/tests/journey_tests --gtest_filter='FaultyServer*'`.
#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "app_data.h"
#include "core/net/http_manager.h"
#include "core/store/store_provider.h"
#include "everyday_use.h"
#include "faulty_proxy.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"

namespace pelmora::journeys {
namespace {

using ui::find::icon;
using ui::find::key;
using ui::find::text;
using namespace std::chrono_literals;

constexpr auto kStallLimit = 2s;
constexpr const char* kSaved = "保存成功";
constexpr const char* kSaveRefused = "保存失败，请重试";
constexpr const char* kSaveFailed = "调用异常，请重试";
constexpr const char* kCatalogueRefused = "资源获取失败";
constexpr const char* kLoginRefused = "登录失败，请重试";
// Every toast that the calls driven here can show.
const std::set<std::string> kToasts{
    kSaved,         kSaveRefused, kSaveFailed,        kCatalogueRefused,  kLoginRefused,
    "资源获取异常", "登录成功",   "登录异常，请重试", "删除失败，请重试", "删除异常，请重试"};

int portOf(const std::string& root) {
    return std::stoi(root.substr(root.rfind(':') + 1));
}

class FaultyServer : public EverydayUse {
protected:
    FaultyServer() : proxy(portOf(server->root()), 0, seed()) {
        useApiRoot(proxy.root());
        core::HttpManager::setStallLimit(kStallLimit);
        watchFor(kToasts);
    }
    ~FaultyServer() override { core::HttpManager::setStallLimit(net::Request{}.stallLimit); }

    static std::uint32_t seed() {
        return static_cast<std::uint32_t>(setting("PELMORA_FAULTY_SEED", 20270104));
    }

    // Runs the action, waits until no loading dialog is left and every toast has had its time,
    // and returns the answers of the calls that the action made.
    std::vector<FaultyProxy::Answer> watch(const std::string& what, const std::function<void()>& action) {
        // The toasts of the last action have had their time.
        waitFor(
            [&] {
                return std::none_of(kToasts.begin(), kToasts.end(),
                                    [&](const auto& toast) { return shows(text(toast)); });
            },
            5, "the last toasts going");
        seen.clear();
        const std::size_t before = proxy.answers().size();
        action();
        // A stalled call fails at the stall limit; its toast shows as its dialog closes.
        EXPECT_TRUE(waitFor([&] { return !loadingDialogShows(); }, kStallLimit.count() * 3 + 10,
                            "the loading dialog closing after " + what));
        seconds(0.5);
        const auto all = proxy.answers();
        ++actions;
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    static std::optional<Fault> faultOf(const std::vector<FaultyProxy::Answer>& answers,
                                        const std::string& path) {
        std::optional<Fault> fault;
        for (const auto& answer : answers)
            if (answer.path == "/api" + path)
                fault = answer.fault;
        return fault;
    }

    // What one answer of the call may show: exactly `whole` when it came through, `lost` when it
    // was dropped or stalled, and any one of the call's texts when it came garbled.
    void expectToasts(const std::string& what, std::optional<Fault> fault, const std::set<std::string>& whole,
                      const std::set<std::string>& lost, const std::set<std::string>& texts) {
        if (!fault)
            return;
        ++faults[*fault];
        std::set<std::string> ofTheCall;
        for (const auto& toast : seen)
            if (texts.contains(toast))
                ofTheCall.insert(toast);
        if (*fault == Fault::None)
            EXPECT_EQ(ofTheCall, whole) << what << " answered";
        else if (*fault == Fault::Corrupt)
            EXPECT_LE(ofTheCall.size(), 1u) << what << " garbled";
        else
            EXPECT_EQ(ofTheCall, lost) << what << " " << nameOf(*fault);
    }

    void savePresetThroughFaults(const std::string& name) {
        const std::string kept = preference(folder / "app", "UserLastPresets");
        const auto answers = watch("saving " + name, [&] {
            if (!openAvatarMenu())
                return;
            tap(icon("save"));
            if (!waitToShow(text("保存预设方案")))
                return;
            tap(ui::find::type<ui::TextFormField>());
            erase(12);
            type(name);
            tap(text("确定"));
        });
        const auto fault = faultOf(answers, "/users/profile/presets/update");
        expectToasts("saving " + name, fault, {kSaved}, {kSaveFailed}, {kSaved, kSaveRefused, kSaveFailed});
        // A save that failed leaves the outfit on the phone as it was.
        if (fault && *fault != Fault::None && !seen.contains(kSaved)) {
            EXPECT_EQ(preference(folder / "app", "UserLastPresets"), kept)
                << "after a failed save of " << name;
        }
        closeAvatarMenu();
    }

    void browseCatalogue(const std::string& tab, const std::string& item) {
        const auto answers = watch("the " + tab + " tab", [&] {
            if (!openAvatarMenu())
                return;
            tap(text(tab));
        });
        // A page that does not come shows the tab's list as it was kept, without a toast.
        expectToasts("the " + tab + " tab", faultOf(answers, "/assets"), {}, {}, {kCatalogueRefused});
        EXPECT_TRUE(waitToShow(text(item))) << "the kept list of the " << tab << " tab";
        closeAvatarMenu();
    }

    void listPresets() {
        watch("the preset list", [&] {
            if (!openAvatarMenu())
                return;
            tap(icon("list"));
        });
        // A list that does not come says nothing; the dialog opens on what was fetched before.
        if (shows(text("关闭")))
            tap(text("关闭"));
        closeAvatarMenu();
    }

    void logInAgainByPassword() {
        logOut();
        for (int attempt = 0; attempt < 8 && !loggedIn(); ++attempt) {
            const auto answers = watch("a login by password", [&] {
                // A login page of its own for each attempt, its fields empty.
                closeAvatarMenu();
                if (!openAvatarMenu())
                    return;
                tap(icon("list"));
                tap(text("使用密码登录"));
                tap(key("mobile"));
                type(mobile);
                tap(key("secret"));
                type(password);
                tap(key("loginButton"));
            });
            const auto fault = faultOf(answers, "/users/login");
            // This login shows no toast but a refusal's.
            expectToasts("a login by password", fault, {}, {}, {kLoginRefused});
            if (fault == Fault::None) {
                EXPECT_TRUE(loggedIn()) << "the login answered";
            } else if (fault && *fault != Fault::Corrupt) {
                EXPECT_FALSE(loggedIn()) << "the login " << nameOf(*fault);
            }
        }
        EXPECT_TRUE(loggedIn()) << "no login got through in eight attempts";
        closeAvatarMenu();
    }

    FaultyProxy proxy;
    std::map<Fault, int> faults;
    int actions = 0;
};

TEST_F(FaultyServer, AnswersDroppedStalledOrGarbledGiveTheirToastsCloseEveryDialogAndLoseNothing) {
    start();
    ASSERT_TRUE(
        waitFor([&] { return avatarShown() && onMainScreen(); }, 90, "the main screen with the avatar"));
    // While the server still answers well: an account, and an outfit kept on the phone.
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(savePreset("kept"));

    proxy.setShare(static_cast<double>(setting("PELMORA_FAULTY_PERCENT", 60)) / 100);
    std::mt19937 random(seed());
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(setting("PELMORA_FAULTY_SECONDS", 10));
    // Each action once, then at random.
    for (int round = 0; round < 5 || std::chrono::steady_clock::now() < until; ++round) {
        switch (round < 5 ? round : std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
        case 1:
            savePresetThroughFaults(std::to_string(std::uniform_int_distribution<int>(0, 99)(random)));
            break;
        case 2:
            browseCatalogue("人物", "Mochi");
            break;
        case 3:
            listPresets();
            break;
        default:
            logInAgainByPassword();
            break;
        }
        ASSERT_TRUE(backToMainScreen());
        ASSERT_FALSE(HasFatalFailure());
    }

    proxy.setShare(0);
    for (const auto& problem : problemsIn(folder / "app"))
        ADD_FAILURE() << problem;
    std::map<Fault, int> all;
    for (const auto& answer : proxy.answers())
        ++all[answer.fault];
    EXPECT_GT(all[Fault::Drop] + all[Fault::Stall] + all[Fault::Corrupt], 0) << "no answer went astray";
    std::cout << actions << " actions from seed " << seed() << "; answers of the watched calls:";
    for (const auto& [fault, count] : faults)
        std::cout << " " << nameOf(fault) << " " << count;
    std::cout << "; of all calls:";
    for (const auto& [fault, count] : all)
        std::cout << " " << nameOf(fault) << " " << count;
    std::cout << "\n";
}

} // namespace
} // namespace pelmora::journeys
