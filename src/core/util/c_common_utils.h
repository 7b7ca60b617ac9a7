// The device and platform as the app reports them, and the stable text hash. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace pelmora::ui {
class BuildContext;
}

namespace pelmora::core {

struct CCommonUtils {
    static constexpr std::uint32_t MUST_BE_LESS_THAN = 10000;

    // From 0 to 9999, the same for the same text on every device and run: the one-at-a-time hash
    // over the text's UTF-16 code units, low byte first. Invalid UTF-8 counts as U+FFFD.
    static int GetStableHash(std::string_view text);

    static bool isIPhone();
    static bool isAndroid();
    // "iOS" on an iPhone, "Android" on Android, otherwise empty.
    static std::string getPlatform();
    static std::string getDeviceID();
    static std::string getDeviceModel();
    static std::string getOS();

    // The top or bottom inset of the screen's safe area that the media query above the context
    // gives, on an iPhone; 0 elsewhere.
    static double getSafeAreaTopPadding(ui::BuildContext& context);
    static double getSafeAreaBottomPadding(ui::BuildContext& context);
    // What the context's render box covers, in the window's coordinates; the empty rectangle at
    // the origin when it has none.
    static ui::Rect getContextRect(ui::BuildContext& context);
};

// The UTF-16 code units of UTF-8 text; invalid sequences become U+FFFD.
std::u16string utf16Of(std::string_view text);

} // namespace pelmora::core
