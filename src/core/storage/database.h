// The local database, Pelmora.db in the persistent data folder: the album's recorded videos and the
// index of the image file cache.
//
// The database opens at the first call of the run and stays open. Every open creates the tables
// that are missing, and never drops one, so a first start that was cut short heals at the next.
// An operation that finds no open database (it could not be opened) throws
// std::runtime_error; the next call tries to open it again. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/video_lite.h"

namespace pelmora::core {

class SQLiteDBManager {
public:
    static constexpr const char* DBName = "Pelmora";

    static SQLiteDBManager& Instance();

    // Opens the database unless it is open; with force, closes it first. A failure is logged and
    // leaves it closed.
    void Reset(bool force);
    // Creates the missing tables and their indexes.
    void InitDB();
    void Close();
    // Empties both tables.
    void ClearAll();
    bool isOpen() const;

    ~SQLiteDBManager();
    SQLiteDBManager(const SQLiteDBManager&) = delete;
    SQLiteDBManager& operator=(const SQLiteDBManager&) = delete;

private:
    SQLiteDBManager();
    friend struct DatabaseAccess;
    struct Connection;
    Connection* connection_ = nullptr;
};

// The album's videos.
struct VideoDBApi {
    // Every video of the user, newest first; page and pageSize are accepted and not applied.
    static std::vector<VideoLite> GetVideos(int userId, int page, int pageSize);
    // Throws std::runtime_error when the user has no video.
    static VideoLite FindNewestVideoLite(int userId);
    // Inserts the row and sets the record's videoId to the id the database gave it.
    static void AddVideo(VideoLite& video);
    static std::optional<VideoLite> GetVideo(int videoId);
    // Deletes the row and the video and cover files; files that are gone already are skipped.
    static void DeleteVideo(int videoId);
    // Gives the videos saved while nobody was logged in (user -1) to the user, all or none.
    static void UpdateVideos(int currentUserId);
};

// Which file of the image cache holds an address.
struct FileRecordDBApi {
    static std::optional<std::string> GetCachedFilePath(const std::string& url);
    // Replaces an earlier record of the same address.
    static void UpdateCachedFilePath(const std::string& url, const std::string& filePath);
};

} // namespace pelmora::core
