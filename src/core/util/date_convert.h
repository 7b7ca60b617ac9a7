// Clock and date texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/clock.h"

namespace pelmora::core {

struct DateConvert {
    // 2016-01-01 00:00:00 UTC, the epoch of nonces.
    static WallTime startTime();

    // Hours, minutes and seconds of a count of 0 or more seconds, each of two digits at least:
    // 75 gives 00:01:15, 360000 gives 100:00:00.
    static std::string FormatStringWithSeconds(int seconds);
    // A playback position: "mm:ss", or "HH:mm:ss" above an hour; "00:00" for a negative time.
    static std::string formatTime(float time);
    // How long ago: "刚刚", "{n}分钟前", "{n}小时前", "{n}天前", or the local date after three days.
    static std::string DateStringFromNow(WallTime time);
    // How long until a time given as "yyyy-MM-dd HH:mm:ss", read on the UTC clock: "{d}天{h}小时",
    // "{h}小时{m}分钟", "{m}分钟{s}秒" or "{s}秒" by the largest part above 0; "刚刚" once it has come.
    // Empty for an empty text; throws std::invalid_argument for a text of another form.
    static std::string GetFutureTimeFromNow(std::string_view formattedString);
    // In local time: "HH:mm" today; "昨天" (with " HH:mm") yesterday; "M月d日" this year and
    // "yyyy年M月d日" before, each with " HH:mm" when showTimeNotToday.
    static std::string DateTimeString(WallTime time, bool showTimeNotToday);
    // The time that a hexadecimal nonce was made at; startTime for an empty text. Throws
    // std::invalid_argument for a text that is not hexadecimal.
    static WallTime DateTimeFromNonce(std::string_view nonce);
    static WallTime DateTimeFromNonce(long long nonce);
    static std::string DateStringFromNonce(std::string_view nonce);
};

} // namespace pelmora::core
