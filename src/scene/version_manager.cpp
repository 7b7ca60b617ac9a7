/*
 * Keeps update decisions in the preferences, counts login events, passes device questions to the
 * Android plug-in and reports network changes to the store. The update checks work in pairs, one
 * method saving a value that another later compares with the build code or the clock. Network
 * setters act only on a change, and their actions go through one replaceable dispatch function.
 */
#include "scene/version_manager.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "facetrack/android_bridge.h"
#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/base/json.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"

namespace pelmora::scene {
namespace {

// Used for both writing and reading the notice time; a change makes times already stored
// unreadable, and those count as due.
constexpr const char* kTimeFormat = "%Y/%m/%d %H:%M:%S";

std::optional<std::time_t> parseLocalTime(const std::string& text) {
    std::tm parts{};
    std::istringstream in(text);
    in >> std::get_time(&parts, kTimeFormat);
    if (in.fail())
        return std::nullopt;
    // Lets mktime() work out whether daylight saving applies; the 0 left by the initialiser would
    // claim it does not and shift summer times by an hour.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

} // namespace

bool VersionManager::needForceUpdate() {
    auto& preferences = Preferences::shared();
    // Only a strictly greater minimum forces the update: with 120 stored, build 119 must update
    // and build 120 need not. Without a stored value nothing is forced.
    return preferences.hasKey(MinVersionCodeKey) &&
           preferences.getInt(MinVersionCodeKey, 0) > core::Config::BuildCode;
}

void VersionManager::saveMinVersionCode(std::int64_t versionCode) {
    // 0 leaves the stored minimum as it was, so it cannot be used to clear it.
    if (versionCode == 0)
        return;
    auto& preferences = Preferences::shared();
    preferences.setInt(MinVersionCodeKey, static_cast<int>(versionCode));
    preferences.save();
}

bool VersionManager::needNoticeNewVersion() {
    auto& preferences = Preferences::shared();
    if (!preferences.hasKey(NoticeTimeKey))
        return true;
    const auto due = parseLocalTime(preferences.getString(NoticeTimeKey));
    // Text that cannot be parsed counts as due, so a damaged value cannot silence the notice for
    // good.
    return !due || *due <= std::time(nullptr);
}

void VersionManager::markUpdateNoticeTime() {
    const std::time_t tomorrow = std::time(nullptr) + 24 * 60 * 60;
    std::tm parts{};
    localtime_r(&tomorrow, &parts);
    std::ostringstream out;
    out << std::put_time(&parts, kTimeFormat);
    auto& preferences = Preferences::shared();
    preferences.setString(NoticeTimeKey, out.str());
    preferences.save();
}

std::unique_ptr<core::LoadingDialog> VersionManager::checkForUpdates(CheckVersionType type,
                                                                     core::Dialogs* dialogs) {
    // Otherwise the result is null, also for `setting` without dialogs, so the caller must test
    // the handle.
    if (type == CheckVersionType::setting && dialogs)
        return dialogs->showLoadingDialog("正在检查更新");
    return nullptr;
}

const std::optional<std::vector<std::uint8_t>>& SplashManager::readImage() {
    // Static because a reference to it is returned; it is never filled, so callers get an empty
    // optional.
    static const std::optional<std::vector<std::uint8_t>> imageBytes;
    return imageBytes;
}

std::string SplashManager::PATH() {
    return app_paths::get().persistentData.string() + "/";
}

void SplashManager::hiddenSplash() {
    facetrack::android::AppPlugin::get().hiddenSplash();
}

void AnalyticsManager::LoginEvent(const std::string& loginType) {
    (void)loginType;
    ++calls_;
}

void AnalyticsManager::AnalyticsLogin(const std::string& loginType, const std::string& userId) {
    (void)userId;
    // Counted before the editor check, so calls() rises in the editor too. track() does not count.
    ++calls_;
    if (DeviceProfile::current().isEditor())
        return;
    const Json properties = Json::array({{{"key", "type"}, {"dataType", "string"}, {"value", loginType}}});
    (void)properties;
}

void AnalyticsManager::track(const char* eventId, const Properties& properties) {
    if (DeviceProfile::current().isEditor())
        return;
    Json event{{"event", eventId}, {"properties", properties}};
    (void)event;
}

std::string AnalyticsManager::getDeviceID() {
    return facetrack::android::AppPlugin::get().getDeviceID();
}

bool AnalyticsManager::isEnableNotification() {
    return facetrack::android::AppPlugin::get().isEnableNotification();
}

namespace {

NetworkStatusManager::Dispatch& dispatchTo() {
    // Created on first use, and empty until setDispatch() fills it.
    static NetworkStatusManager::Dispatch dispatch;
    return dispatch;
}

} // namespace

void NetworkStatusManager::setDispatch(Dispatch dispatch) {
    dispatchTo() = std::move(dispatch);
}

void NetworkStatusManager::dispatch(const core::Action& action) {
    if (auto& to = dispatchTo())
        to(action);
    else
        core::StoreProvider::store().dispatch(action);
}

void NetworkStatusManager::setConnected(bool connected) {
    // Both flags start false, so a first report of false sends nothing.
    if (connected == connected_)
        return;
    // Set before dispatching, so a listener asking isConnected() during the dispatch reads the new
    // value.
    connected_ = connected;
    core::NetworkConnectStateAction action;
    action.isConnected = connected;
    dispatch(action);
}

void NetworkStatusManager::setAvailable(bool available) {
    if (available == available_)
        return;
    available_ = available;
    // Each change sends its own value, so the last change is the last word.
    core::NetworkAvailableStateAction availability;
    availability.isAvailable = available;
    core::DismissNoNetworkBannerAction banner;
    banner.isDismiss = available;
    // The action is captured by copy, as the local is gone when the delay ends. isAvailable()
    // changes at once, the store a second later: a drop at 0 s that ends at 0.4 s sends false at 1
    // s and true at 1.4 s.
    main_queue::postAfter(AvailableDelay, [availability] { dispatch(availability); });
    main_queue::postAfter(DismissBannerDelay, [banner] { dispatch(banner); });
}

} // namespace pelmora::scene
