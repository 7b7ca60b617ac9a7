// One web document of the web view, laid out and drawn: the HTML engine with a drawing side made of
// Cairo and Pango. It holds what the document has asked for (style sheets, pictures) but fetches
// nothing itself: the web view fetches and hands the answers in.
//
// Lengths are CSS pixels of the page: the view scales them to its screen pixels. Main thread only;
// private to the host.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::host::detail {

struct PageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A run of text as the last draw put it on the view, in page pixels of the view (not of the
// document: the scroll is taken off).
struct DrawnText {
    std::string text;
    PageRect rect;
};

class WebPage {
public:
    // `wantPicture` is told once of each picture address the document needs.
    WebPage(std::string html, std::string url, std::function<void(const std::string&)> wantPicture);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Style sheets named by the document (or by its sheets) that have no text yet; after giving
    // them, parse() again.
    std::vector<std::string> missingStyleSheets() const;
    // An empty text for one that did not load.
    void addStyleSheet(const std::string& url, std::string text);
    void parse();

    // Takes the picture's bytes; false when they are no picture it can show.
    bool addPicture(const std::string& url, const std::vector<std::byte>& bytes);

    // Lays the document out for a viewport of that size; returns the document's height.
    double layout(double width, double height);
    double height() const;

    // Paints the viewport, scrolled down by `scroll`, into `cairo`, whose unit is one page pixel.
    void draw(cairo_t* cairo, double scroll);
    const std::vector<DrawnText>& drawnTexts() const;

    // A tap at a point of the viewport: the address of the link under it (resolved), if any.
    std::optional<std::string> tap(double x, double y, double scroll);
    // The top of the element named by the fragment ("#part" or "part"), in document pixels.
    std::optional<double> anchorTop(const std::string& fragment) const;

    std::string title() const;
    std::string baseUrl() const;
    std::string resolve(const std::string& reference) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The address as it stands when it is a whole http or https address, else none.
std::optional<std::string> webAddress(const std::string& address);

} // namespace pelmora::host::detail
