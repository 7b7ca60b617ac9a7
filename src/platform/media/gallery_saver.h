// The gallery: copies a video into an album, a folder under the user's videos folder. The copy is
// made beside its place and linked in whole, never over another file: a taken name gets a number
// ("name (2).mp4"). Album and file names are single plain names; one that could lead out of the
// album folder is refused.
//
// The copy runs on a thread of its own; the promise settles on the main thread.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/promise.h"

namespace pelmora::media {

class GalleryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws GalleryError when `name` is empty, ".", "..", holds '/', '\' or a control character,
// or is longer than a file name may be.
void checkGalleryName(std::string_view name);

// Resolves to the path of the saved copy. `fileName` has no extension; the source's is kept.
// `gallery` is the videos folder (app_paths' `videos` by default).
Promise<std::filesystem::path> saveVideoToGallery(const std::filesystem::path& source,
                                                  const std::string& album, const std::string& fileName);
Promise<std::filesystem::path> saveVideoToGallery(const std::filesystem::path& source,
                                                  const std::string& album, const std::string& fileName,
                                                  const std::filesystem::path& gallery);

// The same work on the calling thread; throws GalleryError.
std::filesystem::path copyIntoGallery(const std::filesystem::path& source, const std::string& album,
                                      const std::string& fileName, const std::filesystem::path& gallery);

} // namespace pelmora::media
