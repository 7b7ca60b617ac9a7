#pragma once

#include <gtest/gtest.h>

#include "core/util/config.h"
#include "platform/base/preferences.h"
#include "support/temporary_folder.h"

namespace pelmora::core {

inline constexpr const char* testPrivateKey = "K0123456789abcdefghijklmnopqrstu";
inline constexpr const char* testDeviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU";

// A preferences store of the test's own and settings that point at the given root.
class NetTest : public ::testing::Test {
protected:
    NetTest() {
        Preferences::openShared(folder / "preferences.json");
        useRoot("http://127.0.0.1:9");
    }

    void useRoot(const std::string& root) {
        Config::UseSettings(
            {.apiRoot = root, .webRoot = root, .privateKey = testPrivateKey, .deviceCode = testDeviceCode});
    }

    testing::TemporaryFolder folder;
};

} // namespace pelmora::core
