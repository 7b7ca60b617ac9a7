// The SMS codes that stand in for text messages: random six-digit codes, one per phone number, that
// expire and allow a few tries. Any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/clock.h"

namespace pelmora::server {

enum class CodeCheck { Accepted, Wrong, Expired };

class SmsCodes {
public:
    static constexpr Duration lifetime = std::chrono::minutes(5);
    static constexpr Duration resendAfter = std::chrono::seconds(60);
    static constexpr int tries = 5;

    explicit SmsCodes(std::function<Duration()> now) : now_(std::move(now)) {}

    struct Sent {
        std::string code;      // empty when it is too soon to send another
        int secondsToWait = 0; // until another may be asked for
    };
    Sent send(const std::string& number);

    // A wrong code uses up a try; the last try drops the code. An accepted code stays, so that the
    // registration that follows can show it again, until consume().
    CodeCheck check(const std::string& number, const std::string& code);
    void consume(const std::string& number);

private:
    struct Entry {
        std::string code;
        Duration sentAt{};
        int triesLeft = tries;
    };

    std::function<Duration()> now_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

} // namespace pelmora::server
