#include "screens/setting/about_screen.h"

#include <chrono>

#include <fmt/format.h>

#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "core/util/open_url_util.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "platform/ui/text.h"
#include "screens/setting/secondary_page_parts.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

int currentYear() {
    // The calendar date comes from the system clock in UTC, with no time zone applied. At 07:00 on
    // 1 January 2025 in UTC+8 it is 23:00 on 31 December in UTC, so this gives 2024.
    const auto today =
        std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return static_cast<int>(today.year());
}

} // namespace

void AboutScreen::State::initState() {
    enterSecondaryPage();
}

// Pairs with initState(); without it the blur and the hidden preview would outlast the page.
void AboutScreen::State::dispose() {
    leaveSecondaryPage();
}

ui::Widget AboutScreen::State::build(ui::BuildContext&) {
    // Static works because the callbacks capture nothing: the address and the dispatcher are
    // looked up at each tap, not when the page is built.
    static const ui::Callback openTerms = [] {
        core::OpenUrlUtil::OpenUrl(core::Config::TermsOfService(), core::StoreProvider::store().dispatcher());
    };
    static const ui::Callback openPrivacy = [] {
        core::OpenUrlUtil::OpenUrl(core::Config::PrivacyPolicy(), core::StoreProvider::store().dispatcher());
    };
    const ui::TextStyle style = theme::CTextStyle::Caption;
    return SecondaryPageFrame{
        .title = "关于我们",
        .content =
            {
                SettingGroup{.rows = {SettingGroupDivider{},
                                      SettingEntry{.text = "服务条款", .onPressed = openTerms},
                                      SettingGroupDivider{},
                                      SettingEntry{.text = "隐私政策", .onPressed = openPrivacy},
                                      SettingGroupDivider{}}},
                Gap{40},
                ui::Center{.child =
                               ui::Column{
                                   .mainAxisSize = ui::MainAxisSize::Min,
                                   .children = {ui::Text{.data = "Pelmora 出品", .style = style}, Gap{10},
                                                ui::Text{.data = fmt::format("Copyright © {}", currentYear()),
                                                         .style = style},
                                                ui::Text{.data = "Zuvio 保留所有权利", .style = style}},
                               }},
                Gap{30},
            },
    };
}

} // namespace pelmora::screens
