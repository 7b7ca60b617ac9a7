/*
 * The web view is obtained through the scene object that initWebView stores, and kept in the
 * public member that destroyWebView releases.
 */
#include "widgets/web/web_view_manager.h"

#include <utility>

namespace pelmora::widgets {

WebViewManager& WebViewManager::instance() {
    static WebViewManager manager;
    return manager;
}

void WebViewManager::initWebView(engine::Ref<engine::GameObject> gameObject) {
    holder_.hold(std::move(gameObject));
}

engine::Ref<host::WebView> WebViewManager::getWebView() {
    return holder_.obtain(webView);
}

void WebViewManager::destroyWebView() {
    ComponentHolder::release(instance().webView);
}

} // namespace pelmora::widgets
