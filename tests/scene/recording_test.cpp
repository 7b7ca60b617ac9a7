// Recordings made by the recording manager over the first scene, with the app's clock stepped by
// hand, read back as any player would.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <complex>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <numbers>
#include <optional>

#include "core/util/record_utils.h"
#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/base/main_queue.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/screen.h"
#include "platform/media/recording_reader.h"
#include "platform/media/sound_analysis.h"
#include "platform/media/test_clips.h"
#include "scene/scene_services.h"
#include "scene_fixture.h"

namespace pelmora::scene::testing {
namespace {

using pelmora::testing::quietWindows;
using pelmora::testing::strongestFrequency;

using namespace std::chrono_literals;
using pelmora::testing::decodePictures;
using pelmora::testing::decodeSound;
using pelmora::testing::inspect;
using pelmora::testing::RgbPicture;

constexpr int kBufferFrames = 480;

// The file microphone, counting the buffers it delivers, so that the test can let it catch up with
// the clock before stepping the clock on.
class PacedMicrophone final : public media::Microphone {
public:
    explicit PacedMicrophone(std::unique_ptr<media::Microphone> file) : file_(std::move(file)) {}

    const std::string& name() const override { return file_->name(); }
    int sampleRate() const override { return file_->sampleRate(); }
    int channels() const override { return file_->channels(); }

    void start(Callback callback) override {
        startedAt_ = clock::sinceStart();
        due_ = 0;
        {
            const std::lock_guard lock(mutex_);
            delivered_ = 0;
        }
        file_->start([this, callback = std::move(callback)](std::span<float> samples, int channels) {
            callback(samples, channels);
            const std::lock_guard lock(mutex_);
            ++delivered_;
            arrived_.notify_all();
        });
        running_ = true;
    }
    void stop() override {
        file_->stop();
        running_ = false;
    }

    // Waits for every buffer that the clock has made due, as the file microphone counts them.
    void catchUp() {
        if (!running_)
            return;
        const auto dueAt = [&](std::int64_t buffer) {
            return startedAt_ + std::chrono::duration_cast<Duration>(
                                    Seconds(static_cast<double>(buffer * kBufferFrames) / sampleRate()));
        };
        while (dueAt(due_ + 1) <= clock::sinceStart())
            ++due_;
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, 10s, [&] { return delivered_ >= due_; }))
            ADD_FAILURE() << "the microphone fell behind: " << delivered_ << " of " << due_;
    }

private:
    std::unique_ptr<media::Microphone> file_;
    Duration startedAt_{0};
    std::int64_t due_ = 0;
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::int64_t delivered_ = 0;
};

bool magenta(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return r > 180 && g < 90 && b > 180;
}

int magentaPixels(const RgbPicture& picture) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            count += magenta(picture.at(x, y, 0), picture.at(x, y, 1), picture.at(x, y, 2));
    return count;
}

// Bright pixels in a box given as shares of the picture's width and height, from its top left.
int brightPixels(const RgbPicture& picture, double left, double top, double right, double bottom) {
    int count = 0;
    for (int y = static_cast<int>(top * picture.height); y < static_cast<int>(bottom * picture.height); ++y)
        for (int x = static_cast<int>(left * picture.width); x < static_cast<int>(right * picture.width); ++x)
            count += picture.at(x, y, 0) > 200 && picture.at(x, y, 1) > 200 && picture.at(x, y, 2) > 200;
    return count;
}

// The share of pixels in the middle of two pictures of one size that differ clearly.
double changedShare(const RgbPicture& a, const RgbPicture& b) {
    int changed = 0, total = 0;
    for (int y = a.height / 4; y < a.height * 3 / 4; ++y)
        for (int x = a.width / 4; x < a.width * 3 / 4; ++x) {
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel)
                difference += std::abs(a.at(x, y, channel) - b.at(x, y, channel));
            changed += difference > 30;
            ++total;
        }
    return static_cast<double>(changed) / total;
}

std::optional<RgbPicture> firstPicture(const std::filesystem::path& path) {
    std::optional<RgbPicture> first;
    decodePictures(path, [&](double, const RgbPicture& picture) {
        if (!first)
            first = picture;
    });
    return first;
}

