// The names and paths of recorded videos and their covers, in the album folder.
#pragma once

#include <filesystem>
#include <string>

namespace pelmora::core {

struct RecordUtils {
    // "Album" in the persistent data folder, or in the working folder when the app runs in the
    // desktop editor; made when missing, at every call. Throws files::FileError when it cannot be.
    static std::filesystem::path getAlbumDir();
    // "My_Videos_" and the local time to the millisecond: My_Videos_2024_03_05_14_07_09_123.
    static std::string getVideoName();
    static std::filesystem::path getVideoPath(const std::string& fileName);
    static std::filesystem::path getPreviewImagePath(const std::string& fileName);
};

} // namespace pelmora::core
