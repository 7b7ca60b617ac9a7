#include "widgets/web/web_view_manager.h"

#include "platform/base/log.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::widgets {

WebViewManager& WebViewManager::instance() {
    static WebViewManager manager;
    return manager;
}

void WebViewManager::initWebView(engine::GameObject& object) {
    gameObject = engine::Ref<engine::GameObject>(&object);
}

engine::Ref<host::WebView> WebViewManager::getWebView() {
    if (!gameObject) {
        log::error("WebViewManager: no scene object to carry the web view");
        return {};
    }
    webView = gameObject->getComponent<host::WebView>();
    if (!webView)
        webView = gameObject->addComponent<host::WebView>();
    return webView;
}

void WebViewManager::destroyWebView() {
    if (auto* view = instance().webView.get())
        engine::destroy(*view);
}

} // namespace pelmora::widgets
