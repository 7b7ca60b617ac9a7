// The build's configuration: the environment, the API root, the app's version and build code, the
// two web pages and the two values shared with the server.
//
// The addresses and the two values come from the build's settings (settings.cmake) and are
// overridden at run time by PELMORA_API_ROOT, PELMORA_WEB_ROOT, PELMORA_PRIVATE_KEY and
// PELMORA_DEVICE_CODE. An address is a scheme, a host and maybe a port, with no path and no
// trailing slash; plain http is taken for a loopback host only. Read once, on first use; main
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ordered_map.h"

namespace pelmora::core {

enum class Env { Dev = 0, Stage = 1, Prd = 2 };

struct Settings {
    std::string apiRootDev;
    std::string apiRootStage;
    std::string apiRoot; // the production environment's
    std::string webRoot;
    std::string privateKey;
    std::string deviceCode;

    // The build's settings with the environment's overrides.
    static Settings fromBuildAndEnvironment();

    // One line for each setting that is missing or malformed; empty when all are good.
    std::vector<std::string> problems() const;
};

struct Config {
    static constexpr const char* ApiEndpoint = "/api";
    static constexpr const char* ApiEncryptVersion = "1.0.0";
    static constexpr const char* Version = "0.8.8";
    static constexpr std::int64_t BuildCode = 8008;
    static constexpr const char* CacheFolder = "FileCache";
    // The build's environment: the production one.
    static inline const std::string EnvType = "Prd";

    static std::string EnvName(Env env);
    // The base address of each environment by its name.
    static const OrderedMap<std::string, std::string>& ApiBaseUri();
    // The base address of EnvType followed by ApiEndpoint.
    static std::string ApiUriPrefix();
    static std::string TermsOfService();
    static std::string PrivacyPolicy();

    static const std::string& PrivateKey();
    static const std::string& DeviceCode();

    // Writes each problem of the settings in use to the log as one line; returns whether there was
    // none. The app calls it once at start.
    static bool CheckSettings();

    static const Settings& CurrentSettings();
    // Replaces the settings in use; for tests and tools.
    static void UseSettings(Settings settings);
};

} // namespace pelmora::core
