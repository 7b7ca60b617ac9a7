#include "widgets/web/web_view_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/frame_loop.h"

namespace pelmora::widgets {
namespace {

TEST(WebViewManager, AddsOneWebViewAndAFreshOneAfterItIsDestroyed) {
    auto& manager = WebViewManager::instance();
    EXPECT_FALSE(manager.getWebView()) << "no scene object yet";

    auto panel = engine::GameObject::create("Panel");
    manager.initWebView(*panel);
    const auto first = manager.getWebView();
    ASSERT_TRUE(first);
    EXPECT_EQ(manager.getWebView().get(), first.get());
    EXPECT_EQ(panel->getComponents<host::WebView>().size(), 1u);

    WebViewManager::destroyWebView();
    WebViewManager::destroyWebView();
    engine::frame_loop::frame();
    EXPECT_FALSE(first);
    WebViewManager::destroyWebView();
    const auto second = manager.getWebView();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), nullptr);
    EXPECT_EQ(panel->getComponents<host::WebView>().size(), 1u);
    engine::frame_loop::reset();
}

} // namespace
} // namespace pelmora::widgets
