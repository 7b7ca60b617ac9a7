#include "platform/ui/image.h"

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/detail/render_util.h"

namespace pelmora::ui {

namespace {

class RenderImage : public RenderObject {
public:
    Picture picture;
    std::optional<double> width, height;
    BoxFit fit = BoxFit::Contain;
    Alignment alignment;
    std::optional<Color> color;
    FilterMode filterMode = FilterMode::Bilinear;

    void paint(PaintContext& context) override {
        if (!picture)
            return;
        Rect box = Rect::fromOriginSize({}, size());
        Rect dst = fitPicture(fit, picture.size(), box, alignment);
        context.canvas.save();
        context.canvas.clipRect(box);
        if (color)
            context.canvas.drawPictureTinted(picture, dst, *color, filterMode);
        else
            context.canvas.drawPicture(picture, dst, 1.0, filterMode);
        context.canvas.restore();
    }
    bool hitTestSelf(Offset) override { return true; }
    double maxIntrinsicWidth(double) override { return width.value_or(picture.size().width); }
    double minIntrinsicWidth(double h) override { return maxIntrinsicWidth(h); }
    double maxIntrinsicHeight(double) override { return height.value_or(picture.size().height); }
    double minIntrinsicHeight(double w) override { return maxIntrinsicHeight(w); }

protected:
    Size performLayout(const BoxConstraints& c) override {
        BoxConstraints tight = c.tighten(width, height);
        Size natural = picture ? picture.size() : Size{};
        if (tight.isTight())
            return tight.smallest();
        // Keep the picture's aspect within the constraints.
        double w = width.value_or(natural.width), h = height.value_or(natural.height);
        if (width && !height && natural.width > 0)
            h = *width * natural.height / natural.width;
        if (height && !width && natural.height > 0)
            w = *height * natural.width / natural.height;
        Size s = tight.constrain({w, h});
        if (natural.width > 0 && natural.height > 0 && !width && !height) {
            double scale = std::min(s.width / natural.width, s.height / natural.height);
            s = tight.constrain({natural.width * scale, natural.height * scale});
        }
        return s;
    }
};

class RenderTexture : public RenderObject {
public:
    std::shared_ptr<TextureSource> source;
    BoxFit fit = BoxFit::Contain;
    std::uint64_t listener = 0;

    ~RenderTexture() override { unlisten(); }
    void listen(std::shared_ptr<TextureSource> s) {
        if (s == source)
            return;
        unlisten();
        source = std::move(s);
        if (source) {
            auto alive = aliveToken();
            listener = source->addListener([this, alive] {
                if (!alive.expired())
                    markNeedsPaint();
            });
        }
        markNeedsPaint();
    }
    void unlisten() {
        if (source && listener)
            source->removeListener(listener);
        listener = 0;
    }
    void paint(PaintContext& context) override {
        if (!source || !source->frame())
            return;
        Rect box = Rect::fromOriginSize({}, size());
        context.canvas.save();
        context.canvas.clipRect(box);
        context.canvas.drawPicture(source->frame(),
                                   fitPicture(fit, source->frame().size(), box, Alignment::center()));
        context.canvas.restore();
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        return c.biggest().width < kInfinity && c.biggest().height < kInfinity ? c.biggest() : c.smallest();
    }
};

} // namespace

void TextureSource::setFrame(Picture frame) {
    frame_ = std::move(frame);
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        if (listeners_.count(id))
            l();
}

std::uint64_t TextureSource::addListener(std::function<void()> listener) {
    listeners_[next_] = std::move(listener);
    return next_++;
}

void TextureSource::removeListener(std::uint64_t id) {
    listeners_.erase(id);
}

std::unique_ptr<RenderObject> Texture::createRenderObject() const {
    return std::make_unique<RenderTexture>();
}

void Texture::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderTexture&>(render);
    r.listen(source);
    assign(render, r.fit, fit, false);
}

std::unique_ptr<RenderObject> RawImage::createRenderObject() const {
    return std::make_unique<RenderImage>();
}

void RawImage::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderImage&>(render);
    if (!(r.picture == picture)) {
        bool resized = r.picture.size() != picture.size();
        r.picture = picture;
        if (resized)
            r.markNeedsLayout();
        else
            r.markNeedsPaint();
    }
    assign(render, r.width, width);
    assign(render, r.height, height);
    assign(render, r.fit, fit, false);
    assign(render, r.alignment, alignment, false);
    assign(render, r.color, color, false);
    assign(render, r.filterMode, filterMode, false);
}

void Image::State::initState() {
    load();
}

void Image::State::didUpdateWidget(const Image& old) {
    const Image& w = widget();
    if (w.asset != old.asset || w.bytes != old.bytes || !(w.picture == old.picture))
        load();
}

void Image::State::load() {
    const Image& w = widget();
    picture_ = {};
    timer_.cancel();
    try {
        if (w.picture)
            picture_ = w.picture;
        else if (w.bytes)
            picture_ = Picture::fromBytes(*w.bytes);
        else if (!w.asset.empty())
            picture_ = loadResourcePicture(w.asset);
    } catch (const std::exception& e) {
        log::warning(std::string("no picture: ") + e.what());
    }
    started_ = clock::sinceStart();
    shown_ = picture_.frameAt({});
    if (picture_.isAnimated())
        scheduleNextFrame();
}

void Image::State::scheduleNextFrame() {
    Duration next;
    shown_ = picture_.frameAt(clock::sinceStart() - started_, &next);
    timer_ = Timer(next, guard([this] {
                       setState();
                       scheduleNextFrame();
                   }));
}

Widget Image::State::build(BuildContext&) {
    const Image& w = widget();
    return RawImage{.picture = shown_,
                    .width = w.width,
                    .height = w.height,
                    .fit = w.fit,
                    .alignment = w.alignment,
                    .color = w.color,
                    .filterMode = w.filterMode};
}

} // namespace pelmora::ui
