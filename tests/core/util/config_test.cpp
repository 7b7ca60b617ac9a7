/*
 * Checks how settings are validated and how Config derives its addresses from them. The cases
 * start from one well-formed record and spoil chosen fields, so a reported line can be traced to
 * the field that was changed. Config keeps the settings last given to UseSettings, so the order of
 * those calls decides what later checks see.
 */
#include "core/util/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/log.h"

namespace pelmora::core {
namespace {

// The key and device code have 32 letters and digits each, and plain http is accepted for the web
// root because its host is loopback.
const Settings good{
    .apiRoot = "https://api.example.com",
    .webRoot = "http://127.0.0.1:8300",
    .privateKey = "K0123456789abcdefghijklmnopqrstu",
    .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU",
};

TEST(Settings, SaysInOneLineWhatIsMissingOrMalformed) {
    EXPECT_TRUE(good.problems().empty());
    // One line for each of the four empty fields.
    EXPECT_EQ(Settings{}.problems().size(), 4u);

    struct Case {
        std::string apiRoot;
        std::string expected; // part of the one line; empty when the address is good
    };
    const Case cases[] = {
        {"http://localhost:8300", ""},
        {"http://127.8.0.1", ""},
        {"http://[::1]:80", ""},
        {"https://api.example.com:8443", ""},
        {"http://api.example.com", "loopback host only"},
        {"http://127.0.0.1.example.com", "loopback host only"},
        {"https://api.example.com/", "without a path"},
        {"https://api.example.com/api", "without a path"},
        {"https://api.example.com:99999", "without a path"},
        {"ftp://api.example.com", "not an http or https address"},
        {"api.example.com", "not an http or https address"},
        {"https://", "no host"},
    };
    for (const auto& each : cases) {
        Settings settings = good;
        settings.apiRoot = each.apiRoot;
        const auto lines = settings.problems();
        if (each.expected.empty()) {
            EXPECT_TRUE(lines.empty()) << each.apiRoot << ": " << (lines.empty() ? "" : lines[0]);
        } else {
            ASSERT_EQ(lines.size(), 1u) << each.apiRoot;
            // The space after the name makes sure the whole name is matched.
            EXPECT_NE(lines[0].find("PELMORA_API_ROOT "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(each.expected), std::string::npos) << lines[0];
        }
    }

    Settings badKey = good;
    // Still 32 characters long, so the final hyphen is its only fault.
    badKey.privateKey = "K0123456789abcdefghijklmnopqrst-";
    badKey.deviceCode = "short";
    const auto lines = badKey.problems();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("PELMORA_PRIVATE_KEY must be 32 letters and digits"), std::string::npos);
    // A secret never reaches the log, not even a malformed one.
    EXPECT_EQ(lines[1].find("short"), std::string::npos);
}

TEST(Config, BuildsTheAddressesFromTheSettingsInUse) {
    ::setenv("PELMORA_API_ROOT", "http://127.0.0.1:4100", 1);
    ::setenv("PELMORA_WEB_ROOT", "http://127.0.0.1:4200", 1);
    // The environment is read here, so the variables must be set beforehand.
    Config::UseSettings(Settings::fromBuildAndEnvironment());
    EXPECT_EQ(Config::EnvType, "Prd");
    EXPECT_EQ(Config::ApiUriPrefix(), "http://127.0.0.1:4100/api");
    EXPECT_EQ(Config::TermsOfService(), "http://127.0.0.1:4200/useragreement/");
    EXPECT_EQ(Config::PrivacyPolicy(), "http://127.0.0.1:4200/privacy/");
    std::vector<std::string> names;
    for (const auto& [name, root] : Config::ApiBaseUri())
        names.push_back(name);
    // The listed order is kept; sorting by name would put "Prd" before "Stage".
    EXPECT_EQ(names, (std::vector<std::string>{"Dev", "Stage", "Prd"}));

    log::Capture capture;
    Config::UseSettings({.apiRoot = "http://api.example.com", .webRoot = good.webRoot});
    EXPECT_FALSE(Config::CheckSettings());
    // One line for plain http to a host that is not loopback, and one each for the missing key and
    // device code.
    EXPECT_EQ(capture.lines().size(), 3u);
    Config::UseSettings(good);
    EXPECT_TRUE(Config::CheckSettings());
    // Still three, because a check that passes logs nothing.
    EXPECT_EQ(capture.lines().size(), 3u);
}

} // namespace
} // namespace pelmora::core
