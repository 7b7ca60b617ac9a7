/*
 * Checks the SQLite tables behind VideoDBApi and FileRecordDBApi, which share the connection of
 * SQLiteDBManager. Most tests write and read through the two APIs; some open the same file with
 * SQLiteCpp to read the schema or to prepare a state the APIs would not produce. A test that swaps
 * the file or the folder closes the manager first, then reopens it with Reset or leaves that to
 * the next call. Rows are told apart by userId, where -1 marks videos that belong to nobody.
 */
#include "core/storage/database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>

#include "core/models/file_record_lite.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "storage_fixture.h"

namespace pelmora::core {
namespace {

class DatabaseTest : public StorageTest {
protected:
    // Returns the record with its new videoId, which AddVideo writes back into it. The paths are
    // built from the name, so the name is set first; no file is created at either path.
    VideoLite addVideo(int userId, std::string name = "My_Videos_1") {
        VideoLite video;
        video.videoName = std::move(name);
        video.videoPath = (folder / (*video.videoName + ".mp4")).string();
        video.videoCoverPath = (folder / (*video.videoName + ".jpg")).string();
        video.videoWidth = 720;
        video.videoHeight = 1280;
        video.userId = userId;
        VideoDBApi::AddVideo(video);
        return video;
    }

    // Keeps the order in which GetVideos returns the rows. The arguments 1, 1 do not shorten the
    // list: a user with two videos gets both ids.
    std::vector<int> idsOf(int userId) {
        std::vector<int> ids;
        for (const auto& video : VideoDBApi::GetVideos(userId, 1, 1))
            ids.push_back(video.videoId);
        return ids;
    }
};

TEST_F(DatabaseTest, MakesTheTablesFromTheRecords) {
    addVideo(-1);
    // A second, read-only connection, so the schema is read from the file and not through the code
    // under test.
    SQLite::Database database(databaseFile().string());
    SQLite::Statement schema(database, "select sql from sqlite_master where name = ?");
    // The statement serves several names, and SQLite refuses a new binding on a statement that has
    // been stepped, so reset comes first. A name without a row gives "missing", which shows up
    // plainly in a failed comparison.
    const auto sqlOf = [&](const char* name) {
        schema.reset();
        schema.bind(1, name);
        return schema.executeStep() ? schema.getColumn(0).getString() : std::string("missing");
    };
    // SQLite keeps the text of the create statement, so column order, quoting and spacing all
    // count in these comparisons.
    EXPECT_EQ(sqlOf("VideoLite"),
              R"(CREATE TABLE "VideoLite" ("videoId" integer primary key autoincrement not null, )"
              R"("videoName" varchar, "videoCoverPath" varchar, "videoPath" varchar, "videoWidth" integer, )"
              R"("videoHeight" integer, "videoDuration" float, "createdAt" datetime, "userId" integer))");
    EXPECT_EQ(sqlOf("FileRecordLite"),
              R"(CREATE TABLE "FileRecordLite" ("url" varchar primary key not null, "filepath" varchar))");
    EXPECT_EQ(sqlOf("VideoLite_videoId"), R"(CREATE INDEX "VideoLite_videoId" on "VideoLite"("videoId"))");
    EXPECT_EQ(sqlOf("FileRecordLite_url"), R"(CREATE INDEX "FileRecordLite_url" on "FileRecordLite"("url"))");

    SQLite::Statement row(database, "select createdAt from VideoLite");
    ASSERT_TRUE(row.executeStep());
    // addVideo leaves createdAt unset, and a default DateTime is stored as text for the first day
    // of year 1.
    EXPECT_EQ(row.getColumn(0).getString(), "0001-01-01 00:00:00");
}

TEST_F(DatabaseTest, ListsAUsersVideosNewestFirstAndUnpaged) {
    const auto first = addVideo(3);
    addVideo(4);
    const auto second = addVideo(3);
    EXPECT_EQ(idsOf(3), (std::vector{second.videoId, first.videoId}));
    EXPECT_EQ(VideoDBApi::FindNewestVideoLite(3).videoId, second.videoId);
    // A user without videos makes this call throw, while GetVideo below answers an unknown id with
    // an empty result.
    EXPECT_THROW(VideoDBApi::FindNewestVideoLite(9), std::runtime_error);

    const auto read = VideoDBApi::GetVideo(first.videoId);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->videoName, "My_Videos_1");
    EXPECT_EQ(read->videoHeight, 1280);
    EXPECT_EQ(read->createdAt, DateTime{});
    EXPECT_FALSE(VideoDBApi::GetVideo(999));
}

TEST_F(DatabaseTest, DeletingRemovesTheFilesByTheirPlainPathOnEveryPlatform) {
    for (const auto platform : {Platform::Android, Platform::IPhone}) {
        ScopedDeviceProfile profile({.platform = platform});
        // This row has the highest id when it is deleted, the case in which a plain integer key
        // would be handed out again; autoincrement prevents that.
        const auto newest = addVideo(1);
        files::writeAtomically(*newest.videoPath, std::string_view("video"));
        // The cover was never written: the row still goes.
        VideoDBApi::DeleteVideo(newest.videoId);
        EXPECT_FALSE(std::filesystem::exists(*newest.videoPath));
        EXPECT_FALSE(VideoDBApi::GetVideo(newest.videoId));
        // Ids are not reused after the newest row went.
        EXPECT_GT(addVideo(1).videoId, newest.videoId);
    }
    VideoDBApi::DeleteVideo(12345); // no such row
}

TEST_F(DatabaseTest, AdoptsTheVideosOfNobodyOnce) {
    addVideo(-1);
    addVideo(-1);
    const auto other = addVideo(5);
    addVideo(-1);
    // Moves the three rows of -1 to user 7 and leaves the row of user 5, which lies between them,
    // alone.
    VideoDBApi::UpdateVideos(7);
    EXPECT_EQ(idsOf(7).size(), 3u);
    EXPECT_TRUE(idsOf(-1).empty());
    EXPECT_EQ(idsOf(5), std::vector{other.videoId});
    VideoDBApi::UpdateVideos(7);
    EXPECT_EQ(idsOf(7).size(), 3u);
}

// A failure part way through the adoption leaves every video with nobody, not some of them.
TEST_F(DatabaseTest, AnAdoptionThatFailsPartWayChangesNoRow) {
    addVideo(-1);
    const auto second = addVideo(-1);
    {
        // The trigger is stored in the file, so the manager's own connection meets it too. The
        // inner scope closes this connection before the update runs.
        SQLite::Database database(databaseFile().string(), SQLite::OPEN_READWRITE);
        // Only the second row is refused, so the first may already be changed when the error
        // comes. The abort undoes just the statement it stops: with one update per row, only a
        // transaction around them all would put the first row back.
        database.exec("create trigger refuse before update on \"VideoLite\" when old.videoId = " +
                      std::to_string(second.videoId) + " begin select raise(abort, 'refused'); end");
    }
    EXPECT_THROW(VideoDBApi::UpdateVideos(7), std::exception);
    EXPECT_TRUE(idsOf(7).empty());
    EXPECT_EQ(idsOf(-1).size(), 2u);
}

// A first start that ended after the file was made but before its tables were.
TEST_F(DatabaseTest, MakesMissingTablesAtEveryOpenAndDropsNone) {
    SQLiteDBManager::Instance().Close();
    std::filesystem::remove(databaseFile());
    {
        SQLite::Database database(databaseFile().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec(
            "create table \"FileRecordLite\" (\"url\" varchar primary key not null, \"filepath\" varchar)");
        database.exec("insert into FileRecordLite values ('https://a', '/cache/a.png')");
    }
    // The prepared file has FileRecordLite but no VideoLite. Opening must add the missing table
    // and keep the row that is already in the other.
    SQLiteDBManager::Instance().Reset(true);
    const auto video = addVideo(2);
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath("https://a"), "/cache/a.png");

    SQLiteDBManager::Instance().Reset(true); // the next start
    EXPECT_EQ(idsOf(2), std::vector{video.videoId});
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath("https://a"), "/cache/a.png");
}

