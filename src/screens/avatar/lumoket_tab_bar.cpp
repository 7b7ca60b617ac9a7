/*
 * Lays out the avatar menu's pages and the buttons that switch between them. initState fixes the
 * set of tabs once and fills tabs_ and controllers_ side by side, so one index names a button, its
 * page and its entry in shown_. build stacks pages and strip on an upright screen and sets them
 * side by side otherwise. A tap moves the page controller and records the index, and the rebuild
 * that follows colours the button and fills the page.
 */
#include "screens/avatar/lumoket_tab_bar.h"

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/avatar/audio_effect_select_list_connector.h"
#include "screens/avatar/common_select_list_connector.h"
#include "screens/avatar/screen_shape.h"
#include "widgets/basic/custom_button.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_constant.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

// The height of the pages on an upright screen and their width beside the strip on a wide one.
constexpr double contentExtent = 135;
constexpr ui::Color dividerColor{0x3DFFFFFF}; // white at 24 %

// Every character on a line of its own, the last one too.
std::string oneCharacterALine(const std::string& title) {
    std::string out;
    for (std::size_t i = 0; i < title.size();) {
        const auto byte = static_cast<unsigned char>(title[i]);
        // The first byte of a UTF-8 character tells its length, so the text must be well formed
        // and each step must land on a first byte. "人物" is 6 bytes, read as 3 and 3, and becomes
        // two lines, each with its line break.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        out += title.substr(i, length) + "\n";
        i += length;
    }
    return out;
}

} // namespace

void LumoketTabBar::State::initState() {
    tabs_.clear();
    controllers_.clear();
    const core::LumoketTabBarViewModel& model = widget().viewModel;
    const auto add = [this](const char* title, ui::Widget page) {
        // The index is the size before the push, which is the place the page takes in controllers_
        // too. With accessories but no clothing or make-up, the tabs are 人物 0, 背景 1, 配饰 2 and 变声
        // 3, so an index says nothing about the tab type.
        tabs_.push_back({.size = 24, .index = static_cast<int>(tabs_.size()), .title = title});
        controllers_.push_back(std::move(page));
    };
    add("人物", CommonSelectListConnector{.tabType = core::TabCharacter});
    add("背景", CommonSelectListConnector{.tabType = core::TabScene});
    // The totals are read only here, so a later change in the view model leaves the indexes, and
    // with them shown_ and the controller's page, valid.
    if (model.totalSizeBody > 0)
        add("服饰", CommonSelectListConnector{.tabType = core::TabBody});
    if (model.totalSizeAccessory > 0)
        add("配饰", CommonSelectListConnector{.tabType = core::TabAccessory});
    if (model.totalSizeMaterial > 0)
        add("妆容", CommonSelectListConnector{.tabType = core::TabMaterial});
    add("变声", AudioEffectSelectListConnector{});
    selectedIndex_ = 0;
    // The first page counts as shown from the start, in step with selectedIndex_ and the
    // controller's initial page; without it the bar would open on an empty page.
    shown_ = {0};
    pageController_ = std::make_shared<ui::PageController>(0, 1.0);
}

ui::Widget LumoketTabBar::State::build(ui::BuildContext& context) {
    const ui::Size screen = ui::MediaQuery::of(context).size;
    if (screenIsUpright(context))
        return ui::Container{
            .color = theme::CColors::BgBlackMaskColor,
            .width = screen.width,
            .child =
                ui::Stack{
                    .fit = ui::StackFit::Loose,
                    .clipBehavior = ui::Clip::None,
                    .children = {ui::Column{
                        .mainAxisAlignment = ui::MainAxisAlignment::Start,
                        .mainAxisSize = ui::MainAxisSize::Min,
                        .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                        .children = {ui::SizedBox{.height = contentExtent, .child = buildContentView()},
                                     ui::Container{.color = dividerColor, .height = 1},
                                     buildBottomTabBar(true)},
                    }},
                },
        };
    // The same three parts turned by a quarter: the pages get a fixed width, and the divider and
    // the bar take the full screen height.
    return ui::Container{
        .color = theme::CColors::BgBlackMaskColor,
        .height = screen.height,
        .child =
            ui::Stack{
                .fit = ui::StackFit::Loose,
                .clipBehavior = ui::Clip::None,
                .children = {ui::Row{
                    .mainAxisAlignment = ui::MainAxisAlignment::Start,
                    .mainAxisSize = ui::MainAxisSize::Min,
                    .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                    .children = {ui::SizedBox{.width = contentExtent, .child = buildContentView()},
                                 ui::Container{.color = dividerColor, .width = 1, .height = screen.height},
                                 buildBottomTabBar(false)},
                }},
            },
    };
}

