// What a person would call broken or lost in the app's data folder, judged from outside the app:
// its databases, its preferences file, the videos of its album and a recording cut off half way.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pelmora::journeys {

// One plain line for each thing that is broken; empty when all is whole:
// - every SQLite database under the folder passes its integrity check;
// - the preferences file parses whole, and none was set aside as damaged;
// - every video of the album plays to its end, and its cover is there.
// A recording cut off half way is judged once the app has started again (cutOffRecordings).
std::vector<std::string> problemsIn(const std::filesystem::path& appFolder);

// The fragmented files of recordings that were never finished, with the pictures that a player
// can get out of each.
std::map<std::filesystem::path, int> cutOffRecordings(const std::filesystem::path& appFolder);

// What cut-off recordings left in the album that nobody can use: a fragmented file without a
// picture, or beside its finished file, and the half-written copy of one being finished.
std::vector<std::filesystem::path> leftoversIn(const std::filesystem::path& appFolder);

// The pictures in a video as a player reads them; 0 when it cannot be read.
int picturesIn(const std::filesystem::path& video);

// The names of the album's videos, as its database lists them.
std::set<std::string> albumVideos(const std::filesystem::path& appFolder);

// What the preferences hold under the key, or the empty text.
std::string preference(const std::filesystem::path& appFolder, const std::string& key);

// Empty when the video decodes to its end without an error, else what the decoder said.
std::string playProblem(const std::filesystem::path& video);

} // namespace pelmora::journeys
