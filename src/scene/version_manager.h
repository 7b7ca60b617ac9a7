// The small managers beside the scene: the forced-update check, the splash picture, the analytics
// hooks and the network flags. Only a few of their operations have callers; the others are kept
// for the screens that may call them and do what is written beside each. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/services.h"

namespace pelmora::scene {

enum class CheckVersionType { initialize = 0, setting = 1 };

struct VersionManager {
    static constexpr const char* MinVersionCodeKey = "needForceUpdateMinVersionCodeKey";
    static constexpr const char* NoticeTimeKey = "noticeNewVersionTimeKey";

    // Whether the stored minimum build code is above this build's.
    static bool needForceUpdate();
    static void saveMinVersionCode(std::int64_t versionCode);
    // Whether the stored notice time is missing or has come.
    static bool needNoticeNewVersion();
    // Stores the local time one day from now.
    static void markUpdateNoticeTime();
    // With `setting`, shows the loading dialog "正在检查更新" and hands it to the caller.
    static std::unique_ptr<core::LoadingDialog> checkForUpdates(CheckVersionType type,
                                                                core::Dialogs* dialogs);
};

struct SplashManager {
    static constexpr const char* SplashInfoKey = "SPlashInfo";
    static bool isExistSplash() { return false; }
    static const std::optional<std::vector<std::uint8_t>>& readImage();
    static void fetchSplash() {}
    static void deleteSplashFile() {}
};

// The analytics SDK's login hooks; nothing is sent anywhere.
class AnalyticsManager final : public core::Analytics {
public:
    void LoginEvent(const std::string& loginType) override;
    void AnalyticsLogin(const std::string& loginType, const std::string& userId) override;
    // How many hook calls ran; no other trace is left.
    int calls() const { return calls_; }

private:
    int calls_ = 0;
};

} // namespace pelmora::scene
