#include "sms_codes.h"

#include "platform/base/crypto.h"

namespace pelmora::server {

SmsCodes::Sent SmsCodes::send(const std::string& number) {
    const Duration now = now_();
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(number); found != entries_.end()) {
        const Duration since = now - found->second.sentAt;
        if (since < resendAfter)
            return {.secondsToWait = static_cast<int>(
                        std::chrono::ceil<std::chrono::seconds>(resendAfter - since).count())};
    }
    Entry entry{.code = crypto::randomText(6, "0123456789"), .sentAt = now};
    entries_[number] = entry;
    return {.code = entry.code,
            .secondsToWait =
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(resendAfter).count())};
}

CodeCheck SmsCodes::check(const std::string& number, const std::string& code) {
    const Duration now = now_();
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(number);
    if (found == entries_.end())
        return CodeCheck::Expired;
    if (now - found->second.sentAt > lifetime) {
        entries_.erase(found);
        return CodeCheck::Expired;
    }
    if (crypto::constantTimeEquals(found->second.code, code))
        return CodeCheck::Accepted;
    if (--found->second.triesLeft <= 0)
        entries_.erase(found);
    return CodeCheck::Wrong;
}

void SmsCodes::consume(const std::string& number) {
    std::lock_guard lock(mutex_);
    entries_.erase(number);
}

} // namespace pelmora::server
