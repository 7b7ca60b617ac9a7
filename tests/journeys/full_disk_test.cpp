// The app on a full disk. Its data folder is a small file system of its own, filled to the last
// byte once a video and an outfit are kept; then recording and saving an outfit must fail with
// their toasts, close their dialogs, leave no broken file and keep what was there. Mounting the
// file system needs root; without it the test is skipped.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app_data.h"
#include "child_process.h"
#include "core/store/store_provider.h"
#include "everyday_use.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"

namespace pelmora::journeys {
namespace {

namespace fs = std::filesystem;
using ui::find::icon;
using ui::find::picture;
using ui::find::text;

constexpr const char* kSaveFailed = "保存失败，请重试";
constexpr const char* kCallFailed = "调用异常，请重试";
constexpr const char* kSaved = "保存成功";

int recordedSeconds() {
    return core::StoreProvider::store().state().recordState.seconds;
}

class FullDisk : public EverydayUse {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a full disk of its own needs root, to mount a small file system";
        fs::create_directories(disk());
        const auto [status, output] =
            runToEnd({"mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", disk().string()});
        if (status != 0)
            GTEST_SKIP() << "cannot mount a small file system: " << output;
        mounted_ = true;
        watchFor({kSaveFailed, kCallFailed, kSaved});
    }

    ~FullDisk() override {
        quit();
        // The app's database stays open until the process ends, so the file system goes lazily:
        // out of sight at once, and away when the last file on it is closed.
        if (mounted_) {
            const auto [status, output] = runToEnd({"umount", "--lazy", disk().string()});
            EXPECT_EQ(status, 0) << output;
        }
    }

    fs::path disk() const { return folder / "app"; }

    std::set<std::string> albumFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(disk() / "Album"))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Writes a file until the disk refuses a single byte more.
    void fill() {
        const int file = ::open((disk() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        std::vector<char> chunk(1 << 20, 'x');
        for (std::size_t size = chunk.size(); size > 0; size /= 2)
            while (::write(file, chunk.data(), size) == static_cast<ssize_t>(size)) {
            }
        EXPECT_EQ(errno, ENOSPC);
        ::close(file);
    }

    bool mounted_ = false;
};

TEST_F(FullDisk, RecordingAndSavingAnOutfitFailWithTheirToastsAndKeepWhatWasThere) {
    start();
    ASSERT_TRUE(
        waitFor([&] { return avatarShown() && onMainScreen(); }, 90, "the main screen with the avatar"));
    ASSERT_TRUE(record(1, Ending::Save));
    ASSERT_TRUE(savePreset("kept"));
    const auto album = albumVideos(disk());
    const std::string preset = preference(disk(), "UserLastPresets");
    ASSERT_EQ(album.size(), 1u);
    ASSERT_NE(preset.find("kept"), std::string::npos);
    const auto files = albumFiles();
    fill();
    seen.clear();

    // A recording cannot start: it says so, and leaves nothing behind.
    tap(picture("Images/btn_start"));
    EXPECT_TRUE(waitFor([&] { return seen.contains(kSaveFailed); }, 10, "the toast of the failed start"));
    EXPECT_TRUE(waitFor([&] { return !loadingDialogShows(); }, 5, "the loading dialog closing"));
    EXPECT_TRUE(waitToShow(picture("Images/btn_start")));
    EXPECT_EQ(albumFiles(), files) << "nothing left behind";

    // An outfit that the server keeps but the phone cannot: the call fails, and the outfit that
    // was kept stays as it was.
    seen.clear();
    if (openAvatarMenu()) {
        tap(icon("save"));
        ASSERT_TRUE(waitToShow(text("保存预设方案")));
        tap(ui::find::type<ui::TextFormField>());
        erase(12);
        type("full");
        tap(text("确定"));
        EXPECT_TRUE(waitFor([&] { return seen.contains(kCallFailed); }, 20, "the toast of the failed save"));
        EXPECT_TRUE(waitFor([&] { return !loadingDialogShows(); }, 5, "the dialog closing"));
        EXPECT_FALSE(seen.contains(kSaved));
    }
    EXPECT_EQ(preference(disk(), "UserLastPresets"), preset);
    closeAvatarMenu();

    // The disk fills while it records: the save fails and says so, and the bar stays paused.
    fs::remove(disk() / "filler");
    seen.clear();
    tap(picture("Images/btn_start"));
    ASSERT_TRUE(waitFor([&] { return recordedSeconds() >= 1; }, 20, "the recording running"));
    fill();
    ASSERT_TRUE(waitFor([&] { return recordedSeconds() >= 2; }, 20, "the recording running on"));
    tap(picture("Images/btn_pause"));
    tap(picture("Images/btn_save_video"));
    EXPECT_TRUE(waitFor([&] { return seen.contains(kSaveFailed); }, 20, "the toast of the failed save"));
    EXPECT_TRUE(waitFor([&] { return !loadingDialogShows(); }, 5, "the saving dialog closing"));
    EXPECT_TRUE(shows(picture("Images/btn_save_video")));
    EXPECT_EQ(albumVideos(disk()), album);

    for (const auto& problem : problemsIn(disk()))
        ADD_FAILURE() << problem;

    // With room again, the app goes on: the retry throws the failed recording away.
    fs::remove(disk() / "filler");
    tap(picture("Images/btn_retry"));
    EXPECT_TRUE(waitToShow(picture("Images/btn_album")));
    EXPECT_TRUE(record(1, Ending::Save));
    EXPECT_EQ(albumVideos(disk()).size(), 2u);
    for (const auto& problem : problemsIn(disk()))
        ADD_FAILURE() << problem;
}

} // namespace
} // namespace pelmora::journeys
