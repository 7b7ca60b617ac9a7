/*
 * Builds every path on the album folder, so merely asking for a video or preview path creates that
 * folder and can throw as getAlbumDir() does. A video and its cover share one base name.
 */
#include "core/util/record_utils.h"

#include "platform/base/app_paths.h"
#include "platform/base/clock.h"
#include "platform/base/device_profile.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace pelmora::core {

std::filesystem::path RecordUtils::getAlbumDir() {
    const auto base = DeviceProfile::current().isEditor() ? std::filesystem::current_path()
                                                          : app_paths::get().persistentData;
    auto album = base / "Album";
    files::makeFolders(album);
    return album;
}

std::string RecordUtils::getVideoName() {
    return "My_Videos_" + text::formatLocalTime(clock::wallNow(), "yyyy_MM_dd_HH_mm_ss_fff");
}

// Expects the name without its extension: "a" gives Album/a.mp4 here and Album/a.jpg for the
// cover.
std::filesystem::path RecordUtils::getVideoPath(const std::string& fileName) {
    return getAlbumDir() / (fileName + ".mp4");
}

std::filesystem::path RecordUtils::getPreviewImagePath(const std::string& fileName) {
    return getAlbumDir() / (fileName + ".jpg");
}

} // namespace pelmora::core
