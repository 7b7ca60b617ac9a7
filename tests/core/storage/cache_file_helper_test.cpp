#include "core/storage/cache_file_helper.h"

#include "core/storage/database.h"
#include "platform/base/files.h"
#include "storage_fixture.h"

namespace pelmora::core {
namespace {

using CacheFileHelperTest = StorageTest;

std::span<const std::byte> bytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

TEST_F(CacheFileHelperTest, NamesAFileByTheDigestOfItsAddress) {
    // MD5("abc") is 900150983cd24fb0d6963f7d28e17f72; its first three groups are written reversed.
    EXPECT_EQ(CacheFileHelper::GetCacheFilePath("abc", "png"),
              folder / "data" / "cache" / "FileCache" / "98500190-d23c-b04f-d696-3f7d28e17f72.png");
    EXPECT_TRUE(std::filesystem::is_directory(CacheFileHelper::cacheFolderPath()));
    EXPECT_NE(CacheFileHelper::GetCacheFilePath("abc ", "png"),
              CacheFileHelper::GetCacheFilePath("abc", "png"));
}

TEST_F(CacheFileHelperTest, SavingAgainReplacesTheFileAndItsRecord) {
    const std::string url = "https://pictures/a.gif";
    CacheFileHelper::SyncSaveCacheFile(url, bytes("first"), "gif");
    CacheFileHelper::SyncSaveCacheFile(url, bytes("second"), "gif");
    const auto path = FileRecordDBApi::GetCachedFilePath(url);
    ASSERT_TRUE(path);
    EXPECT_EQ(files::readText(*path), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(CacheFileHelper::cacheFolderPath()),
                            std::filesystem::directory_iterator()),
              1);

    CacheFileHelper::ClearCacheFiles();
    EXPECT_FALSE(std::filesystem::exists(*path));
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath(url), path); // the record stays
}

} // namespace
} // namespace pelmora::core
