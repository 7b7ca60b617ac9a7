/*
 * Loads a web document, its style sheets and its pictures, draws the document into a pixel buffer
 * with Cairo and shows that buffer as a texture on an overlay layer. A load runs from load()
 * through arrived() and parseIncoming() to present(), which swaps the finished page in for the one
 * shown; a failure takes the way through showError() instead. Network answers carry the generation
 * they were asked under and are dropped when a newer load, or the end of the view, has raised it.
 * Changes set needsLayout or needsDraw, and refresh() does the work later, from place() on each
 * visible frame or from a query that needs current results. Layout, scrolling and taps count in
 * page pixels, frames and textures in screen pixels, with pixelScale() between the two.
 */
#include "platform/host/web_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/shader.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/screen.h"
#include "platform/host/web_page.h"
#include "platform/net/web_request.h"

namespace pelmora::host {
namespace {

// Limits in bytes for one reply: 2 MiB for a page, 1 MiB for a style sheet, 8 MiB for a picture.
// They are handed to the request as maximumReplyBytes.
constexpr std::size_t kMostPageBytes = 2 << 20;
constexpr std::size_t kMostStyleSheetBytes = 1 << 20;
constexpr std::size_t kMostPictureBytes = 8 << 20;
// Counted for each document, not for each view: arrived() sets the count back to zero.
constexpr int kMostPictures = 64;
// Style sheets may import others; the chain is followed this deep.
constexpr int kStyleSheetRounds = 3;

// The view's pixels are premultiplied and stored top row first, as the interface's are.
const char* kLayerShader = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform float _Opacity;
void main() { o_color = texture(_MainTex, vec2(v_uv.x, 1.0 - v_uv.y)) * _Opacity; }
)";

// The shader is registered under its name, so a second view finds the first one's instead of
// adding another. Blending is premultiplied because Cairo writes premultiplied colour, and this is
// also why the fragment code multiplies all four channels by the opacity.
std::shared_ptr<engine::Shader> layerShader() {
    if (auto shader = engine::Shader::find("WebView"))
        return shader;
    return engine::Shader::add("WebView", {.passes = {{.fragment = kLayerShader,
                                                       .blend = engine::BlendMode::Premultiplied,
                                                       .cull = engine::CullMode::Off,
                                                       .depthWrite = false,
                                                       .depthTest = false}},
                                           .queue = engine::kTransparentQueue});
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Bytes of multibyte UTF-8 characters never equal these ASCII marks and
// pass through unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A long address may wrap after any of its separators.
std::string breakable(const std::string& text) {
    // Inserts a zero-width space, which shows nothing but permits a line break. It must run before
    // escaped(): the other way round it would put a break after the "&" of each entity and spoil
    // it.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '/' || c == '.' || c == '?' || c == '&' || c == '=' || c == '-' || c == '_')
            out += "\u200B";
    }
    return out;
}

// Both the reason and the address are escaped, since the address comes from outside and could
// otherwise bring markup into the page. All styling is inline, so the page needs no further
// request.
std::string errorPage(const std::string& reason, const std::string& url) {
    return R"(<!DOCTYPE html><html><head><title>网页无法打开</title><style>
body { margin: 0; padding: 96px 32px 32px; background: #ffffff; color: #333333; text-align: center; }
h1 { font-size: 20px; font-weight: bold; margin: 0 0 16px; color: #222222; }
p { font-size: 15px; line-height: 1.6; margin: 0 0 12px; }
.address { font-size: 12px; color: #999999; }
</style></head><body><h1>网页无法打开</h1><p>)" +
           escaped(reason) + R"(</p><p class="address">)" + escaped(breakable(url)) + "</p></body></html>";
}

// pre-wrap keeps the text's own line breaks but still wraps long lines at the viewport's width.
// Escaping makes any markup in the text appear as written.
std::string plainTextPage(const std::string& text) {
    return "<html><body><pre style=\"white-space: pre-wrap\">" + escaped(text) + "</pre></body></html>";
}

// The user's words for a transfer that brought no answer.
std::string failureReason(const std::exception_ptr& failure) {
    // Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be
    // null.
    try {
        std::rethrow_exception(failure);
    } catch (const net::NetworkError& error) {
        // The two special cases are told apart by words in the message, so they depend on the
        // wording of the network layer. Should that change, the general connection message is
        // given.
        const std::string what = error.what();
        if (what.find("larger than") != std::string::npos)
            return "页面过大，无法显示。";
        if (what.find("stalled") != std::string::npos)
            return "连接超时，请稍后重试。";
        return "无法连接到服务器，请检查网络后重试。";
    } catch (const std::invalid_argument&) {
        return "此地址无法在应用内打开。";
    } catch (const std::exception&) {
        return "无法连接到服务器，请检查网络后重试。";
    }
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Without a "#", find() gives npos and substr() then returns the whole address.
std::string withoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

// Screen pixels for one page pixel, with 160 dpi as the unit: 320 dpi gives 2, 480 gives 3. The
// lower bound of 0.25 keeps the divisions by this value sound when the screen reports no density.
double pixelScale() {
    return std::max(engine::Screen::dpi() / 160.0, 0.25);
}

} // namespace

// The layer's taps, drags and wheel, handed to the view that owns it.
class WebViewInput final : public engine::Component,
                           public engine::PointerClickHandler,
                           public engine::DragHandler,
                           public engine::ScrollHandler {
public:
    // A reference, not ownership. Each handler asks for the view anew and does nothing when it is
    // gone.
    engine::Ref<WebView> view;
    void onPointerClick(const engine::PointerEvent& event) override;
    void onDrag(const engine::PointerEvent& event) override;
    void onScroll(const engine::PointerEvent& event) override;
};

// Holds everything the view keeps between calls. The view owns it and it refers back to the view,
// so neither may be used without the other; callbacks therefore hold a Ref to the view and reach
// the state through it.
struct WebView::State {
    WebView& owner;
    engine::Ref<engine::GameObject> layer;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Texture2D> texture;

    WebViewFrame frame;
    std::string url;
    std::string failure;
    bool loading = false;
    // The number of the current load. Callbacks keep the value they started with and compare it
    // before they touch anything.
    int generation = 0;
    std::unique_ptr<detail::WebPage> page;     // shown
    std::unique_ptr<detail::WebPage> incoming; // loading
    // Pictures asked for by the current document, including any beyond the limit.
    int pictures = 0;
    // The "#part" of the requested address, kept until the document can be laid out and the
    // element found.
    std::string pendingFragment;
    double scroll = 0;

    // Layout implies drawing: refresh() sets needsDraw whenever it handles needsLayout.
    bool needsLayout = false;
    bool needsDraw = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The last drawn image, four bytes a pixel with no padding between rows. Empty when there was
    // nothing to draw or the size was out of range.
    std::vector<std::uint8_t> pixels;
    std::vector<detail::DrawnText> drawn;

    // 0 hidden … 1 shown, moving toward `target` over `seconds`.
    double presence = 0;
    // Where presence is heading: 1 after show(), 0 after hide().
    double target = 0;
    bool fade = false;
    WebViewEdge edge = WebViewEdge::None;
    double seconds = 0;

    explicit State(WebView& view) : owner(view) {}

    engine::Ref<WebView> self() const { return engine::Ref<WebView>(&owner); }

    double viewportWidth() const { return frame.width / pixelScale(); }
    double viewportHeight() const { return frame.height / pixelScale(); }
    // The furthest scroll offset: a document 1500 high in a viewport of 600 gives 900. One shorter
    // than the viewport gives 0, so it cannot scroll.
    double range() const { return page ? std::max(0.0, page->height() - viewportHeight()) : 0; }

    // Builds the overlay object that carries the image and the input handler. It starts disabled,
    // and place() enables it once there is something to show. The pivot at 0, 0 makes the image's
    // position its lower left corner, which the arithmetic in place() relies on.
    void makeLayer() {
        layer = engine::GameObject::create("Web view");
        engine::dontDestroyOnLoad(*layer);
        auto canvas = layer->addComponent<engine::OverlayCanvas>();
        canvas->sortingOrder = kWebViewSortingOrder;
        canvas->setEnabled(false);
        auto image = layer->addComponent<engine::OverlayImage>();
        material = std::make_shared<engine::Material>(layerShader());
        material->setFloat("_Opacity", 1);
        image->material = material;
        image->pivot = {0, 0};
        image->size = {0, 0};
        layer->addComponent<WebViewInput>()->view = self();
    }

    // Gives an empty reference when there is no layer, before makeLayer() has run for instance, so
    // callers test the result and not the layer.
    template <class T>
    engine::Ref<T> onLayer() const {
        return layer ? layer->getComponent<T>() : engine::Ref<T>();
    }

    // Loading

    std::function<void(const std::string&)> pictureHook() {
        return [this, alive = self()](const std::string& address) {
            if (alive)
                fetchPicture(address);
        };
    }

    // The generation goes up first, so that answers still on their way for the previous load are
    // ignored. The address is stored before any check because the error page prints it. The shown
    // page is left alone; only a half-loaded one is thrown away.
    void load(const std::string& address) {
        ++generation;
        url = address;
        failure.clear();
        incoming.reset();
        const auto web = detail::webAddress(address);
        if (!web) {
            log::warning("web view: not an http or https address: " + address);
            showError("此地址无法在应用内打开。");
            return;
        }
        // Set before sending, because a failure inside send() leads straight to showError(), which
        // clears it again.
        loading = true;
        const int loadNumber = generation;
        try {
            net::send({.url = *web,
                       .headers = {{"Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5"},
                                   {"Accept-Language", "zh-CN,zh;q=0.9"}},
                       .maximumReplyBytes = kMostPageBytes,
                       .stallLimit = owner.stallLimit})
                .then([alive = self(), loadNumber](const net::Response& response) {
                    if (alive && alive->state_->generation == loadNumber)
                        alive->state_->arrived(response);
                })
                .catch_([alive = self(), loadNumber](const std::exception_ptr& failure) {
                    if (alive && alive->state_->generation == loadNumber)
                        alive->state_->showError(failureReason(failure));
                });
        } catch (const std::exception&) {
            showError(failureReason(std::current_exception()));
        }
    }

    // Decides by status and content type what to make of the answer, then starts the parse rounds.
    void arrived(const net::Response& response) {
        if (response.status != 200) {
            showError("服务器返回了错误（" + std::to_string(response.status) + "）。");
            return;
        }
        const std::string type = lowerCase(response.header("Content-Type"));
        std::string html;
        // Compared by prefix, since the header may carry parameters, as in "text/html;
        // charset=utf-8". A missing type is taken as HTML; other text types, such as text/css, are
        // shown as plain text.
        if (type.empty() || type.starts_with("text/html") || type.starts_with("application/xhtml")) {
            html = response.body;
        } else if (type.starts_with("text/")) {
            html = plainTextPage(response.body);
        } else {
            showError("无法显示此类内容。");
            return;
        }
        pendingFragment = url.find('#') == std::string::npos ? "" : url.substr(url.find('#'));
        // Reset before the page is made, so that requests coming through its picture hook count
        // from zero.
        pictures = 0;
        incoming = std::make_unique<detail::WebPage>(std::move(html), url, pictureHook());
        parseIncoming(0);
    }

    // Parses the incoming page, fetches the style sheets it names and parses again with them,
    // until it names no new one.
    void parseIncoming(int round) {
        try {
            incoming->parse();
        } catch (const std::exception& error) {
            log::warning(std::string("web view: the page does not parse: ") + error.what());
            showError("页面内容有误，无法显示。");
            return;
        }
        const auto missing = incoming->missingStyleSheets();
        // Rounds 0, 1 and 2 may fetch sheets. In round 3 the page is shown with what it has, even
        // if sheets are still missing, which also ends a chain of imports that never stops.
        if (missing.empty() || round >= kStyleSheetRounds) {
            present();
            return;
        }
        // Shared by all the callbacks of this round. It holds the full count before the first
        // request goes out, so a request that fails at once cannot bring it to zero while others
        // are still to be sent.
        auto remaining = std::make_shared<std::size_t>(missing.size());
        const int loadNumber = generation;
        for (const auto& address : missing) {
            const auto arrived = [alive = self(), loadNumber, remaining, round, address](std::string text) {
                // Besides a newer load, this catches an incoming page that was already shown or
                // given up.
                if (!alive || alive->state_->generation != loadNumber || !alive->state_->incoming)
                    return;
                alive->state_->incoming->addStyleSheet(address, std::move(text));
                if (--*remaining == 0)
                    alive->state_->parseIncoming(round + 1);
            };
            try {
                net::send({.url = address,
                           .maximumReplyBytes = kMostStyleSheetBytes,
                           .stallLimit = owner.stallLimit})
                    .then([arrived](const net::Response& response) {
                        arrived(response.status == 200 ? response.body : std::string());
                    })
                    .catch_([arrived](const std::exception_ptr&) { arrived({}); });
            } catch (const std::exception&) {
                // A sheet that fails is still handed in, as empty text. The count must drop for
                // each address, or the next round would never start and the page would stay in
                // loading.
                arrived({});
            }
        }
    }

    // Makes the incoming page the shown one, for loaded documents and error pages alike. Without a
    // fragment it only sets flags, and the drawing waits for the next refresh().
    void present() {
        page = std::move(incoming);
        loading = false;
        scroll = 0;
        needsLayout = true;
        // Positions of elements and the scroll range exist only after layout, so refresh() has to
        // come before anchorTop() and scrollTo().
        if (!pendingFragment.empty()) {
            refresh();
            if (const auto top = page->anchorTop(pendingFragment))
                scrollTo(*top);
        }
    }

    // Ends the current load with the view's own page. The fragment is cleared because it belonged
    // to the document that failed, and present() would look for it in the error page.
    void showError(const std::string& reason) {
        loading = false;
        incoming.reset();
        failure = reason;
        pendingFragment.clear();
        // This page names no style sheets or pictures, so it is parsed directly, without the
        // rounds of parseIncoming(), and gets an empty picture hook.
        auto shown = std::make_unique<detail::WebPage>(errorPage(reason, url), "about:blank",
                                                       std::function<void(const std::string&)>());
        shown->parse();
        incoming = std::move(shown);
        present();
    }

    void fetchPicture(const std::string& address) {
        // The address is checked first, so one that is not http or https does not use up the
        // count. The 64th picture is still fetched, the 65th is not.
        if (!detail::webAddress(address) || ++pictures > kMostPictures)
            return;
        const int loadNumber = generation;
        try {
            net::send(
                {.url = address, .maximumReplyBytes = kMostPictureBytes, .stallLimit = owner.stallLimit})
                .then([alive = self(), loadNumber, address](const net::Response& response) {
                    if (!alive || alive->state_->generation != loadNumber || response.status != 200)
                        return;
                    auto& state = *alive->state_;
                    const auto* data = reinterpret_cast<const std::byte*>(response.body.data());
                    const std::vector<std::byte> bytes(data, data + response.body.size());
                    // A picture can arrive while the document still waits for style sheets or
                    // after it was presented. Only the shown page needs a new layout here; an
                    // incoming one gets its layout after present().
                    detail::WebPage* target = state.incoming ? state.incoming.get() : state.page.get();
                    if (target && target->addPicture(address, bytes) && target == state.page.get())
                        state.needsLayout = true;
                })
                .catch_([address](const std::exception_ptr&) {
                    log::debugMessage("web view: no picture " + address);
                });
        } catch (const std::exception&) {
        }
    }

    // Tapping and scrolling

    void tap(double x, double y) {
        if (!page)
            return;
        // Brings layout and scroll range up to date, so that the point is tested against the
        // current layout.
        refresh();
        const auto link = page->tap(x, y, scroll);
        if (!link)
            return;
        const auto address = detail::webAddress(*link);
        if (!address) {
            log::debugMessage("web view: a link it does not follow: " + *link);
            return;
        }
        const auto hash = address->find('#');
        if (hash != std::string::npos && withoutFragment(*address) == withoutFragment(url) &&
            failure.empty()) {
            if (const auto top = page->anchorTop(address->substr(hash)))
                scrollTo(*top);
            return;
        }
        load(*address);
    }

    void scrollTo(double offset) {
        // Clamped at both ends, so callers may pass any offset. A drag beyond the end changes
        // nothing and causes no redraw.
        const double next = std::clamp(offset, 0.0, range());
        if (next != scroll) {
            scroll = next;
            needsDraw = true;
        }
    }

    // Laying out and drawing

    void refresh() {
        // Rounded up so that a fractional frame is fully covered: a width of 300.4 gives 301
        // pixels.
        const int width = static_cast<int>(std::ceil(frame.width));
        const int height = static_cast<int>(std::ceil(frame.height));
        if (width != pixelWidth || height != pixelHeight) {
            pixelWidth = width;
            pixelHeight = height;
            needsLayout = true;
        }
        if (needsLayout) {
            // The flags are cleared before the work, not after it. broken() sets them again and
            // calls refresh() itself, and a later clearing would wipe out that request.
            needsLayout = false;
            needsDraw = true;
            // Without an area no layout is done, though the flag is already cleared. When the
            // frame gets a size, the comparison above sets it again.
            if (page && width > 0 && height > 0) {
                try {
                    page->layout(viewportWidth(), viewportHeight());
                } catch (const std::exception& error) {
                    return broken(error);
                }
                // The new layout may be shorter than the old one, which would leave the scroll
                // beyond the end.
                scroll = std::clamp(scroll, 0.0, range());
            }
        }
        if (!needsDraw)
            return;
        needsDraw = false;
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
            pixels.clear();
            drawn.clear();
            return;
        }
        // Cairo draws directly into this vector, so it must not be resized until the surface is
        // destroyed. A row of width * 4 bytes is the stride Cairo expects for ARGB32.
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_t* cairo = cairo_create(surface);
        cairo_scale(cairo, pixelScale(), pixelScale());
        // The page is painted over white, so a document without a background of its own is still
        // opaque.
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        drawn.clear();
        // The message is kept and acted on only after the Cairo objects are destroyed. broken()
        // calls refresh() again, which refills the pixel buffer the surface points into.
        std::optional<std::string> failed;
        if (page) {
            try {
                page->draw(cairo, scroll);
                drawn = page->drawnTexts();
            } catch (const std::exception& error) {
                failed = error.what();
            }
        }
        cairo_destroy(cairo);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        if (failed)
            return broken(std::runtime_error(*failed));
        upload();
    }

    // The engine failed on the page: its error page takes its place.
    void broken(const std::exception& error) {
        log::warning(std::string("web view: the page cannot be shown: ") + error.what());
        // A failure already set means the error page itself could not be shown. Dropping the page
        // leaves plain white and ends the recursion between refresh() and broken(), which would
        // otherwise put up the same error page again and again.
        if (!failure.empty()) {
            page.reset();
            needsDraw = true;
        } else {
            showError("页面内容有误，无法显示。");
        }
        refresh();
    }

    void upload() {
        auto image = onLayer<engine::OverlayImage>();
        if (!image || pixels.empty())
            return;
        // The texture is made anew only when the size changes; otherwise its contents are replaced
        // in place. A new one must also be given to both the image and the material.
        if (!texture || texture->width() != pixelWidth || texture->height() != pixelHeight) {
            texture = engine::Texture2D::create(pixelWidth, pixelHeight, engine::TextureFormat::BGRA32);
            image->texture = texture;
            material->setTexture("_MainTex", texture);
        }
        texture->loadRawTextureData(std::span<const std::uint8_t>(pixels));
        texture->apply(false);
    }

    // Showing and hiding

    void move(bool show, bool withFade, WebViewEdge from, double duration) {
        target = show ? 1 : 0;
        fade = withFade;
        edge = from;
        seconds = duration;
        // With neither fade nor edge there is nothing to animate, so presence jumps to its end. A
        // duration of zero or less does the same, which keeps step() from dividing by it.
        if ((!fade && edge == WebViewEdge::None) || seconds <= 0)
            presence = target;
        place();
    }

    void step() {
        if (presence != target) {
            // Moves by the frame's share of the whole duration: with 0.4 seconds, a frame of 0.1
            // adds 0.25. The min and max stop it exactly at the target. A change of direction
            // halfway goes on from the present position.
            const double change = engine::Time::deltaTime() / seconds;
            presence =
                target > presence ? std::min(target, presence + change) : std::max(target, presence - change);
        }
        place();
    }

    void place() {
        auto canvas = onLayer<engine::OverlayCanvas>();
        auto image = onLayer<engine::OverlayImage>();
        if (!canvas || !image)
            return;
        // A hidden view or one without an area stops here, so it is neither laid out nor drawn
        // until it appears.
        canvas->setEnabled(presence > 0 && frame.width > 0 && frame.height > 0);
        if (!canvas->enabled())
            return;
        refresh();
        const double screenWidth = engine::Screen::width(), screenHeight = engine::Screen::height();
        const double away = 1 - presence;
        // The frame counts down from the top, the overlay up from the bottom: on a screen 1920
        // high, a frame at y 100 with height 800 has its lower edge at 1020. Fully away, each edge
        // puts the image just outside the screen; for Left, x becomes minus the width.
        double x = frame.x, y = screenHeight - frame.y - frame.height;
        switch (edge) {
        case WebViewEdge::Left:
            x -= away * (frame.x + frame.width);
            break;
        case WebViewEdge::Right:
            x += away * (screenWidth - frame.x);
            break;
        case WebViewEdge::Top:
            y += away * (frame.y + frame.height);
            break;
        case WebViewEdge::Bottom:
            y -= away * (screenHeight - frame.y);
            break;
        case WebViewEdge::None:
            break;
        }
        image->transform().setPosition({static_cast<float>(x), static_cast<float>(y), 0});
        // The drawn size, not the frame's fractional one, so that one texel covers one screen
        // pixel.
        image->size = {static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
        material->setFloat("_Opacity", static_cast<float>(fade ? presence : 1.0));
    }

    // A point of the screen (from its lower left) in the page's pixels of the viewport.
    std::pair<double, double> pagePoint(engine::Vector2 point) const {
        // Turns the y axis round and takes off the frame's origin. With scale 2, screen height
        // 1920 and a frame at 0, 100, the point 200, 1620 becomes 100, 100.
        const double scale = pixelScale();
        return {(point.x - frame.x) / scale, (engine::Screen::height() - point.y - frame.y) / scale};
    }
};

void WebViewInput::onPointerClick(const engine::PointerEvent& event) {
    if (auto* owner = view.get()) {
        const auto [x, y] = owner->state_->pagePoint(event.position);
        owner->state_->tap(x, y);
    }
}

// The delta is in screen pixels and the scroll in page pixels, so 30 pixels at scale 2 scroll by
// 15.
void WebViewInput::onDrag(const engine::PointerEvent& event) {
    if (auto* owner = view.get())
        owner->state_->scrollTo(owner->state_->scroll + event.delta.y / pixelScale());
}

void WebViewInput::onScroll(const engine::PointerEvent& event) {
    if (auto* owner = view.get())
        owner->state_->scrollTo(owner->state_->scroll + event.delta.y / pixelScale());
}

WebView::WebView() : state_(std::make_unique<State>(*this)) {}

// Defined here because the unique_ptr needs the complete State to delete it, and the header only
// declares that type.
WebView::~WebView() = default;

void WebView::awake() {
    state_->makeLayer();
}

void WebView::lateUpdate() {
    state_->step();
}

// Raising the generation makes answers that come later fall away. The layer is a separate object
// kept across scene loads, so it has to be destroyed by hand.
void WebView::onDestroy() {
    ++state_->generation;
    if (state_->layer)
        engine::destroy(*state_->layer);
}

void WebView::load(const std::string& url) {
    state_->load(url);
}

void WebView::show(bool fade, WebViewEdge edge, double seconds) {
    state_->move(true, fade, edge, seconds);
}

void WebView::hide(bool fade, WebViewEdge edge, double seconds) {
    state_->move(false, fade, edge, seconds);
}

// An equal frame returns early, so it may be set on every frame without cost. A new one is applied
// at once, not at the next lateUpdate().
void WebView::setFrame(const WebViewFrame& frame) {
    if (frame == state_->frame)
        return;
    state_->frame = frame;
    state_->place();
}

const WebViewFrame& WebView::frame() const {
    return state_->frame;
}

// Reads the target, not the presence: it turns false as soon as hide() is called, while the view
// may still be sliding out.
bool WebView::visible() const {
    return state_->target > 0;
}

const std::string& WebView::url() const {
    return state_->url;
}

bool WebView::loading() const {
    return state_->loading;
}

bool WebView::failed() const {
    return !state_->failure.empty();
}

const std::string& WebView::failure() const {
    return state_->failure;
}

std::string WebView::title() const {
    return state_->page ? state_->page->title() : std::string();
}

double WebView::scrollOffset() const {
    return state_->scroll;
}

// Refreshes first, because the range depends on a height that a pending layout may change.
double WebView::scrollRange() const {
    state_->refresh();
    return state_->range();
}

// Reports a size of 0 by 0 when there are no pixels, so that size and data agree.
WebViewPicture WebView::picture() const {
    state_->refresh();
    return {state_->pixels.empty() ? 0 : state_->pixelWidth, state_->pixels.empty() ? 0 : state_->pixelHeight,
            state_->pixels};
}

std::optional<WebViewFrame> WebView::findText(std::string_view text) const {
    state_->refresh();
    if (text.empty())
        return std::nullopt;
    // Runs are single words or characters; the text may span several, in drawing order.
    std::string joined;
    // The byte offset at which each run begins in the joined text, index for index with the drawn
    // runs.
    std::vector<std::size_t> starts;
    for (const auto& run : state_->drawn) {
        starts.push_back(joined.size());
        joined += run.text;
    }
    // Takes the first occurrence only. For runs "Hello", " " and "world" the starts are 0, 5 and
    // 6, and "lo w" is found at 3.
    const auto at = joined.find(text);
    if (at == std::string::npos)
        return std::nullopt;
    const double scale = pixelScale();
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (std::size_t i = 0; i < state_->drawn.size(); ++i) {
        const std::size_t end = starts[i] + state_->drawn[i].text.size();
        // Skips runs that end before the match or begin after it. In the example the match covers
        // bytes 3 to 7, so all three runs count.
        if (end <= at || starts[i] >= at + text.size())
            continue;
        const auto& rect = state_->drawn[i].rect;
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    // The box encloses whole runs, so it can be wider than the text asked for, and it spans
    // several lines when the match does.
    return WebViewFrame{left * scale, top * scale, (right - left) * scale, (bottom - top) * scale};
}

} // namespace pelmora::host
