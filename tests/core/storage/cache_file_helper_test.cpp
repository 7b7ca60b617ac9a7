/*
 * Checks the picture cache: a file is named by a digest of its address, a save also records its
 * path in the database, and clearing deletes the file but not the record. The tests save through
 * CacheFileHelper, look the path up through FileRecordDBApi, then read the bytes back from disk.
 * StorageTest sets the folders and opens the database first, which both steps need.
 */
#include "core/storage/cache_file_helper.h"

#include <array>
#include <cstring>

#include "core/storage/database.h"
#include "platform/base/files.h"
#include "platform/engine/render/texture.h"
#include "storage_fixture.h"

namespace pelmora::core {
namespace {

using CacheFileHelperTest = StorageTest;

// The span borrows the text, so the text must outlive it, as the literals used here do.
std::span<const std::byte> bytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// In the name, 90015098 turns into 98500190, 3cd2 into d23c and 4fb0 into b04f; d696 and the last
// six bytes keep their order.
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
    // One entry means the second save wrote over the first file and left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(CacheFileHelper::cacheFolderPath()),
                            std::filesystem::directory_iterator()),
              1);

    CacheFileHelper::ClearCacheFiles();
    EXPECT_FALSE(std::filesystem::exists(*path));
    EXPECT_EQ(FileRecordDBApi::GetCachedFilePath(url), path); // the record stays
}

TEST_F(CacheFileHelperTest, SavesATextureAsAPngPictureTheRightWayUp) {
    using engine::Color32;
    using engine::TextureFormat;
    // Bottom row red, green; top row blue, half-transparent white.
    const std::vector<Color32> pixels{
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    // The two formats hold red and blue in swapped places, so raw bytes written without regard to
    // the format would fail one of the rounds.
    for (const auto format : {TextureFormat::RGBA32, TextureFormat::BGRA32}) {
        SCOPED_TRACE(static_cast<int>(format));
        engine::Texture2D texture(2, 2, format);
        texture.setPixels(pixels);
        const std::string url = "https://pictures/b.jpg";
        CacheFileHelper::SyncSaveCacheFile(url, texture);

        const auto path = FileRecordDBApi::GetCachedFilePath(url);
        ASSERT_TRUE(path);
        // The extension follows the PNG encoding, not the .jpg in the address.
        EXPECT_EQ(*path, CacheFileHelper::GetCacheFilePath(url, "png").string());
        const auto encoded = files::readBytes(*path);
        ASSERT_GT(encoded.size(), 8u);
        EXPECT_EQ(std::memcmp(encoded.data(), "\x89PNG\r\n\x1a\n", 8), 0);

        const auto decoded = engine::Texture2D::decode(encoded, false);
        ASSERT_EQ(decoded->width(), 2);
        ASSERT_EQ(decoded->height(), 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                // Row 0 is the bottom: (1,1) is index 1 * 2 + 1 = 3, the half-transparent white.
                // An upside-down picture would give green there.
                const auto want = pixels[static_cast<std::size_t>(y) * 2 + static_cast<std::size_t>(x)];
                const auto got = decoded->getPixel(x, y);
                EXPECT_EQ((std::array{got.r, got.g, got.b, got.a}),
                          (std::array{want.r, want.g, want.b, want.a}))
                    << x << "," << y;
            }
        }
    }
}

// The single value 200 goes to red alone, with green and blue 0 and alpha 255; it is not spread
// into a grey.
TEST_F(CacheFileHelperTest, SavesOneChannelTexturesAsTheyAreSampled) {
    engine::Texture2D red(1, 1, engine::TextureFormat::R8);
    red.loadRawTextureData(std::vector<std::uint8_t>{200});
    CacheFileHelper::SyncSaveCacheFile("red", red);
    const auto redPixel =
        engine::Texture2D::decode(files::readBytes(*FileRecordDBApi::GetCachedFilePath("red")), false)
            ->getPixel(0, 0);
    EXPECT_EQ((std::array{redPixel.r, redPixel.g, redPixel.b, redPixel.a}),
              (std::array<std::uint8_t, 4>{200, 0, 0, 255}));
}

} // namespace
} // namespace pelmora::core
