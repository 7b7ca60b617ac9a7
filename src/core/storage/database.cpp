/*
 * Keeps one SQLite connection in a manager singleton and runs the statements of two tables over
 * it. The static API calls go to two helper classes, which hold no data and fetch the connection
 * through DatabaseAccess for each operation; that step opens the database if it is closed. The
 * table layouts drive both the creation of the tables and the column lists of the video insert and
 * update, so these stay in step with the record type.
 */
#include "core/storage/database.h"

#include <fmt/core.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/models/file_record_lite.h"
#include "core/storage/table.h"
#include "core/util/singleton.h"
#include "platform/base/app_paths.h"
#include "platform/base/log.h"

namespace pelmora::core {

// Defined here so that the header can hold a pointer to it without including SQLite.
struct SQLiteDBManager::Connection {
    SQLite::Database database;
};

namespace {

// The key is numbered by the database, so inserts leave videoId out and read it back afterwards.
const table::Layout videoTable{
    .name = "VideoLite", .primaryKey = "videoId", .autoIncrement = true, .indexed = {"videoId"}};
const table::Layout fileRecordTable{.name = "FileRecordLite", .primaryKey = "url", .indexed = {"url"}};

// Formats each name and puts commas between them. For the columns a and b, the format "{}" in
// quotes gives "a", "b", while a bare ? ignores the name and gives ?, ?, one placeholder per
// column.
std::string joined(const std::vector<const char*>& names, std::string_view format) {
    std::string text;
    for (const char* name : names) {
        if (!text.empty())
            text += ", ";
        text += fmt::format(fmt::runtime(format), name);
    }
    return text;
}

} // namespace

// The open connection, for the helpers below.
struct DatabaseAccess {
    // Reset(false) returns at once when a connection exists and otherwise tries to open one. It
    // reports a failure only in the log, so the null check is what turns a closed database into an
    // exception for the caller.
    static SQLite::Database& database() {
        auto& manager = SQLiteDBManager::Instance();
        manager.Reset(false);
        if (!manager.connection_)
            throw std::runtime_error(fmt::format("the database {} is not open", SQLiteDBManager::DBName));
        return manager.connection_->database;
    }
};

SQLiteDBManager& SQLiteDBManager::Instance() {
    static SQLiteDBManager instance;
    return instance;
}

SQLiteDBManager::SQLiteDBManager() {
    Reset(false);
}

SQLiteDBManager::~SQLiteDBManager() {
    Close();
}

bool SQLiteDBManager::isOpen() const {
    return connection_ != nullptr;
}

void SQLiteDBManager::Close() {
    // Deleting null does nothing, so closing twice is harmless; setting the pointer to null is
    // what lets a later Reset(false) open again.
    delete connection_;
    connection_ = nullptr;
}

void SQLiteDBManager::Reset(bool force) {
    if (force) {
        Close();
    } else if (connection_) {
        return;
    }
    try {
        const auto path = app_paths::get().persistentData / (std::string(DBName) + ".db");
        // SQLite creates a missing database file but not its folders.
        std::filesystem::create_directories(path.parent_path());
        connection_ =
            new Connection{SQLite::Database(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)};
        // Comes after the assignment because InitDB works on connection_ and throws when it is
        // null.
        InitDB();
    } catch (const std::exception& error) {
        // Logged and not rethrown, so the constructor, which runs this, still completes and
        // Instance() can return the manager.
        log::error(fmt::format("fatal error: fail to connect to database: {}, error msg = {}", DBName,
                               error.what()));
    }
}

void SQLiteDBManager::InitDB() {
    if (!connection_)
        throw std::runtime_error(fmt::format("the database {} is not open", DBName));
    // Uses the member directly and not DatabaseAccess: during construction that would call
    // Instance() again while its static object is still being initialised.
    auto& database = connection_->database;
    // An exception before commit rolls the transaction back as it leaves scope, so the statements
    // for both tables take effect together or not at all.
    SQLite::Transaction transaction(database);
    for (const auto& statement : table::createStatements<VideoLite>(videoTable))
        database.exec(statement);
    for (const auto& statement : table::createStatements<FileRecordLite>(fileRecordTable))
        database.exec(statement);
    transaction.commit();
}

// Deletes the rows but keeps the tables. Video and cache files on disk are not touched.
void SQLiteDBManager::ClearAll() {
    auto& database = DatabaseAccess::database();
    SQLite::Transaction transaction(database);
    database.exec(fmt::format("delete from \"{}\"", videoTable.name));
    database.exec(fmt::format("delete from \"{}\"", fileRecordTable.name));
    transaction.commit();
}

// The statements of the album's table.
class VideoDBHelper {
public:
    std::vector<VideoLite> GetVideos(int userId) {
        // The descending key order matters to FindNewestVideoLite, which takes the first row: ids
        // 3, 7 and 9 come back as 9, 7, 3. A user without videos gives an empty list.
        SQLite::Statement query(DatabaseAccess::database(),
                                "select * from \"VideoLite\" where \"userId\" = ? order by \"videoId\" desc");
        query.bind(1, userId);
        std::vector<VideoLite> videos;
        while (query.executeStep())
            videos.push_back(table::readRow<VideoLite>(query));
        return videos;
    }

    // The same query as GetVideos; nothing calls it.
    std::vector<VideoLite> GetAllVideos(int userId) { return GetVideos(userId); }

    std::optional<VideoLite> GetVideo(int videoId) {
        SQLite::Statement query(DatabaseAccess::database(),
                                "select * from \"VideoLite\" where \"videoId\" = ?");
        query.bind(1, videoId);
        if (!query.executeStep())
            return std::nullopt;
        return table::readRow<VideoLite>(query);
    }

