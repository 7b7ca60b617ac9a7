/*
 * Runs a page whose web content is a separate view, placed by pixel frame rather than by the
 * widget tree. The widgets draw only the bar, the progress line and the background, so the state
 * has to show, hide and destroy the view itself as routes come and go. The view is created with
 * the state, follows the route events once subscribed, and is torn down from close(), didPop() and
 * dispose() alike. hideWebView() and destroyWebView() may therefore run more than once for one
 * page and must bear repetition.
 */
#include "screens/web/web_view_screen.h"

#include <chrono>
#include <cmath>

#include "platform/base/device_profile.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/app/app_router.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_progress.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"
#include "widgets/web/web_view_manager.h"

namespace pelmora::screens {
namespace {

using widgets::WebViewManager;

// The bar is drawn with this same height, and the web view's frame starts below it; if the two
// differed, the view would overlap the bar or leave a strip.
constexpr double kBarHeight = widgets::CustomAppBarUtil::appBarHeight;
constexpr double kShowSeconds = 0.4;

bool inEditor() {
    return DeviceProfile::current().isEditor();
}

} // namespace

void WebViewScreen::State::initState() {
    enterSecondaryPage();
    // In the editor no view is requested, so webViewObject_ stays empty and the show, hide and
    // frame steps skip themselves.
    if (!inEditor()) {
        webViewObject_ = WebViewManager::instance().getWebView();
        if (auto* view = webViewObject_.get()) {
            view->load(widget().url);
            view->show(false, host::WebViewEdge::None, kShowSeconds);
        }
    }
    onClose_ = false;
    progress_ = 0;
}

// May run many times in the state's life, so subscribed_ lets only the first successful pass
// subscribe. If there is no route yet, it returns without setting the flag and tries again on the
// next call.
void WebViewScreen::State::didChangeDependencies() {
    if (subscribed_)
        return;
    ui::ModalRoute* route = ui::ModalRoute::of(context());
    if (!route)
        return;
    AppRouter::routeObserve()->subscribe(*this, *route);
    subscribed_ = true;
    didPush();
}

void WebViewScreen::State::didPush() {
    showWebView();
}

void WebViewScreen::State::didPopNext() {
    showWebView();
}

// A page pushed on top would not hide the web view by itself, so it is hidden here and shown again
// in didPopNext().
void WebViewScreen::State::didPushNext() {
    hideWebView();
}

void WebViewScreen::State::didPop() {
    hideWebView();
    destroyWebView();
}

void WebViewScreen::State::showWebView() {
    if (auto* view = webViewObject_.get())
        view->show(false, host::WebViewEdge::None, kShowSeconds);
}

void WebViewScreen::State::hideWebView() {
    if (auto* view = webViewObject_.get())
        view->hide(false, host::WebViewEdge::None, kShowSeconds);
}

// Only this page's own view: a page opened while this one was leaving has a view of its own.
void WebViewScreen::State::destroyWebView() {
    if (inEditor())
        return;
    if (WebViewManager::instance().webView.get() == webViewObject_.get())
        WebViewManager::destroyWebView();
}

// The flag is set first so that the closing text is there once the web view is gone. When nothing
// can be popped, the view is still hidden and destroyed, and the page stays with that text.
void WebViewScreen::State::close() {
    setState([this] { onClose_ = true; });
    if (auto* navigator = AppRouter::navigator(); navigator && navigator->canPop())
        navigator->pop();
    hideWebView();
    destroyWebView();
}

void WebViewScreen::State::dispose() {
    // Cancelled before anything else, so no tick reaches a state that is being torn down.
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    hideWebView();
    destroyWebView();
    // Must come before leaveSecondaryPage(): a landscape page is turned upright first, and
    // followDevice() there then has the last word on orientation.
    if (auto* scene = secondaryPageScene(); scene && widget().landscape)
        scene->holdPortrait();
    if (widget().isFullScreen())
        engine::Screen::setFullScreen(false);
    if (subscribed_)
        AppRouter::routeObserve()->unsubscribe(*this);
    subscribed_ = false;
    leaveSecondaryPage();
}

void WebViewScreen::State::startProgress() {
    if (timer_)
        timer_->cancel();
    // Each tick adds 0.03, so from 0 the line takes about 30 ticks, or 1.8 seconds, to reach
    // roughly 0.9. There the timer cancels itself and the line waits for stopProgress().
    timer_ = ui::Timer::periodic(std::chrono::milliseconds(60), guard([this] {
                                     if (progress_ < 0.9) {
                                         setState([this] { progress_ += 0.03; });
                                     } else if (timer_) {
                                         timer_->cancel();
                                     }
                                 }));
}

void WebViewScreen::State::stopProgress() {
    if (timer_)
        timer_->cancel();
    // At 1 build() swaps the line for an empty box, so finishing makes it vanish.
    setState([this] { progress_ = 1; });
}

ui::Widget WebViewScreen::State::buildNavigationBar() {
    return widgets::CustomAppBar{
        .onBack = guard([this] { close(); }),
        .bottomSeparatorColor = ui::Color(0x00000000),
        .backgroundColor = theme::CColors::Black,
        .width = widgets::CustomAppBarUtil::appBarWidth,
        .height = widgets::CustomAppBarUtil::appBarHeight,
        .orientation = widgets::ScreenOrientation::Portrait,
    };
}

ui::Widget WebViewScreen::State::build(ui::BuildContext& context) {
    const ui::MediaQueryData& media = ui::MediaQuery::of(context);
    const double ratio = media.devicePixelRatio;
    // Sizes are logical while the frame is in device pixels. With a ratio of 2.625, a width of
    // 411.4 gives 1079.925 and rounds to 1080. The height is cut down, not rounded, so the frame
    // never reaches past the bottom of the screen. Doing this in build() refits the view whenever
    // the screen's size changes.
    if (auto* view = webViewObject_.get()) {
        const double screenWidth = std::round(media.size.width * ratio);
        const double screenHeight = std::round(media.size.height * ratio);
        const double top = kBarHeight * ratio;
        view->setFrame({.x = 0, .y = top, .width = screenWidth, .height = std::trunc(screenHeight - top)});
    }
    ui::Widget progressLine = progress_ < 1
                                  ? ui::Widget(widgets::CustomProgress{
                                        .value = progress_, .backgroundColor = theme::CColors::White})
                                  : ui::Widget(ui::SizedBox{});
    // The alignment box fills the bar, so that the line lies along the bar's bottom edge.
    ui::Widget bar = ui::Container{
        .child = ui::Stack{
            .fit = ui::StackFit::Loose,
            .clipBehavior = ui::Clip::HardEdge,
            .children = {buildNavigationBar(),
                         ui::Positioned::fill(
                             ui::Align{.alignment = ui::Alignment::bottomCenter(), .child = progressLine})},
        }};
    ui::Widget below = ui::Center{
        .child = ui::Text{.data = onClose_ ? "正在关闭..." : "", .style = theme::CTextStyle::PXLarge}};
    // The black box is behind the web view and shows where the view does not cover it, such as
    // while it is hidden.
    if (widget().landscape)
        below = ui::Container{.color = theme::CColors::Black, .child = below};
    ui::Widget column = ui::Column{
        .mainAxisAlignment = ui::MainAxisAlignment::Start,
        .crossAxisAlignment = ui::CrossAxisAlignment::Center,
        .children = {bar, ui::Expanded{.flex = 1, .child = below}},
    };
    // The bottom inset is left off, so the background runs to the screen's lower edge, as the web
    // view's frame does.
    return ui::Container{
        .color = theme::CColors::White,
        .child =
            widgets::CustomSafeArea{
                .top = true,
                .bottom = false,
                .child = ui::Container{.color = theme::CColors::Background, .child = column},
            },
    };
}

} // namespace pelmora::screens
