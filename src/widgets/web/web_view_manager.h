// The holder of the in-app web view: the scene object that carries the one web view component of
// the app, which the web page takes and gives back. The root panel hands it its scene object at
// start-up; the component is added on first use and destroyed when the page closes.
//
// Main thread only.
#pragma once

#include "platform/engine/scene/game_object.h"
#include "platform/host/web_view.h"

namespace pelmora::widgets {

class WebViewManager {
public:
    static WebViewManager& instance();

    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<host::WebView> webView;

    void initWebView(engine::GameObject& object);
    // The object's web view, added when it has none; an empty handle, logged, before initWebView.
    engine::Ref<host::WebView> getWebView();
    // Destroys the component held; harmless when it has gone already.
    static void destroyWebView();
};

} // namespace pelmora::widgets