    void AddVideo(VideoLite& video) {
        auto& database = DatabaseAccess::database();
        // The name list and bindColumns are given the same key to leave out; if they differed, the
        // values would no longer line up with the placeholders.
        const auto columns = table::columnNames<VideoLite>(videoTable.primaryKey);
        SQLite::Statement insert(database, fmt::format("insert into \"VideoLite\" ({}) values ({})",
                                                       joined(columns, "\"{}\""), joined(columns, "?")));
        table::bindColumns(insert, video, videoTable.primaryKey);
        insert.exec();
        // Has to follow the insert directly, since the connection remembers only its latest
        // inserted row id.
        video.videoId = static_cast<int>(database.getLastInsertRowid());
    }

    void DeleteVideo(const VideoLite& video) {
        SQLite::Statement remove(DatabaseAccess::database(),
                                 "delete from \"VideoLite\" where \"videoId\" = ?");
        remove.bind(1, video.videoId);
        remove.exec();
    }

    // Writes every column but the key to the row of the record's videoId; nothing calls it.
    void UpdateVideo(const VideoLite& video) {
        const auto columns = table::columnNames<VideoLite>(videoTable.primaryKey);
        SQLite::Statement update(
            DatabaseAccess::database(),
            fmt::format("update \"VideoLite\" set {} where \"videoId\" = ?", joined(columns, "\"{}\" = ?")));
        table::bindColumns(update, video, videoTable.primaryKey);
        // SQLite numbers parameters from 1, so the key comes after the columns: with four columns
        // they take 1 to 4 and the key takes 5.
        update.bind(static_cast<int>(columns.size()) + 1, video.videoId);
        update.exec();
    }

    void AdoptVideos(int userId) {
        auto& database = DatabaseAccess::database();
        SQLite::Transaction transaction(database);
        // Rows moved to the user no longer match -1, so a repeated call changes nothing until new
        // videos are saved without a login.
        SQLite::Statement update(database, "update \"VideoLite\" set \"userId\" = ? where \"userId\" = -1");
        update.bind(1, userId);
        update.exec();
        transaction.commit();
    }
};

class FileRecordDBHelper {
public:
    // Counts the rows first, and answers only when exactly one matches; none or several both read
    // as not cached. It does not check that the file still exists.
    std::optional<std::string> GetCachedFilePath(const std::string& url) {
        auto& database = DatabaseAccess::database();
        SQLite::Statement count(database, "select count(*) from \"FileRecordLite\" where \"url\" = ?");
        count.bind(1, url);
        // A count yields one row even when nothing matches, so the result of the step is not
        // needed.
        count.executeStep();
        const int rows = count.getColumn(0).getInt();
        if (rows == 0)
            return std::nullopt;
        if (rows > 1) {
            log::debugMessage("fatal error: duplicated files are mapping to one url.");
            return std::nullopt;
        }
        SQLite::Statement query(database, "select * from \"FileRecordLite\" where \"url\" = ?");
        query.bind(1, url);
        if (!query.executeStep())
            return std::nullopt;
        return table::readRow<FileRecordLite>(query).filepath;
    }

    void UpdateCachedFilePath(const std::string& url, const std::string& filePath) {
        // The replacing relies on url being the table's primary key: saving one address twice
        // leaves a single row with the later path.
        SQLite::Statement insert(
            DatabaseAccess::database(),
            "insert or replace into \"FileRecordLite\" (\"url\", \"filepath\") values (?, ?)");
        insert.bind(1, url);
        insert.bind(2, filePath);
        insert.exec();
    }
};

std::vector<VideoLite> VideoDBApi::GetVideos(int userId, int /*page*/, int /*pageSize*/) {
    return Singleton<VideoDBHelper>::Instance().GetVideos(userId);
}

VideoLite VideoDBApi::FindNewestVideoLite(int userId) {
    auto videos = Singleton<VideoDBHelper>::Instance().GetVideos(userId);
    if (videos.empty())
        throw std::runtime_error(fmt::format("the user {} has no video", userId));
    // The list is local, so its first record, the newest, can be moved out instead of copied.
    return std::move(videos.front());
}

void VideoDBApi::AddVideo(VideoLite& video) {
    Singleton<VideoDBHelper>::Instance().AddVideo(video);
}

std::optional<VideoLite> VideoDBApi::GetVideo(int videoId) {
    return Singleton<VideoDBHelper>::Instance().GetVideo(videoId);
}

// The row is read first because it holds the paths, and deleted last. An unknown id does nothing,
// and a file that cannot be deleted is logged without keeping the row alive.
void VideoDBApi::DeleteVideo(int videoId) {
    auto& helper = Singleton<VideoDBHelper>::Instance();
    const auto video = helper.GetVideo(videoId);
    if (!video)
        return;
    // Plain paths on every platform.
    for (const auto& path : {video->videoPath, video->videoCoverPath}) {
        // Either path may be absent from the record, and the other one is still handled.
        if (!path)
            continue;
        std::error_code failure;
        if (std::filesystem::is_regular_file(*path, failure))
            std::filesystem::remove(*path, failure);
        if (failure)
            log::warning(fmt::format("Cannot delete {}: {}", *path, failure.message()));
    }
    helper.DeleteVideo(*video);
}

void VideoDBApi::UpdateVideos(int currentUserId) {
    Singleton<VideoDBHelper>::Instance().AdoptVideos(currentUserId);
}

std::optional<std::string> FileRecordDBApi::GetCachedFilePath(const std::string& url) {
    return Singleton<FileRecordDBHelper>::Instance().GetCachedFilePath(url);
}

void FileRecordDBApi::UpdateCachedFilePath(const std::string& url, const std::string& filePath) {
    Singleton<FileRecordDBHelper>::Instance().UpdateCachedFilePath(url, filePath);
}

} // namespace pelmora::core
