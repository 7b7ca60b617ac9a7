// The small managers beside the scene: the forced-update check, the splash picture, the analytics
// hooks and the network flags. Only a few of their operations have callers; the others are kept
// for the screens that may call them and do what is written beside each. Main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/actions.h"
#include "core/store/services.h"
#include "platform/base/clock.h"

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

// No splash picture is ever downloaded, so there is none to show, fetch or delete.
struct SplashManager {
    static constexpr const char* SplashInfoKey = "SPlashInfo";
    // The data folder, with a trailing "/".
    static std::string PATH();
    static bool isExistSplash() { return false; }
    static const std::optional<std::vector<std::uint8_t>>& readImage();
    static void fetchSplash() {}
    static void deleteSplashFile() {}
    // Asks the app's plug-in class to hide the system's splash screen.
    static void hiddenAndroidSpalsh() { hiddenSplash(); }
    static void hiddenSplash();
};

// The analytics SDK's hooks. Each event is put together as the SDK would take it and then dropped:
// nothing is sent anywhere, and in the desktop editor nothing is even put together.
class AnalyticsManager final : public core::Analytics {
public:
    // What an event carries besides its name, as the caller gives it.
    using Properties = std::map<std::string, std::string>;

    static constexpr const char* ClickHomeTabId = "ClickHomeTab";
    static constexpr const char* ClickEventSegmentId = "ClickEventSegment";
    static constexpr const char* ClickEnterSearchId = "ClickEnterSearch";
    static constexpr const char* ClickEnterArticleDetailId = "ClickEnterArticleDetail";
    static constexpr const char* ClickReturnArticleDetailId = "ClickReturnArticleDetail";
    static constexpr const char* ClickEnterEventDetailId = "ClickEnterEventDetail";
    static constexpr const char* ClickShareId = "ClickShare";
    static constexpr const char* ClickLikeId = "ClickLike";
    static constexpr const char* ClickSplashPageId = "ClickSplashPage";
    static constexpr const char* ClickSkipSplashPageId = "ClickSkipSplashPage";
    static constexpr const char* SignUpOnlineEventId = "SignUpOnlineEvent";
    static constexpr const char* ClickEnterMineId = "ClickEnterMine";
    static constexpr const char* ClickSetGradeId = "ClickSetGrade";
    static constexpr const char* ClickEnterAboutUsId = "ClickEnterAboutUs";
    static constexpr const char* ClickCheckUpdateId = "ClickCheckUpdate";
    static constexpr const char* EnterOnOpenUrlId = "EnterOnOpenUrl";
    static constexpr const char* EnterAppId = "EnterApp";
    static constexpr const char* ClickLogoutId = "ClickLogout";
    static constexpr const char* AnalyticsOpenAppId = "AnalyticsOpenApp";
    static constexpr const char* AnalyticsWakeAppId = "AnalyticsWakeApp";
    static constexpr const char* AnalyticsActiveTimeId = "AnalyticsActiveTime";

    void LoginEvent(const std::string& loginType) override;
    void AnalyticsLogin(const std::string& loginType, const std::string& userId) override;

    static void ClickHomeTab(const Properties& properties = {}) { track(ClickHomeTabId, properties); }
    static void ClickEventSegment(const Properties& properties = {}) {
        track(ClickEventSegmentId, properties);
    }
    static void ClickEnterSearch(const Properties& properties = {}) { track(ClickEnterSearchId, properties); }
    static void ClickEnterArticleDetail(const Properties& properties = {}) {
        track(ClickEnterArticleDetailId, properties);
    }
    static void ClickReturnArticleDetail(const Properties& properties = {}) {
        track(ClickReturnArticleDetailId, properties);
    }
    static void ClickEnterEventDetail(const Properties& properties = {}) {
        track(ClickEnterEventDetailId, properties);
    }
    static void ClickShare(const Properties& properties = {}) { track(ClickShareId, properties); }
    static void ClickLike(const Properties& properties = {}) { track(ClickLikeId, properties); }
    static void ClickSplashPage(const Properties& properties = {}) { track(ClickSplashPageId, properties); }
    static void ClickSkipSplashPage(const Properties& properties = {}) {
        track(ClickSkipSplashPageId, properties);
    }
    static void SignUpOnlineEvent(const Properties& properties = {}) {
        track(SignUpOnlineEventId, properties);
    }
    static void ClickEnterMine(const Properties& properties = {}) { track(ClickEnterMineId, properties); }
    static void ClickSetGrade(const Properties& properties = {}) { track(ClickSetGradeId, properties); }
    static void ClickEnterAboutUs(const Properties& properties = {}) {
        track(ClickEnterAboutUsId, properties);
    }
    static void ClickCheckUpdate(const Properties& properties = {}) { track(ClickCheckUpdateId, properties); }
    static void EnterOnOpenUrl(const Properties& properties = {}) { track(EnterOnOpenUrlId, properties); }
    static void EnterApp(const Properties& properties = {}) { track(EnterAppId, properties); }
    static void ClickLogout(const Properties& properties = {}) { track(ClickLogoutId, properties); }
    static void AnalyticsOpenApp(const Properties& properties = {}) { track(AnalyticsOpenAppId, properties); }
    static void AnalyticsWakeApp(const Properties& properties = {}) { track(AnalyticsWakeAppId, properties); }
    static void AnalyticsActiveTime(const Properties& properties = {}) {
        track(AnalyticsActiveTimeId, properties);
    }

    // Asked of the app's plug-in class.
    static std::string getDeviceID();
    static bool isEnableNotification();

    // How many hook calls ran; no other trace is left.
    int calls() const { return calls_; }

private:
    // Puts the event together, outside the desktop editor, and drops it.
    static void track(const char* eventId, const Properties& properties);

    int calls_ = 0;
};

// Whether the device is connected to a network, and whether the internet can be reached through
// it. Setting a flag to a new value tells the store: a change of connection at once; a change of
// availability after AvailableDelay, and the no-network banner's dismissal after
// DismissBannerDelay, so that a short drop does not flash the banner. Both flags start false.
class NetworkStatusManager {
public:
    static constexpr Duration AvailableDelay = std::chrono::seconds(1);
    static constexpr Duration DismissBannerDelay = std::chrono::seconds(3);

    static bool isConnected() { return connected_; }
    static void setConnected(bool connected);
    static bool isAvailable() { return available_; }
    static void setAvailable(bool available);

    // Where the actions go: the app's store, unless a test gives another. None restores the store.
    using Dispatch = std::function<void(const core::Action&)>;
    static void setDispatch(Dispatch dispatch);

private:
    static void dispatch(const core::Action& action);
    static inline bool connected_ = false;
    static inline bool available_ = false;
};

} // namespace pelmora::scene