ui::Widget LumoketTabBar::State::buildContentView() const {
    const auto controller = pageController_;
    // The page view builds its neighbours ahead; a page stands empty until it is first shown, so
    // that its list asks the server for nothing before then.
    std::vector<ui::Widget> pages;
    // The empty box keeps the place of a page not yet shown, so the page view has as many children
    // as there are tabs and the indexes match.
    for (std::size_t i = 0; i < controllers_.size(); ++i)
        pages.push_back(shown_.contains(static_cast<int>(i)) ? controllers_[i] : ui::Widget(ui::SizedBox{}));
    return ui::Container{
        .color = theme::CColors::Transparent,
        .child =
            ui::PageView{
                .scrollDirection = ui::Axis::Horizontal,
                .controller = controller,
                .physics = ui::ScrollPhysics::never(),
                .pageSnapping = true,
                .onPageChanged = [controller](int page) { controller->jumpToPage(page); },
                .children = std::move(pages),
            },
    };
}

// Builds all buttons anew each time, since their colours depend on selectedIndex_. TabBarHeight is
// the strip's height on an upright screen and its width on a wide one.
ui::Widget LumoketTabBar::State::buildBottomTabBar(bool upright) {
    std::vector<ui::Widget> buttons;
    for (const auto& tab : tabs_)
        buttons.push_back(buildItem(tab, upright));
    if (upright)
        return ui::Container{
            .padding = ui::EdgeInsets::only(8, 5, 8, 7),
            .height = theme::CConstant::TabBarHeight,
            .child = ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                             .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                             .children = std::move(buttons)},
        };
    return ui::Container{
        .padding = ui::EdgeInsets::only(5, 8, 7, 8),
        .width = theme::CConstant::TabBarHeight,
        .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                            .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                            .children = std::move(buttons)},
    };
}

// The tap handler captures the index by value, because tab refers to an element of tabs_ and the
// handler runs long after this call.
ui::Widget LumoketTabBar::State::buildItem(const LumoketTabBarItem& tab, bool uprightScreen) {
    const int index = tab.index;
    return widgets::CustomButton{
        .onPressed = guard([this, index] {
            // The move takes 1 ms, so the page changes practically at once.
            pageController_->animateToPage(index, std::chrono::milliseconds(1), ui::Curves::ease);
            // Both changes belong to one rebuild, so the button lights up together with its page.
            // An index is never taken out of shown_: a page once filled stays filled when another
            // tab is chosen, and a second visit does not start from an empty box.
            setState([this, index] {
                selectedIndex_ = index;
                shown_.insert(index);
            });
        }),
        .padding = uprightScreen ? ui::EdgeInsets::only(8, 0, 8, 0) : ui::EdgeInsets::only(0, 8, 0, 8),
        .width = uprightScreen ? 50.0 : 30.0,
        .height = uprightScreen ? 30.0 : 55.0,
        .decoration =
            ui::BoxDecoration{.color = index == selectedIndex_ ? tab.activeColor : tab.inActiveColor,
                              .borderRadius = ui::BorderRadius::circular(5)},
        .alignment = ui::Alignment::center(),
        .child = uprightScreen
                     ? ui::Text{.data = tab.title, .style = theme::CTextStyle::CaptionWhite, .maxLines = 1}
                     : ui::Text{.data = oneCharacterALine(tab.title),
                                .style = theme::CTextStyle::CaptionWhite,
                                .overflow = ui::TextOverflow::Visible},
    };
}

} // namespace pelmora::screens
