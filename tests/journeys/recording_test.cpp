#include "journey.h"

#include <filesystem>

#include "core/store/store_provider.h"
#include "core/util/date_convert.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "scene/global_manager.h"
#include "scene/pitch_shifter.h"
#include "scene/replay_manager.h"
#include "widgets/video/custom_video_player.h"
#include "widgets/video/progress_bar.h"

namespace pelmora::journeys {
namespace {

namespace fs = std::filesystem;
using ui::find::icon;
using ui::find::picture;
using ui::find::text;

int recordedSeconds() {
    return core::StoreProvider::store().state().recordState.seconds;
}

std::string clockText(int seconds) {
    return core::DateConvert::FormatStringWithSeconds(seconds);
}

// The player's "00:04".
std::string durationText(int seconds) {
    return core::DateConvert::formatTime(static_cast<float>(seconds));
}

class Recording : public Journey {
protected:
    widgets::CustomVideoPlayer::State* player() {
        const auto found =
            ui::findIn(app().shell().interface(), ui::find::type<widgets::CustomVideoPlayer>());
        return found.empty() ? nullptr
                             : dynamic_cast<widgets::CustomVideoPlayer::State*>(found.front()->state());
    }

    // Records for `first` seconds, pauses, and records on until `total`; ends paused. Returns the
    // whole seconds recorded, as the bar shows them at the end.
    int record(int first, int total) {
        tap(picture("Images/btn_start"));
        if (!waitFor([&] { return recordedSeconds() >= first; }, 20, "the first seconds of recording"))
            return -1;
        tap(picture("Images/btn_pause"));
        if (!waitToShow(text("点击继续")))
            return -1;
        // The clock stands still while paused.
        const int paused = recordedSeconds();
        seconds(1.5);
        EXPECT_EQ(recordedSeconds(), paused);
        EXPECT_TRUE(shows(text(clockText(paused))));
        tap(picture("Images/btn_continue"));
        if (!waitToShow(text("点击暂停")) ||
            !waitFor([&] { return recordedSeconds() >= total; }, 20, "the rest of the recording"))
            return -1;
        tap(picture("Images/btn_pause"));
        if (!waitToShow(picture("Images/btn_save_video")))
            return -1;
        return recordedSeconds();
    }

    // Saves the paused recording; ends on its preview page. Returns the video's name.
    std::string save() {
        tap(picture("Images/btn_save_video"));
        const auto video = app().scene().replay->videoLite();
        if (!video || !video->videoName) {
            ADD_FAILURE() << "the recording has no record";
            return {};
        }
        EXPECT_TRUE(video->videoName->starts_with("My_Videos_"));
        // The preview opens on the saved video, its name for a title.
        EXPECT_TRUE(waitToShow(text(*video->videoName), 20));
        EXPECT_TRUE(waitToShow(text("导出至相册")));
        return *video->videoName;
    }
};

TEST_F(Recording, AHighVoiceRecordedPausedResumedSavedPlayedExportedAndDeleted) {
    start();
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));

    // The high voice, from the avatar menu's last tab; its tile takes the mark.
    tap(picture("Images/btn_vexil"));
    tap(text("变声"));
    tap(text("高音"));
    ASSERT_TRUE(waitToShow(picture("Images/btn_mask")));
    screenshot("voice");
    // A tap on the avatar closes the menu.
    tapAt({195, 300});
    ASSERT_TRUE(waitToShow(picture("Images/btn_start")));

    const int recorded = record(2, 4);
    ASSERT_GE(recorded, 4);
    EXPECT_FLOAT_EQ(app().scene().pitchShifter->pitchShift(), 2) << "the voice goes up";
    screenshot("paused");
    const std::string name = save();
    ASSERT_FALSE(name.empty());
    const fs::path video = albumFolder() / (name + ".mp4");
    EXPECT_TRUE(fs::is_regular_file(video));
    EXPECT_TRUE(fs::is_regular_file(albumFolder() / (name + ".jpg")));
    EXPECT_GT(fs::file_size(video), 0u);

