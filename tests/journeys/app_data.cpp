/*
 * Judges the app's data folder by reading its files and by running ffprobe and ffmpeg on its
 * videos. problemsIn() passes one list through three checks, which add a line for each thing they
 * find and turn a database, a preferences text or an album that cannot be read into a line as
 * well, so that the remaining checks still run. albumRows() supplies both the album check and
 * albumVideos(). leftoversIn() and cutOffRecordings() start from the same .part files and use
 * picturesIn() to tell what a player could still show.
 */
#include "app_data.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/core.h>

#include <cstdlib>
#include <system_error>

#include "child_process.h"
#include "platform/base/files.h"
#include "platform/base/json.h"

namespace pelmora::journeys {
namespace {

namespace fs = std::filesystem;

fs::path databaseIn(const fs::path& appFolder) {
    return appFolder / "Pelmora.db";
}

fs::path preferencesIn(const fs::path& appFolder) {
    return appFolder / "preferences.json";
}

// The extension includes its dot and is compared with the last suffix only. A missing folder gives
// an empty list, since the iterator reports it through the error code instead of throwing.
std::vector<fs::path> filesUnder(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(entry.path());
    return found;
}

void checkDatabase(const fs::path& path, std::vector<std::string>& problems) {
    try {
        // Opened read-only, so the check neither creates a missing database nor changes the one it
        // judges.
        SQLite::Database database(path.string(), SQLite::OPEN_READONLY);
        SQLite::Statement check(database, "pragma integrity_check");
        // SQLite answers with the single row "ok", or with one row for each fault, and each fault
        // becomes a line of its own.
        while (check.executeStep()) {
            const std::string verdict = check.getColumn(0).getString();
            if (verdict != "ok")
                problems.push_back(fmt::format("{}: {}", path.string(), verdict));
        }
    } catch (const std::exception& error) {
        problems.push_back(fmt::format("{} cannot be checked: {}", path.string(), error.what()));
    }
}

void checkPreferences(const fs::path& appFolder, std::vector<std::string>& problems) {
    const fs::path path = preferencesIn(appFolder);
    // No preferences file at all is not a problem. One that parses but holds, say, a list is.
    if (fs::exists(path)) {
        try {
            if (!parseJsonText(files::readText(path)).is_object())
                problems.push_back(path.string() + " holds no object");
        } catch (const std::exception& error) {
            problems.push_back(fmt::format("{} does not parse: {}", path.string(), error.what()));
        }
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(appFolder, error))
        if (entry.path().filename().string().starts_with("preferences.json.damaged"))
            problems.push_back("the preferences were found damaged and set aside as " +
                               entry.path().string());
}

struct AlbumRow {
    std::string name;
    fs::path video;
    fs::path cover;
};

// Without a database or its table the album is simply empty. Errors from SQLite pass through to
// the caller: checkAlbum() turns them into a line, albumVideos() lets them out.
std::vector<AlbumRow> albumRows(const fs::path& appFolder) {
    std::vector<AlbumRow> rows;
    if (!fs::exists(databaseIn(appFolder)))
        return rows;
    SQLite::Database database(databaseIn(appFolder).string(), SQLite::OPEN_READONLY);
    if (!database.tableExists("VideoLite"))
        return rows;
    // The columns stand in the order of AlbumRow's fields, which are filled by position.
    SQLite::Statement query(database, "select videoName, videoPath, videoCoverPath from VideoLite");
    while (query.executeStep())
        rows.push_back(
            {query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getString()});
    return rows;
}

void checkAlbum(const fs::path& appFolder, std::vector<std::string>& problems) {
    try {
        for (const auto& row : albumRows(appFolder)) {
            if (!fs::is_regular_file(row.video)) {
                problems.push_back(
                    fmt::format("the album's video {} has no file {}", row.name, row.video.string()));
                // A missing video is reported once, without further lines about its playing or its
                // cover.
                continue;
            }
            if (const auto problem = playProblem(row.video); !problem.empty())
                problems.push_back(fmt::format("the album's video {} does not play: {}", row.name, problem));
            std::error_code error;
            // An empty cover file counts as no cover. The size is asked for only once the file is
            // known to exist.
            if (!fs::is_regular_file(row.cover) || fs::file_size(row.cover, error) == 0)
                problems.push_back(fmt::format("the album's video {} has no cover", row.name));
        }
    } catch (const std::exception& error) {
        problems.push_back(fmt::format("the album cannot be read: {}", error.what()));
    }
}

} // namespace

std::vector<std::string> problemsIn(const fs::path& appFolder) {
    std::vector<std::string> problems;
    for (const auto& database : filesUnder(appFolder, ".db"))
        checkDatabase(database, problems);
    checkPreferences(appFolder, problems);
    checkAlbum(appFolder, problems);
    return problems;
}

std::vector<fs::path> leftoversIn(const fs::path& appFolder) {
    // A .rewrite file is listed whatever it holds; a .part file has to pass the test below.
    std::vector<fs::path> leftovers = filesUnder(appFolder / "Album", ".rewrite");
    for (const auto& cutOff : filesUnder(appFolder / "Album", ".part")) {
        fs::path finished = cutOff;
        // Drops only the last suffix: clip.mp4.part becomes clip.mp4, the name of the finished
        // video.
        finished.replace_extension();
        // The cheap test comes first, so ffprobe runs only for a file without a finished video
        // beside it.
        if (fs::exists(finished) || picturesIn(cutOff) == 0)
            leftovers.push_back(cutOff);
    }
    return leftovers;
}

std::map<fs::path, int> cutOffRecordings(const fs::path& appFolder) {
    std::map<fs::path, int> recordings;
    // Recordings without a single picture stay in the map, with 0.
    for (const auto& cutOff : filesUnder(appFolder / "Album", ".part"))
        recordings[cutOff] = picturesIn(cutOff);
    return recordings;
}

int picturesIn(const fs::path& video) {
    // -count_frames makes ffprobe read the whole first video stream and count, instead of relying
    // on a number in the header. The output is then just that number, and empty output becomes 0
    // in atoi.
    const auto [status, output] =
        runToEnd({"ffprobe", "-v", "quiet", "-select_streams", "v:0", "-count_frames", "-show_entries",
                  "stream=nb_read_frames", "-of", "csv=p=0", video.string()});
    return status == 0 ? std::atoi(output.c_str()) : 0;
}

// Videos that share a name appear once, so the size of the set can be less than the number of
// rows.
std::set<std::string> albumVideos(const fs::path& appFolder) {
    std::set<std::string> names;
    for (const auto& row : albumRows(appFolder))
        names.insert(row.name);
    return names;
}

std::string preference(const fs::path& appFolder, const std::string& key) {
    if (!fs::exists(preferencesIn(appFolder)))
        return {};
    // Text that does not parse throws out of this function, unlike in checkPreferences().
    const auto document = parseJsonText(files::readText(preferencesIn(appFolder)));
    const auto found = document.find(key);
    // A value of another type, such as a number, is treated like a missing key.
    return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string playProblem(const fs::path& video) {
    // The null output decodes everything and writes no file. At this log level ffmpeg prints
    // errors only, so any text means trouble even when it ends with 0.
    const auto [status, output] =
        runToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", video.string(), "-f", "null", "-"});
    if (status != 0)
        return fmt::format("ffmpeg ended with {}: {}", status, output);
    return output;
}

} // namespace pelmora::journeys
