/*
 * Derives a file path from an address, writes the bytes there and then records the path in the
 * database. Textures take the same route after being encoded, while clearing works on the folder
 * alone.
 */
#include "core/storage/cache_file_helper.h"

#include <fmt/core.h>

#include "core/storage/database.h"
#include "core/storage/png_encoding.h"
#include "platform/base/app_paths.h"
#include "platform/base/crypto.h"
#include "platform/base/files.h"
#include "platform/base/guid.h"
#include "platform/base/log.h"

namespace pelmora::core {

std::filesystem::path CacheFileHelper::cacheFolderPath() {
    return app_paths::get().temporaryCache / CacheFolder;
}

std::filesystem::path CacheFileHelper::GetCacheFilePath(const std::string& url, const std::string& suffix) {
    const auto folder = cacheFolderPath();
    files::makeFolders(folder);
    const auto digest = crypto::md5(crypto::bytesOf(url));
    Guid::Bytes bytes;
    // The 16 digest bytes fill the GUID exactly, so one address and suffix give the same path each
    // time, and another suffix gives a second file.
    std::copy(digest.begin(), digest.end(), bytes.begin());
    return folder / (Guid(bytes).text() + "." + suffix);
}

void CacheFileHelper::SyncSaveCacheFile(const std::string& url, std::span<const std::byte> data,
                                        const std::string& suffix) {
    const auto path = GetCacheFilePath(url, suffix);
    // Written before it is recorded: a failed write throws here, and no record is made for it.
    files::writeAtomically(path, data);
    FileRecordDBApi::UpdateCachedFilePath(url, path.string());
}

void CacheFileHelper::SyncSaveCacheFile(const std::string& url, const engine::Texture2D& texture) {
    const auto encoded = encodePng(texture);
    SyncSaveCacheFile(url, encoded, "png");
}

void CacheFileHelper::ClearCacheFiles() {
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(cacheFolderPath(), failure)) {
        if (!entry.is_regular_file())
            continue;
        // A separate error code per file, so one that cannot be deleted is logged and the loop
        // goes on.
        std::error_code removal;
        std::filesystem::remove(entry.path(), removal);
        if (removal)
            log::warning(fmt::format("Cannot delete {}: {}", entry.path().string(), removal.message()));
    }
}

} // namespace pelmora::core
