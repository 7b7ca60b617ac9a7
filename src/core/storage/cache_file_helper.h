// The disk cache of downloaded images: one file per address in the folder FileCache under the
// temporary cache folder, named by the MD5 digest of the address, with the database recording
// which file holds which address. The image reader asks FileRecordDBApi for an address's file and
// saves what it downloads here. Main thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace pelmora::engine {
class Texture2D;
}

namespace pelmora::core {

struct CacheFileHelper {
    static constexpr const char* CacheFolder = "FileCache";

    static std::filesystem::path cacheFolderPath();
    // The file of an address, with the suffix "gif" for bytes kept as downloaded or "png" for a
    // picture encoded again; the name is the digest read as a GUID. Creates the folder when missing.
    static std::filesystem::path GetCacheFilePath(const std::string& url, const std::string& suffix);
    // Writes the file whole, replacing an earlier one, and records it for the address. Throws
    // files::FileError when it cannot be written.
    static void SyncSaveCacheFile(const std::string& url, std::span<const std::byte> data,
                                  const std::string& suffix);
    // The texture encoded as a PNG picture (top row first, as pictures are stored), saved as above
    // with the suffix "png". R8 textures are saved as their red channel and Alpha8 ones as grey
    // with that alpha, as they are sampled. Throws files::FileError when it cannot be written and
    // std::runtime_error when it cannot be encoded.
    static void SyncSaveCacheFile(const std::string& url, const engine::Texture2D& texture);
    // Deletes every file of the folder; the records stay.
    static void ClearCacheFiles();
};

} // namespace pelmora::core