class RecordingTest : public SceneTest {
protected:
    RecordingTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        engine::frame_loop::setRenderDevice(&device);
        scene.replay->whenQueueFull = media::WhenQueueFull::Wait;
    }
    ~RecordingTest() override {
        engine::frame_loop::reset();
        engine::frame_loop::setRenderDevice(nullptr);
    }

    ReplayManager& replay() { return *scene.replay; }

    // A 440 Hz voice from a file, through a microphone the test keeps pace with.
    void useMicrophone() {
        const auto voice = pelmora::testing::makeClip(
            folder.path(), "voice.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2");
        scene.replay->openMicrophone = [this, voice]() -> std::unique_ptr<media::Microphone> {
            auto paced = std::make_unique<PacedMicrophone>(
                media::Microphone::open({.file = voice, .bufferFrames = kBufferFrames}));
            microphone = paced.get();
            return paced;
        };
    }

    // Stands the clock still, and runs the first frame, in which the manager picks its microphone.
    void begin() {
        manual.emplace();
        engine::frame_loop::frame();
    }

    // Runs the app for `seconds` of its clock at 30 frames a second, in steps of a millisecond
    // that the microphone keeps up with.
    void run(double seconds) {
        const Duration end = elapsed + std::chrono::duration_cast<Duration>(Seconds(seconds));
        while (elapsed < end) {
            manual->advance(1ms);
            elapsed += 1ms;
            if (microphone)
                microphone->catchUp();
            if (elapsed >= nextFrame) {
                engine::frame_loop::frame();
                nextFrame += std::chrono::duration_cast<Duration>(Seconds(1.0 / 30));
            }
        }
    }

    std::unique_ptr<core::LoadingDialog> start() {
        auto dialog = replay().StartRecording();
        EXPECT_EQ(replay().phase(), RecordingPhase::Recording);
        return dialog;
    }

    // Lets the writer finish and the promise settle.
    using SceneTest::settle;
    template <class T>
    void settle(const Promise<T>& promise) {
        replay().recorder()->waitUntilDone();
        main_queue::runDue();
        EXPECT_FALSE(promise.isPending());
    }

    std::filesystem::path videoPath() const { return *scene.replay->videoLite()->videoPath; }
    std::filesystem::path coverPath() const { return *scene.replay->videoLite()->videoCoverPath; }
    std::filesystem::path album() const { return folder / "data" / "Album"; }

    engine::OffscreenContext context;
    engine::RenderDevice device{engine::RenderDevice::Options{.samples = 1}};
    std::optional<ManualClock> manual;
    Duration elapsed{0};
    Duration nextFrame{0};
    PacedMicrophone* microphone = nullptr;
};

TEST_F(RecordingTest, EachScreenGetsItsVideoSize) {
    struct Case {
        int screenWidth, screenHeight;
        int width, height;
    };
    const Case cases[] = {{1080, 2340, 1080, 1920},
                          {720, 1280, 720, 1280},
                          {1600, 720, 1280, 720},
                          {2400, 1080, 1920, 1080},
                          {1000, 1000, 720, 1280}};
    begin();
    // As the recording bar does, so that the turns below reload nothing.
    scene.global->FixOrientation();
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.screenWidth << " x " << each.screenHeight);
        engine::Screen::setSize(each.screenWidth, each.screenHeight);
        const auto dialog = start();
        run(0.3);
        const auto finished = replay().StopRecording();
        settle(finished);
        ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
        EXPECT_EQ(finished.value(), videoPath());
        EXPECT_EQ(replay().videoLite()->videoWidth, each.width);
        EXPECT_EQ(replay().videoLite()->videoHeight, each.height);
        const auto facts = inspect(videoPath());
        const auto* video = facts.find("h264");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, each.width);
        EXPECT_EQ(video->height, each.height);
        EXPECT_EQ(facts.find("aac"), nullptr) << "no microphone, no sound";
        EXPECT_NEAR(facts.duration, 0.3, 0.05);
    }
}

TEST_F(RecordingTest, APauseLeavesNoTraceInThePictureTheSoundOrTheTimer) {
    useMicrophone();
    begin();
    ASSERT_NE(microphone, nullptr);
    std::vector<int> published;
    auto& store = core::StoreProvider::store();
    store.subscribe([&] { published.push_back(store.state().recordState.seconds); });

    const auto dialog = start();
    run(2.2);
    replay().PauseRecording();
    EXPECT_EQ(replay().phase(), RecordingPhase::Paused);
    run(3);
    EXPECT_EQ(published, (std::vector<int>{1, 2})) << "nothing while paused";
    replay().ResumeRecording();
    run(1.3);
    const auto finished = replay().StopRecording();
    settle(finished);
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
    // The timer goes on from the second it showed, and a stop sets it to 0.
    EXPECT_EQ(published, (std::vector<int>{1, 2, 3, 0}));

    const auto facts = inspect(videoPath());
    EXPECT_NEAR(facts.duration, 3.5, 0.1);
    const auto* sound = facts.find("aac");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->sampleRate, 48000);
    std::vector<double> times;
    decodePictures(videoPath(), [&](double time, const RgbPicture&) { times.push_back(time); });
    EXPECT_NEAR(static_cast<double>(times.size()), 105, 2);
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 1.0 / 30, 1e-3) << "a gap at " << times[i];
    const auto heard = decodeSound(videoPath());
    EXPECT_EQ(quietWindows(heard, 0.1, 3.4), 0) << "the voice runs on across the pause";
    EXPECT_NEAR(strongestFrequency(std::span(heard.samples).subspan(48000, 9600), heard.rate), 440, 3);
}

