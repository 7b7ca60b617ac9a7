// Pictures on the screen: from a resource name or path, from bytes in memory, or a picture at
// hand. SVG drawings are drawn at the device's pixel ratio; animated GIFs play by the app's clock.
// A picture that cannot be loaded is logged and leaves an empty box of the asked size.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/decoration.h"
#include "platform/ui/picture.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

struct Image {
    std::string asset;                                      // a resource name or path
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // or encoded bytes
    Picture picture;                                        // or a decoded picture
    std::optional<double> width;
    std::optional<double> height;
    BoxFit fit = BoxFit::Contain;
    Alignment alignment = Alignment::center();
    std::optional<Color> color; // tints the picture's shape
    FilterMode filterMode = FilterMode::Bilinear;
    Key key;

    class State;
};

// A picture that someone else keeps changing (a video's frames). The producer sets frames on the
// main thread; every Texture that shows the source paints the new one.
class TextureSource {
public:
    void setFrame(Picture frame);
    const Picture& frame() const { return frame_; }
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

private:
    Picture frame_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t next_ = 1;
};

struct Texture {
    std::shared_ptr<TextureSource> source;
    BoxFit fit = BoxFit::Contain;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

// Paints a picture, sized by `width`, `height` and the picture's own size.
struct RawImage {
    Picture picture;
    std::optional<double> width;
    std::optional<double> height;
    BoxFit fit = BoxFit::Contain;
    Alignment alignment = Alignment::center();
    std::optional<Color> color;
    FilterMode filterMode = FilterMode::Bilinear;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

class Image::State : public ui::State<Image> {
public:
    void initState() override;
    void didUpdateWidget(const Image& old) override;
    Widget build(BuildContext& context) override;
    const Picture& picture() const { return picture_; }

private:
    void load();
    void scheduleNextFrame();
    Picture picture_;
    Picture shown_;
    Duration started_{};
    Timer timer_;
};

} // namespace pelmora::ui
