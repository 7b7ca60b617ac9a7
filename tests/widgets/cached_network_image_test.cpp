/*
 * Checks the cached network image against a small HTTP server on the local machine, run in a
 * thread of its own. A picture is looked for in memory, then in its cache file, then on the
 * network, and the server's count of requests shows which of them answered. The fixture points the
 * app's folders into a temporary folder and clears the memory cache, so a test starts with nothing
 * cached. The widget tests mix two clocks: downloads take real time, while fades move only when
 * the tester is pumped.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/storage/cache_file_helper.h"
#include "core/storage/database.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/preferences.h"
#include "platform/net/web_request.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/image.h"
#include "platform/ui/widget_tester.h"
#include "support/temporary_folder.h"
#include "widgets/image/cached_network_image.h"
#include "widgets/image/cover_image.h"

namespace pelmora::widgets {
namespace {

// A picture's encoded bytes: a 4 by 4 red square drawn by the interface.
std::string redSquare(const std::filesystem::path& folder) {
    // The screen itself is 4 by 4, so its screenshot is the whole picture.
    ui::WidgetTester tester({.size = {4, 4}});
    tester.pumpWidget(ui::ColoredBox{.color = 0xFFFF0000});
    tester.pump();
    const auto path = folder / "red.png";
    tester.screenshot(path.string());
    return files::readText(path);
}

// Two frames of one pixel, red then blue, a tenth of a second each.
std::string twoFrameGif() {
    const unsigned char bytes[] = {
        'G', 'I',  'F',  '8',  '9',  'a',  1,   0,    1,    0,   0x80, 0,    0,    0xFF, 0,    0,   0,
        0,   0xFF, 0x21, 0xFF, 0x0B, 'N',  'E', 'T',  'S',  'C', 'A',  'P',  'E',  '2',  '.',  '0', 3,
        1,   0,    0,    0,    0x21, 0xF9, 4,   0,    10,   0,   0,    0,    0x2C, 0,    0,    0,   0,
        1,   0,    1,    0,    0,    2,    2,   0x44, 0x01, 0,   0x21, 0xF9, 4,    0,    10,   0,   0,
        0,   0x2C, 0,    0,    0,    0,    1,   0,    1,    0,   0,    2,    2,    0x4C, 0x01, 0,   0x3B};
    // The length is given because the bytes contain zeros; from the pointer alone the string would
    // end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class CachedImageTest : public ::testing::Test {
protected:
    CachedImageTest() {
        // The folders are set before the preferences and the database are opened, so that the
        // stores start out in this test's own folder.
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        Preferences::openShared(folder / "data" / "preferences.json");
        core::SQLiteDBManager::Instance().Reset(true);
        // This cache belongs to the whole process, not to the fixture. A picture left by an
        // earlier test could otherwise answer without a request and upset the counts.
        CachedNetworkImageProvider::clearMemoryCache();
        png = redSquare(folder.path());
        // One request per connection, so that no idle connection keeps a server thread waiting
        // when the fixture stops the server.
        server.set_keep_alive_max_count(1);
        // Wraps a handler so that the request is counted before it is answered. By the time a load
        // has its reply, hits already includes it.
        auto count = [this](auto handler) {
            return [this, handler](const httplib::Request& q, httplib::Response& r) {
                ++hits;
                handler(q, r);
            };
        };
        server.Get("/red.png", count([this](auto&, auto& r) { r.set_content(png, "image/png"); }));
        server.Get("/anim.gif", count([](auto&, auto& r) { r.set_content(twoFrameGif(), "image/gif"); }));
        // A 200 reply under a .png address, so only the content shows that it is no picture.
        server.Get("/page.png",
                   count([](auto&, auto& r) { r.set_content("<html>not a picture</html>", "text/html"); }));
        server.Get("/gone.png", count([](auto&, auto& r) { r.status = 404; }));
        // Covers are asked for as wide as the tester's screen.
        server.Get(R"(/cover/\w+\.png\.360x0x1\.jpg)",
                   count([this](auto&, auto& r) { r.set_content(png, "image/png"); }));
        // The system picks a free port, so the addresses can be built only after this. Binding
        // comes before the thread starts, which then only has to listen.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        root = "http://127.0.0.1:" + std::to_string(port);
        while (!server.is_running()) // so that stopping it does not race its start
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping makes the listening call return, so the join can finish; a thread still joinable
    // when it is destroyed would end the program. The database is closed before the members go,
    // and with them the folder.
    ~CachedImageTest() override {
        server.stop();
        thread.join();
        core::SQLiteDBManager::Instance().Close();
    }
    // Waits until the promise is settled either way, so the tests can ask at once whether it
    // resolved or was rejected.
    Promise<ui::Picture> load(const std::string& url) {
        auto promise = CachedNetworkImageProvider{.url = url}.load();
        EXPECT_TRUE(net::waitFor(promise));
        return promise;
    }

    // Declared first and so destroyed last, after the server and all that works with files in it.
    testing::TemporaryFolder folder;
    std::string png;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string root;
    // Atomic, because the server's threads raise it while the test's thread reads it.
    std::atomic<int> hits{0};
};

TEST_F(CachedImageTest, DownloadsOnceThenReadsTheCacheFileNamedByTheAddressDigest) {
    const std::string url = root + "/red.png";
    auto first = load(url);
    ASSERT_TRUE(first.isResolved());
    EXPECT_EQ(first.value().pixel(1, 1), ui::Color(0xFFFF0000));
    // The path follows from the address and the extension alone, and the database record has to
    // name the same file.
    const auto file = core::CacheFileHelper::GetCacheFilePath(url, "png");
    EXPECT_EQ(core::FileRecordDBApi::GetCachedFilePath(url), file.string());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.filename().string().size(), 36u + 4u) << "a GUID and .png";

    // Clears memory only; the file and its record stay, so the next load needs no request.
    CachedNetworkImageProvider::clearMemoryCache();
    EXPECT_TRUE(load(url).isResolved());
    EXPECT_EQ(hits, 1) << "the second load reads the file";

    // The record still points at the file, so the load finds it, fails to read a picture from it
    // and goes back to the network. The file then holds the served bytes again.
    files::writeAtomically(file, std::string_view("damaged"));
    CachedNetworkImageProvider::clearMemoryCache();
    EXPECT_TRUE(load(url).isResolved());
    EXPECT_EQ(hits, 2) << "a damaged file is downloaded again";
    EXPECT_EQ(files::readText(file), png);
}

TEST_F(CachedImageTest, WhatIsNoPictureOrNoWebAddressIsNeitherShownNorCached) {
    // An address and the number of requests it may cause: a web address is asked for once, while
    // other schemes are refused without a request.
    struct Case {
        std::string url;
        int hits;
    };
    for (const Case& c : {Case{root + "/page.png", 1}, Case{root + "/gone.png", 1},
                          Case{"file:///etc/hosts", 0}, Case{"ftp://127.0.0.1/red.png", 0}}) {
        SCOPED_TRACE(c.url);
        // The four cases share the fixture's counter, so each starts again from 0.
        hits = 0;
        auto promise = load(c.url);
        EXPECT_TRUE(promise.isRejected());
        EXPECT_EQ(hits, c.hits);
        EXPECT_FALSE(core::FileRecordDBApi::GetCachedFilePath(c.url).has_value());
    }
    // Either no cache folder was made or it is empty; both mean that nothing was kept.
    EXPECT_FALSE(std::filesystem::exists(core::CacheFileHelper::cacheFolderPath()) &&
                 !std::filesystem::is_empty(core::CacheFileHelper::cacheFolderPath()));
}

TEST_F(CachedImageTest, AGifIsKeptAsDownloadedAndPlays) {
    // The query after the name must not hide that this is a GIF; the server's route matches the
    // path alone.
    const std::string url = root + "/anim.gif?w=10&h=10";
    auto loaded = load(url);
    ASSERT_TRUE(loaded.isResolved());
    EXPECT_TRUE(loaded.value().isAnimated());
    const auto file = core::CacheFileHelper::GetCacheFilePath(url, "gif");
    EXPECT_EQ(core::FileRecordDBApi::GetCachedFilePath(url), file.string());
    // Byte for byte what was served: encoding the picture again could lose the second frame.
    EXPECT_EQ(files::readText(file), twoFrameGif());
}

TEST_F(CachedImageTest, ProvidersAreKeyedByAddressAndScaleAndGifsByTheirPath) {
    // a and b are separate objects with equal address and scale, so they must be equal and hash
    // alike to find the same cache entry. Another scale makes c a different key.
    const CachedNetworkImageProvider a{.url = "http://x/a.png"}, b{.url = "http://x/a.png"},
        c{.url = "http://x/a.png", .scale = 2};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == c);
    // Only the end of the path counts, and its case matters: ".GIF" is not taken for a GIF, nor is
    // a ".gif" that stands in the query.
    EXPECT_TRUE(CachedNetworkImageProvider::isGif("http://x/cat.gif?w=10&h=10"));
    EXPECT_FALSE(CachedNetworkImageProvider::isGif("http://x/cat.GIF"));
    EXPECT_FALSE(CachedNetworkImageProvider::isGif("http://x/cat.png?f=.gif"));
}

TEST_F(CachedImageTest, ThePlaceholderFadesOutAndThePictureFadesIn) {
    using namespace std::chrono_literals;
    ui::WidgetTester tester;
    int resolved = 0;
    tester.pumpWidget(
        ui::Center{.child = CachedNetworkImage{
                       .src = root + "/red.png",
                       .placeholder = ui::ColoredBox{.color = 0xFFD8D8D8,
                                                     .child = ui::SizedBox{.width = 40, .height = 40}},
                       .width = 40,
                       .height = 40,
                       .onImageResolved = [&](const ui::Picture&) { ++resolved; },
                       .key = "image"}});
    auto& state = tester.state<CachedNetworkImage::State>(ui::find::key("image"));
    EXPECT_EQ(state.phase(), CachedImagePhase::waiting);
    // At most 500 rounds of 5 ms, about 2.5 s of real time, while the tester's clock moves 1 ms a
    // round. The loop ends as soon as the phase changes, so the fade has hardly begun when it is
    // checked.
    for (int i = 0; i < 500 && state.phase() == CachedImagePhase::waiting; ++i) {
        std::this_thread::sleep_for(5ms); // the download runs on the network thread
        tester.pump(1ms);
    }
    EXPECT_EQ(state.phase(), CachedImagePhase::fadeOut);
    // These pumps make 332 ms together: enough to end the fade-out and enter the fade-in, but not
    // to finish it.
    tester.pump(16ms);
    tester.pump(300ms);
    tester.pump(16ms);
    EXPECT_EQ(state.phase(), CachedImagePhase::fadeIn);
    tester.pumpAndSettle();
    EXPECT_EQ(state.phase(), CachedImagePhase::completed);
    // A lower bound only, as the callback may come more than once for one picture.
    EXPECT_GE(resolved, 2);

    // Held in memory now: a new widget shows it at once.
    tester.pumpWidget(CachedNetworkImage{.src = root + "/red.png", .key = "again"});
    // No pump comes between building and this check, so the picture can only have come from
    // memory.
    EXPECT_EQ(tester.state<CachedNetworkImage::State>(ui::find::key("again")).phase(),
              CachedImagePhase::completed);
}

// Only the first three covers show, each a gap to the right of the one before, in grey boxes that
// the plain cached picture fills once it has come.
TEST_F(CachedImageTest, CoverImagesOverlapTheFirstThreeCovers) {
    using namespace std::chrono_literals;
    ui::WidgetTester tester;
    tester.pumpWidget(
        ui::Center{.child = CoverImages{.images = {root + "/cover/a.png", root + "/cover/b.png",
                                                   root + "/cover/c.png", root + "/cover/d.png"},
                                        .key = "covers"}});
    const ui::Rect row = tester.rectOf(ui::find::key("covers"));
    // Three covers of 48, each 16 to the right of the one before, end at 32 + 48 = 80. The fourth
    // address takes up no room.
    EXPECT_EQ(row.width(), 48 + 2 * 16);
    EXPECT_EQ(row.height(), 48);
    const auto covers = tester.findAll(ui::find::type<PlaceholderImage>());
    ASSERT_EQ(covers.size(), 3u);
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const ui::Rect cover = ui::rectOf(*covers[i]);
        EXPECT_EQ(cover.left - row.left, 16.0 * double(i));
        EXPECT_EQ(cover.width(), 48);
        EXPECT_EQ(cover.height(), 48);
    }

    // Counts the raw images that have a picture, since such a widget can be in the tree before its
    // picture has come.
    auto shown = [&] {
        int pictures = 0;
        for (auto* each : tester.findAll(ui::find::type<ui::RawImage>()))
            pictures += bool(each->widget().as<ui::RawImage>()->picture);
        return pictures;
    };
    // Gives the downloads about 2.5 s of real time at most and stops early once all three are
    // there.
    for (int i = 0; i < 500 && shown() < 3; ++i) {
        std::this_thread::sleep_for(5ms); // the downloads run on the network thread
        tester.pump(1ms);
    }
    EXPECT_EQ(shown(), 3);
    // Three different addresses make three requests, so the fourth cover is not even downloaded.
    EXPECT_EQ(hits, 3);
}

} // namespace
} // namespace pelmora::widgets
