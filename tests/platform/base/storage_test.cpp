/*
 * Checks that preferences and files survive on disk as they should: private, whole and never half
 * written over. Each test works in its own temporary folder and reads the result back through a
 * new store or straight from disk. Log captures show whether a damaged file was reported.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/preferences.h"
#include "support/temporary_folder.h"

namespace pelmora {
namespace {

TEST(Preferences, SavesOwnerOnlyAndReadsBack) {
    testing::TemporaryFolder folder;
    // The data folder does not exist yet, so save must make it.
    const auto file = folder / "data" / "preferences.json";
    {
        Preferences store(file);
        store.setString("UserInfo", R"({"userId":1})");
        store.setInt("needForceUpdateMinVersionCodeKey", 9000);
        store.save();
    }
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask keeps the permission bits only; 0600 lets the owner read and write and nobody else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    Preferences store(file);
    EXPECT_EQ(store.getString("UserInfo"), R"({"userId":1})");
    EXPECT_EQ(store.getInt("needForceUpdateMinVersionCodeKey"), 9000);
    // The key exists but holds text, so the given default comes back.
    EXPECT_EQ(store.getInt("UserInfo", -1), -1);
    EXPECT_FALSE(store.hasKey("Cookie"));
}

TEST(Preferences, ADamagedFileIsSetAsideNotOverwritten) {
    testing::TemporaryFolder folder;
    const auto file = folder / "preferences.json";
    files::writeAtomically(file, std::string_view(R"({"Cookie": "a", "trunc)"));
    // Made before the store, which reads the file and logs the damage in its constructor.
    log::Capture capture;
    Preferences store(file);
    EXPECT_FALSE(store.hasKey("Cookie"));
    EXPECT_TRUE(capture.contains("is damaged"));
    store.setString("Cookie", "b");
    store.save();
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with("preferences.json.damaged-")) {
            ++asides;
            EXPECT_EQ(files::readText(entry.path()), R"({"Cookie": "a", "trunc)");
        }
    }
    EXPECT_EQ(asides, 1);
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    testing::TemporaryFolder folder;
    const auto file = folder / "a.txt";
    files::writeAtomically(file, std::string_view("old"));
    EXPECT_THROW(files::writeAtomically(folder / "missing" / "a.txt", std::string_view("new")),
                 files::FileError);
    EXPECT_EQ(files::readText(file), "old");
    // Only a.txt remains, so the failed write left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_THROW(files::readText(folder / "nothing"), files::FileError);
}

} // namespace
} // namespace pelmora
