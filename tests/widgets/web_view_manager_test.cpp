/*
 * Checks that the web view manager throws until it is given a scene object, then returns the same
 * component on repeated requests and makes a fresh one after destruction. The first expectation
 * needs a manager that nothing earlier in the process has initialised.
 */
#include "widgets/web/web_view_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/frame_loop.h"

namespace pelmora::widgets {
namespace {

TEST(WebViewManager, AddsOneWebViewAndAFreshOneAfterItIsDestroyed) {
    auto& manager = WebViewManager::instance();
    EXPECT_THROW(manager.getWebView(), std::logic_error) << "no scene object yet";

    auto panel = engine::GameObject::create("Panel");
    manager.initWebView(panel);
    const auto first = manager.getWebView();
    ASSERT_TRUE(first);
    EXPECT_EQ(manager.getWebView().get(), first.get());
    EXPECT_EQ(panel->getComponents<host::WebView>().size(), 1u);

    // A close destroys it up to three times.
    WebViewManager::destroyWebView();
    WebViewManager::destroyWebView();
    // The handle tests false once its component is destroyed, even though it is still held here.
    EXPECT_FALSE(first);
    WebViewManager::destroyWebView();
    const auto second = manager.getWebView();
    ASSERT_TRUE(second);
    EXPECT_EQ(panel->getComponents<host::WebView>().size(), 1u);
    engine::frame_loop::reset();
}

} // namespace
} // namespace pelmora::widgets