TEST_F(RecordingTest, EveryRecordingCountsItsSecondsFromItsOwnStart) {
    begin();
    std::vector<int> published;
    auto& store = core::StoreProvider::store();
    store.subscribe([&] { published.push_back(store.state().recordState.seconds); });
    EXPECT_EQ(store.state().recordState.seconds, -1);
    for (const double seconds : {1.1, 2.1}) {
        const auto dialog = start();
        run(0.95);
        EXPECT_TRUE(published.empty() || published.back() == 0) << "nothing in the first second";
        run(seconds - 0.95);
        settle(replay().StopRecording());
    }
    EXPECT_EQ(published, (std::vector<int>{1, 0, 1, 2, 0}));
}

TEST_F(RecordingTest, TheVoiceEffectShiftsTheRecordedVoiceOnlyWhenItChangesThePitch) {
    struct Case {
        bool preset;                // false: no preset on the avatar at all
        std::optional<float> pitch; // none: a preset without a voice effect
        double heard;
        bool shifterUsed;
    };
    const Case cases[] = {{false, std::nullopt, 440, false},
                          {true, std::nullopt, 440, false},
                          {true, 1.0F, 440, false},
                          {true, 2.0F, 880, true},
                          {true, 0.8F, 352, true}};
    useMicrophone();
    begin();
    const auto preset = state().userPresetState.lastPreset;
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.preset << " " << each.pitch.value_or(-1));
        state().userPresetState.lastPreset = each.preset ? preset : nullptr;
        preset->presets->audioEffect = nullptr;
        if (each.pitch) {
            preset->presets->audioEffect = std::make_shared<core::AudioEffect>();
            preset->presets->audioEffect->pitchShift = *each.pitch;
        }
        const auto dialog = start();
        EXPECT_EQ(scene.pitchShifter->enabled(), each.shifterUsed);
        run(1.2);
        const auto finished = replay().StopRecording();
        EXPECT_FALSE(scene.pitchShifter->enabled());
        settle(finished);
        ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
        const auto heard = decodeSound(videoPath());
        ASSERT_GE(heard.samples.size(), 48000U);
        EXPECT_NEAR(strongestFrequency(std::span(heard.samples).subspan(24000, 9600), heard.rate), each.heard,
                    4);
    }
}

