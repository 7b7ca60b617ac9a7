/*
 * Decodes UTF-8 into UTF-16 code units, hashes those units into a small stable number, and answers
 * questions about the device and the layout. The hash runs on the decoder's output, so a change in
 * how invalid bytes decode also changes hashes. The device answers come from the current device
 * profile at each call and are not cached here.
 */
#include "core/util/c_common_utils.h"

#include "platform/base/device_profile.h"
#include "platform/ui/media_query.h"
#include "platform/ui/render_object.h"

namespace pelmora::core {
namespace {

// One code point from the front of the text; U+FFFD and one byte for an invalid sequence.
char32_t nextCodePoint(std::string_view& text) {
    // Reads the front byte at once, so the text must not be empty; utf16Of checks this before each
    // call.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    int length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        length = 1;
        point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
    }
    // A stray continuation byte, or a lead of 0xF8 and above, leaves the length at 0 and is
    // invalid, as is a sequence cut off by the end of the text.
    bool valid = length > 0 && text.size() >= static_cast<std::size_t>(length);
    for (int at = 1; valid && at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) {
            valid = false;
        } else {
            point = (point << 6) | (byte(at) & 0x3F);
        }
    }
    // Indexed by sequence length, this rejects overlong forms: C0 80 decodes to 0, below the 0x80
    // that two bytes must reach. Surrogates and values above 0x10FFFF fail too.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)))
        valid = false;
    if (!valid) {
        // Skipping a single byte lets decoding pick up again at the next one: E2 82 41 gives
        // U+FFFD twice and then "A".
        text.remove_prefix(1);
        return 0xFFFD;
    }
    text.remove_prefix(static_cast<std::size_t>(length));
    return point;
}

} // namespace

std::u16string utf16Of(std::string_view text) {
    std::u16string units;
    while (!text.empty()) {
        const char32_t point = nextCodePoint(text);
        if (point >= 0x10000) {
            // Splits the point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return units;
}

int CCommonUtils::GetStableHash(std::string_view text) {
    // Unsigned arithmetic wraps at 32 bits by definition, which the mixing relies on. Empty text
    // stays at 0 throughout.
    std::uint32_t hash = 0;
    const auto add = [&](std::uint8_t byte) {
        hash += byte;
        hash += hash << 10;
        hash ^= hash >> 6;
    };
    for (const char16_t unit : utf16Of(text)) {
        add(static_cast<std::uint8_t>(unit & 0xFF));
        // The high byte is mixed in even when it is zero, so ASCII text also takes two rounds per
        // character. Skipping it would change the colours and patterns already tied to ids.
        add(static_cast<std::uint8_t>(unit >> 8));
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return static_cast<int>(hash % MUST_BE_LESS_THAN);
}

bool CCommonUtils::isIPhone() {
    return DeviceProfile::current().platform == Platform::IPhone;
}

bool CCommonUtils::isAndroid() {
    return DeviceProfile::current().platform == Platform::Android;
}

std::string CCommonUtils::getPlatform() {
    if (isIPhone())
        return "iOS";
    if (isAndroid())
        return "Android";
    return {};
}

std::string CCommonUtils::getDeviceID() {
    return DeviceProfile::current().deviceIdentifier;
}

std::string CCommonUtils::getDeviceModel() {
    return DeviceProfile::current().deviceModel;
}

std::string CCommonUtils::getOS() {
    return DeviceProfile::current().operatingSystem;
}

double CCommonUtils::getSafeAreaTopPadding(ui::BuildContext& context) {
    // Off an iPhone the media query is not consulted at all.
    return isIPhone() ? ui::MediaQuery::of(context).padding.top : 0;
}

double CCommonUtils::getSafeAreaBottomPadding(ui::BuildContext& context) {
    return isIPhone() ? ui::MediaQuery::of(context).padding.bottom : 0;
}

ui::Rect CCommonUtils::getContextRect(ui::BuildContext& context) {
    const auto* box = context.findRenderObject();
    if (!box)
        return {};
    return ui::Rect::fromOriginSize(box->localToGlobal({0, 0}), box->size());
}

} // namespace pelmora::core
