#pragma once

#include <gtest/gtest.h>

#include "core/storage/database.h"
#include "platform/base/app_paths.h"
#include "platform/base/preferences.h"
#include "support/temporary_folder.h"

namespace pelmora::core {

// The app's data and cache folders and its preferences store, in a folder of the test's own.
class StorageTest : public ::testing::Test {
protected:
    StorageTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        Preferences::openShared(preferencesFile());
        SQLiteDBManager::Instance().Reset(true);
    }
    ~StorageTest() override { SQLiteDBManager::Instance().Close(); }

    std::filesystem::path preferencesFile() const { return folder / "data" / "preferences.json"; }
    std::filesystem::path databaseFile() const { return folder / "data" / "Pelmora.db"; }

    testing::TemporaryFolder folder;
};

} // namespace pelmora::core
