// The in-app web page: one web address in the platform's web view, below a black bar with a back
// arrow. The app opens it for the user agreement and the privacy policy.
//
// The web view is drawn over the interface, so the page places it below the bar, shows it while
// the page is on top, hides it while another page covers it, and destroys it when the page
// closes. Opening blurs the 3D view, hides the floating camera preview and holds the phone
// upright; closing undoes all three. In the desktop editor the page leaves the web view alone.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/scene/object.h"
#include "platform/host/web_view.h"
#include "platform/ui/navigator.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::screens {

struct WebViewScreen {
    std::string url;
    bool landscape = false;
    bool fullScreen = false;
    // Kept for the callers; the page offers no way out to a browser.
    bool showOpenInBrowser = true;
    ui::Key key;

    // A landscape page is always full-screen.
    bool isFullScreen() const { return landscape || fullScreen; }

    class State : public ui::State<WebViewScreen>, public ui::RouteAware {
    public:
        void initState() override;
        void didChangeDependencies() override;
        ui::Widget build(ui::BuildContext& context) override;
        void dispose() override;

        void didPush() override;
        void didPopNext() override;
        void didPushNext() override;
        void didPop() override;

        // A progress line that creeps toward 90 %, and its end; nothing starts them.
        void startProgress();
        void stopProgress();

        double progress() const { return progress_; }
        bool closing() const { return onClose_; }

    private:
        ui::Widget buildNavigationBar();
        void close();
        void showWebView();
        void hideWebView();
        void destroyWebView();

        engine::Ref<host::WebView> webViewObject_;
        double progress_ = 0;
        bool onClose_ = false;
        std::optional<ui::Timer> timer_;
        bool subscribed_ = false;
    };
};

} // namespace pelmora::screens
