// The holder of the app's one in-app web view component, on the scene object that the root panel
// hands over at start-up. The web page takes it when it opens and destroys it when it closes; the
// next page gets a new one.
//
// Main thread only.
#pragma once

#include "platform/engine/scene/game_object.h"
#include "platform/host/web_view.h"
#include "widgets/video/component_holder.h"

namespace pelmora::widgets {

class WebViewManager {
public:
    static WebViewManager& instance();

    // Called once at start-up, before any web page opens.
    void initWebView(engine::Ref<engine::GameObject> gameObject);
    const engine::Ref<engine::GameObject>& gameObject() const { return holder_.gameObject(); }

    // The object's component, added when it has none. Throws std::logic_error before initWebView.
    engine::Ref<host::WebView> getWebView();
    // Destroys the component that getWebView gave; harmless once it has gone.
    static void destroyWebView();

    engine::Ref<host::WebView> webView;

private:
    ComponentHolder holder_;
};

} // namespace pelmora::widgets
