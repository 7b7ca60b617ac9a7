// The in-app web view: a component that shows one web page in a frame of the screen, drawn over the
// app's interface as a phone's native web view is, and taking the finger inside that frame.
//
// It loads http and https pages with their style sheets and pictures through the platform's web
// requests, lays them out and draws them itself, scrolls with the wheel and with a drag, and
// follows a tapped http or https link (a link of any other scheme does nothing). A page that does
// not load — refused, an answer other than 200, a stalled transfer, too large, not text — shows the
// view's own error page instead. It starts hidden; show() and hide() may fade it and slide it in
// from an edge of the screen, and either may be called again when it is already so.
//
// The component lives on the object that holds it; it draws on an overlay layer of its own, which
// goes with it. Main thread only: every answer arrives on the main queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/component.h"

namespace pelmora::host {

// Above the interface's layer (1000): the view covers the interface wherever it is.
inline constexpr int kWebViewSortingOrder = 2000;

enum class WebViewEdge { None, Left, Top, Right, Bottom };

// In screen pixels from the screen's top left.
struct WebViewFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WebViewFrame&) const = default;
};

// The view's own pixels, top row first: premultiplied, bytes B, G, R, A.
struct WebViewPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

class WebView final : public engine::Component {
public:
    WebView();
    ~WebView() override;

    // Starts loading the page; the page shown until then stays till the new one is there.
    void load(const std::string& url);
    void show(bool fade = false, WebViewEdge edge = WebViewEdge::None, double seconds = 0.4);
    void hide(bool fade = false, WebViewEdge edge = WebViewEdge::None, double seconds = 0.4);
    void setFrame(const WebViewFrame& frame);

    const WebViewFrame& frame() const;
    // Shown, or on its way in.
    bool visible() const;
    // The address of the page shown or being loaded.
    const std::string& url() const;
    bool loading() const;
    // Whether the view shows its error page, and why, in the user's words.
    bool failed() const;
    const std::string& failure() const;
    std::string title() const;
    // How far the page is scrolled down, in the page's pixels.
    double scrollOffset() const;
    double scrollRange() const;

    WebViewPicture picture() const;
    // Where the view last drew the text, in its own pixels from its top left; none when it did not.
    std::optional<WebViewFrame> findText(std::string_view text) const;

    // A transfer that moves no byte for this long fails.
    std::chrono::seconds stallLimit{20};

protected:
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    friend class WebViewInput;
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::host