TEST_F(DatabaseTest, AnOpenThatFailsIsLoggedAndTriedAgainAtTheNextCall) {
    log::Capture capture;
    SQLiteDBManager::Instance().Close();
    // A plain file cannot contain a folder, so making blocked/data fails whatever the permissions
    // are.
    files::writeAtomically(folder / "blocked", std::string_view("a file where the data folder should be"));
    app_paths::set({.persistentData = folder / "blocked" / "data"});
    EXPECT_THROW(VideoDBApi::GetVideos(1, 1, 1), std::runtime_error);
    // The failed open leaves the manager closed, which is what lets a later call try again.
    EXPECT_FALSE(SQLiteDBManager::Instance().isOpen());
    EXPECT_TRUE(capture.contains("fatal error: fail to connect to database: Pelmora, error msg = "));

    // The new folder takes effect without a Reset: the call below opens the database where the
    // path now points.
    app_paths::set({.persistentData = folder / "data"});
    EXPECT_TRUE(VideoDBApi::GetVideos(1, 1, 1).empty());
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseFailsItsCalls) {
    SQLiteDBManager::Instance().Close();
    files::writeAtomically(databaseFile(),
                           std::string_view("this is no database, but long enough to look like one"));
    // Reset itself is not expected to throw on this file; the error surfaces at the first query.
    SQLiteDBManager::Instance().Reset(true);
    EXPECT_THROW(VideoDBApi::GetVideos(1, 1, 1), std::exception);
    // The foreign file keeps its text: it is not replaced by a fresh database.
    EXPECT_EQ(files::readText(databaseFile()), "this is no database, but long enough to look like one");
}

TEST_F(DatabaseTest, RecordsOneFilePerAddress) {
    EXPECT_FALSE(FileRecordDBApi::GetCachedFilePath("https://pictures/a.png"));
    FileRecordDBApi::UpdateCachedFilePath("https://pictures/a.png", "/first");
    FileRecordDBApi::UpdateCachedFilePath("https://pictures/a.png", "/second");
    // The address is the key exactly as written, so the trailing blank makes a separate record and
    // "/second" stays.
    FileRecordDBApi::UpdateCachedFilePath("https://pictures/a.png ", "/blank");
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath("https://pictures/a.png"), "/second");
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath("https://pictures/a.png "), "/blank");
}

} // namespace
} // namespace pelmora::core
