// A network picture with a disk cache. Until it arrives the placeholder (or nothing) shows; then
// the placeholder fades out in 300 ms and the picture fades in over 700 ms. A picture already in
// memory shows at once, without a fade. A failed load leaves the placeholder in place.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/animation.h"
#include "platform/ui/decoration.h"
#include "platform/ui/picture.h"
#include "platform/ui/widget.h"
#include "widgets/image/cached_network_image_provider.h"

namespace pelmora::widgets {

enum class CachedImagePhase { start, waiting, fadeOut, fadeIn, completed };

struct CachedNetworkImage {
    std::string src;
    ui::Widget placeholder;
    double scale = 1.0;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<ui::Color> color;
    ui::BoxFit fit = ui::BoxFit::Contain;
    ui::Alignment alignment = ui::Alignment::center();
    ui::FilterMode filterMode = ui::FilterMode::Bilinear;
    std::map<std::string, std::string> headers;
    std::function<void(const ui::Picture&)> onImageResolved;
    ui::Key key;

    // The plain picture of `image`'s address, scale and headers, sized, tinted, fitted and keyed
    // as `image` asks: shown once it has loaded, with no placeholder and no fades. A new address
    // drops the old picture at once. A tint colours the picture's shape.
    static ui::Widget cachedNetworkImage(CachedNetworkImage image);

    class State : public ui::State<CachedNetworkImage> {
    public:
        void initState() override;
        void didChangeDependencies() override;
        void didUpdateWidget(const CachedNetworkImage& old) override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        CachedImagePhase phase() const { return phase_; }
        bool isShowingPlaceholder() const;
        const ui::Picture& picture() const { return picture_; }

    private:
        void makeProvider();
        void resolveImage();
        void updatePhase();
        void startFadeOut();
        void startFadeIn();
        CachedNetworkImageProvider provider_;
        std::uint64_t generation_ = 0;
        ui::Picture picture_;
        std::shared_ptr<ui::AnimationController> controller_;
        std::shared_ptr<ui::Animation<double>> animation_;
        CachedImagePhase phase_ = CachedImagePhase::start;
    };
};

} // namespace pelmora::widgets