TEST_F(RecordingTest, TheRecordingAndItsCoverShowTheAvatarViewWithTheWatermarkAndNoInterface) {
    loadCharacters();
    scene.loader->LoadDefault();
    settle();
    GlobalManagerServices().setUserNameLabel("Pelmora Fan");
    // The interface and the floating camera preview are drawn over the screen; here both are
    // magenta.
    auto interface = engine::GameObject::create("Interface");
    interface->addComponent<engine::OverlayCanvas>()->sortingOrder = 1000;
    auto button = interface->addComponent<engine::OverlayImage>();
    button->color = {1, 0, 1, 1};
    button->size = {120, 120};
    interface->transform().setPosition({195, 100, 0});
    auto previewLook = engine::Material::create("Overlay");
    previewLook->setColor({1, 0, 1, 1});
    scene.previewPicture->material = previewLook;
    begin();

    const auto dialog = start();
    run(0.5);
    ThumbCaptureHelper::CaptureScreen(coverPath());
    const auto finished = replay().StopRecording();
    settle(finished);
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());

    // PELMORA_SCREENSHOTS names a folder to keep the recording and its cover in, for looking at them.
    if (const char* kept = std::getenv("PELMORA_SCREENSHOTS")) {
        std::filesystem::copy_file(videoPath(), std::filesystem::path(kept) / "recording.mp4",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(coverPath(), std::filesystem::path(kept) / "recording-cover.jpg",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const auto screen = device.readScreen();
    int onScreen = 0;
    for (const auto& pixel : screen.pixels)
        onScreen += magenta(pixel.r, pixel.g, pixel.b);
    EXPECT_GT(onScreen, 120 * 120) << "the screen shows the interface and the preview";

    const auto video = firstPicture(videoPath());
    const auto cover = firstPicture(coverPath());
    ASSERT_TRUE(video && cover);
    EXPECT_EQ(cover->width, 390);
    EXPECT_EQ(cover->height, 844);
    scene.thumbCapture->scale = 0.5F;
    ThumbCaptureHelper::CaptureScreen(folder / "half.jpg");
    const auto half = firstPicture(folder / "half.jpg");
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 195);
    EXPECT_EQ(half->height, 422);
    scene.thumbCapture->scale = 1;
    for (const RgbPicture* picture : {&*video, &*cover}) {
        SCOPED_TRACE(picture->width);
        EXPECT_EQ(magentaPixels(*picture), 0);
        // The user's name in the watermark's band at the top left.
        EXPECT_GT(brightPixels(*picture, 0, 0, 0.4, 0.1), 20);
    }

    // Without the character, the middle of both pictures changes: they show the avatar.
    scene.loader->gameObjects().get("character")->get()->setActive(false);
    const auto again = start();
    run(0.2);
    ThumbCaptureHelper::CaptureScreen(coverPath());
    const auto bare = replay().StopRecording();
    settle(bare);
    const auto bareVideo = firstPicture(videoPath());
    const auto bareCover = firstPicture(coverPath());
    ASSERT_TRUE(bareVideo && bareCover);
    EXPECT_GT(changedShare(*video, *bareVideo), 0.2);
    EXPECT_GT(changedShare(*cover, *bareCover), 0.2);
}

TEST_F(RecordingTest, StoppingTwiceIsHarmlessAndCancellingDeletesBothFilesByTheirPlainPaths) {
    begin();
    // With nothing recorded, there is nothing to finish and nothing to delete.
    EXPECT_TRUE(replay().StopRecording().isRejected());
    EXPECT_TRUE(replay().CancelRecording().isResolved());
    const auto dialog = start();
    run(0.3);
    const auto first = replay().StopRecording();
    const auto second = replay().StopRecording();
    settle(first);
    EXPECT_TRUE(first.isResolved());
    EXPECT_TRUE(second.isResolved());
    EXPECT_TRUE(std::filesystem::exists(videoPath()));

    for (const Platform platform : {Platform::Android, Platform::IPhone}) {
        SCOPED_TRACE(static_cast<int>(platform));
        DeviceProfile profile;
        profile.platform = platform;
        ScopedDeviceProfile device(profile);
        const auto dialog = start();
        run(0.3);
        ThumbCaptureHelper::CaptureScreen(coverPath());
        ASSERT_TRUE(std::filesystem::exists(coverPath()));
        const auto cancelled = replay().CancelRecording();
        settle(cancelled);
        EXPECT_TRUE(cancelled.isResolved()) << errorMessage(cancelled.failure());
        EXPECT_FALSE(std::filesystem::exists(videoPath()));
        EXPECT_FALSE(std::filesystem::exists(coverPath()));
        EXPECT_EQ(replay().phase(), RecordingPhase::Stopped);
        EXPECT_TRUE(replay().StopRecording().isRejected()) << "a cancelled recording has no file to give";
    }
    // What the first recording saved stays; nothing else is left in the album.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(album()), {}), 1);
}

TEST_F(RecordingTest, AStartThatFailsClosesItsDialogAndRecordsNothing) {
    useMicrophone();
    begin();
    const std::function<void()> obstacles[] = {
        // The album cannot be made: a file lies in its place.
        [&] {
            files::makeFolders(folder / "data");
            files::writeAtomically(album(), std::string_view("not a folder"));
        },
        // The writer cannot open its file; the name is known, as the clock stands still.
        [&] {
            std::filesystem::create_directories(album() / (core::RecordUtils::getVideoName() + ".mp4.part"));
        },
    };
    for (const auto& obstacle : obstacles) {
        std::filesystem::remove_all(album());
        obstacle();
        const int shown = dialogs->shown;
        EXPECT_ANY_THROW((void)replay().StartRecording());
        EXPECT_EQ(dialogs->shown, shown + 1);
        EXPECT_EQ(dialogs->open(), 0);
        EXPECT_NE(replay().phase(), RecordingPhase::Recording);
        run(0.2);
        EXPECT_EQ(state().recordState.seconds, -1);
    }
    std::filesystem::remove_all(album());
    const auto dialog = start();
    run(0.3);
    const auto finished = replay().StopRecording();
    settle(finished);
    EXPECT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
}

TEST_F(RecordingTest, AFinishThatCannotBeWrittenFailsAndLeavesNoFile) {
    begin();
    const std::function<void()> faults[] = {
        [&] { std::filesystem::remove_all(album()); },
        // A full disk: the file may not grow any further.
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = std::filesystem::file_size(videoPath().string() + ".part") / 2;
            setrlimit(RLIMIT_FSIZE, &limit);
        },
    };
    for (const auto& fault : faults) {
        const auto dialog = start();
        run(0.5);
        fault();
        const auto finished = replay().StopRecording();
        settle(finished);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_TRUE(finished.isRejected());
        EXPECT_FALSE(std::filesystem::exists(videoPath()));
    }
}

TEST_F(RecordingTest, QuittingDuringARecordingFinishesTheFile) {
    begin();
    const auto dialog = start();
    run(0.5);
    const auto path = videoPath();
    engine::frame_loop::reset();
    EXPECT_NEAR(inspect(path).duration, 0.5, 0.05);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

} // namespace
} // namespace pelmora::scene::testing
