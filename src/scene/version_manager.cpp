#include "scene/version_manager.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "core/util/config.h"
#include "platform/base/preferences.h"

namespace pelmora::scene {
namespace {

constexpr const char* kTimeFormat = "%Y/%m/%d %H:%M:%S";

std::optional<std::time_t> parseLocalTime(const std::string& text) {
    std::tm parts{};
    std::istringstream in(text);
    in >> std::get_time(&parts, kTimeFormat);
    if (in.fail())
        return std::nullopt;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

} // namespace

bool VersionManager::needForceUpdate() {
    auto& preferences = Preferences::shared();
    return preferences.hasKey(MinVersionCodeKey) &&
           preferences.getInt(MinVersionCodeKey, 0) > core::Config::BuildCode;
}

void VersionManager::saveMinVersionCode(std::int64_t versionCode) {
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
    if (type == CheckVersionType::setting && dialogs)
        return dialogs->showLoadingDialog("正在检查更新");
    return nullptr;
}

const std::optional<std::vector<std::uint8_t>>& SplashManager::readImage() {
    static const std::optional<std::vector<std::uint8_t>> imageBytes;
    return imageBytes;
}

void AnalyticsManager::LoginEvent(const std::string& loginType) {
    (void)loginType;
    ++calls_;
}

void AnalyticsManager::AnalyticsLogin(const std::string& loginType, const std::string& userId) {
    (void)loginType;
    (void)userId;
    ++calls_;
}

} // namespace pelmora::scene