    // Play, then seek to three quarters in; it plays on to its end.
    ASSERT_TRUE(waitFor([&] { return player() && player()->isLoaded(); }, 10, "the video loading"));
    // The duration leaves out the pause of more than two seconds. It counts the pictures, so a
    // machine too busy to keep every one shows less than the time recorded.
    EXPECT_TRUE(waitFor(
        [&] {
            for (int shown = 1; shown <= recorded + 1; ++shown)
                if (shows(text(durationText(shown))))
                    return true;
            return false;
        },
        3, "a video no longer than the time recorded"));
    tap(icon("play_arrow"));
    EXPECT_TRUE(waitToShow(icon("pause")));
    EXPECT_TRUE(waitToShow(text("00:01"), 5));
    screenshot("playing");
    const ui::Rect bar =
        ui::rectOf(*ui::findIn(app().shell().interface(), ui::find::type<widgets::ProgressBar>()).front());
    tapAt({bar.left + bar.width() * 0.75, bar.center().y});
    // The knob stays there: no picture from before the seek pulls it back.
    for (int each = 0; each < 10; ++each) {
        EXPECT_GE(player()->relative(), 0.74);
        frames(1);
    }
    EXPECT_TRUE(waitToShow(icon("replay"), 5)) << "the video plays to its end";

    // Exporting asks for an account first; once registered, the preview exports on the next tap.
    tap(text("导出至相册"));
    registerBySms("13800138000", "Mira", "secret123");
    ASSERT_TRUE(waitToShow(text("导出至相册")));
    tap(text("导出至相册"));
    ASSERT_TRUE(waitToShow(text("导出成功,视频已保存至您的相册中."), 20));
    EXPECT_TRUE(fs::is_regular_file(galleryFolder() / (name + ".mp4")));
    screenshot("exported");
    tap(text("知道了"));

    // Into the album, where the video is, and delete it there.
    back();
    ASSERT_TRUE(waitToShow(picture("Images/btn_album")));
    tap(picture("Images/btn_album"));
    ASSERT_TRUE(waitToShow(text("我的视频")));
    const auto covers = [&] {
        return ui::findIn(app().shell().interface(), picture((albumFolder() / (name + ".jpg")).string()))
            .size();
    };
    EXPECT_EQ(covers(), 1u);
    seconds(0.5);
    screenshot("album");
    tap(text("选择"));
    tap(picture((albumFolder() / (name + ".jpg")).string()));
    EXPECT_TRUE(waitToShow(icon("check_circle")));
    tap(text("删除"));
    EXPECT_TRUE(waitFor([&] { return covers() == 0; }, 5, "the video leaving the album"));
    EXPECT_FALSE(fs::exists(video));
    EXPECT_FALSE(fs::exists(albumFolder() / (name + ".jpg")));
    EXPECT_TRUE(fs::is_regular_file(galleryFolder() / (name + ".mp4"))) << "the gallery keeps its copy";
}

TEST_F(Recording, AVideoRecordedLoggedOutStaysInTheAlbumOfTheAccountRegisteredAfter) {
    start();
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));
    ASSERT_GE(record(1, 2), 2);
    const std::string name = save();
    ASSERT_FALSE(name.empty());
    const auto cover = picture((albumFolder() / (name + ".jpg")).string());
    back();

    tap(picture("Images/btn_album"));
    ASSERT_TRUE(waitToShow(text("我的视频")));
    EXPECT_TRUE(waitToShow(cover)) << "the album of nobody logged in";
    back();

    // Saving a look asks for an account: a new one, by SMS code.
    tap(picture("Images/btn_vexil"));
    tap(icon("save"));
    registerBySms("13600136000", "Lin", "lin12345");
    EXPECT_TRUE(waitFor([&] { return app().scene().global->txtUserName->text() == "Lin"; }, 5,
                        "the name on the watermark"));
    tapAt({195, 300});

    tap(picture("Images/btn_album"));
    ASSERT_TRUE(waitToShow(text("我的视频")));
    EXPECT_TRUE(waitToShow(cover)) << "the new account's album holds the video";
    seconds(0.5);
    screenshot("album");
}

} // namespace
} // namespace pelmora::journeys
