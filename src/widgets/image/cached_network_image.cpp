/*
 * Shows a network picture in two ways: a plain widget that swaps it in, and one that fades from a
 * placeholder. Both ask the provider's memory first and otherwise wait for its promise, with a
 * generation counter to drop replies that come too late. In the fading widget, updatePhase moves
 * the phases on, called both when a picture arrives and when the animation controller changes
 * status.
 */
#include "widgets/image/cached_network_image.h"

#include "platform/ui/effects.h"
#include "platform/ui/image.h"

namespace pelmora::widgets {
namespace {

struct PlainNetworkImage {
    CachedNetworkImage image;
    ui::Key key;

    class State : public ui::State<PlainNetworkImage> {
    public:
        void initState() override { load(); }
        void didUpdateWidget(const PlainNetworkImage& old) override {
            const auto& now = widget().image;
            // These three fields make up the request; a change in size, fit or tint needs just a
            // rebuild.
            if (now.src != old.image.src || now.scale != old.image.scale || now.headers != old.image.headers)
                load();
        }
        // Makes the number held by a pending reply stale, so it no longer touches this state.
        void dispose() override { ++generation_; }
        ui::Widget build(ui::BuildContext&) override {
            const auto& w = widget().image;
            return ui::Image{.picture = picture_,
                             .width = w.width,
                             .height = w.height,
                             .fit = w.fit,
                             .alignment = w.alignment,
                             .color = w.color,
                             .filterMode = w.filterMode};
        }

    private:
        void load() {
            const auto& w = widget().image;
            const CachedNetworkImageProvider provider{.url = w.src, .scale = w.scale, .headers = w.headers};
            // If the first address loads as 1 and a second one then starts as 2, a late reply to
            // the first finds 1 against 2 and is ignored.
            const std::uint64_t generation = ++generation_;
            // Assigned even when empty, which is what clears the picture of the previous address.
            picture_ = provider.cached();
            if (picture_)
                return;
            provider.load().then(guard([this, generation](const ui::Picture& picture) {
                if (generation == generation_)
                    setState([&] { picture_ = picture; });
            }));
        }
        std::uint64_t generation_ = 0;
        ui::Picture picture_;
    };
};

} // namespace

ui::Widget CachedNetworkImage::cachedNetworkImage(CachedNetworkImage image) {
    // Copied before `image` is moved from on the next line.
    ui::Key key = image.key;
    return PlainNetworkImage{.image = std::move(image), .key = std::move(key)};
}

void CachedNetworkImage::State::makeProvider() {
    provider_ = {.url = widget().src, .scale = widget().scale, .headers = widget().headers};
}

void CachedNetworkImage::State::initState() {
    makeProvider();
    // Starts at full opacity; no curve exists until the first fade, and build then uses 1.0 as
    // well.
    controller_ = std::make_shared<ui::AnimationController>(ui::AnimationOptions{.value = 1.0});
    controller_->addListener(guard([this] { setState(); }));
    // Carries the fades onward: the end of the fade-out starts the fade-in, and the end of that
    // completes the phases.
    controller_->addStatusListener(guard([this](ui::AnimationStatus) { updatePhase(); }));
}

void CachedNetworkImage::State::didChangeDependencies() {
    // Zero means nothing has been resolved yet, so later dependency changes do not load again.
    if (generation_ == 0)
        resolveImage();
}

void CachedNetworkImage::State::didUpdateWidget(const CachedNetworkImage& old) {
    if (widget().src != old.src || !widget().placeholder.sameAs(old.placeholder)) {
        makeProvider();
        resolveImage();
    }
}

void CachedNetworkImage::State::dispose() {
    ++generation_;
    controller_->dispose();
}

// Starts a new generation and fetches the picture without resetting the phase. Once completed, the
// widget therefore keeps the old picture until the new one replaces it, with no second fade.
void CachedNetworkImage::State::resolveImage() {
    const std::uint64_t generation = ++generation_;
    if (auto held = provider_.cached()) {
        // A picture held in memory arrives at once.
        picture_ = held;
        updatePhase();
        return;
    }
    // Moves on to waiting. In later phases the old picture may still be held, and a call here
    // would report it to onImageResolved again.
    if (phase_ == CachedImagePhase::start)
        updatePhase();
    provider_.load().then(guard([this, generation](const ui::Picture& picture) {
        if (generation != generation_)
            return;
        picture_ = picture;
        updatePhase();
    }));
}

bool CachedNetworkImage::State::isShowingPlaceholder() const {
    return phase_ == CachedImagePhase::start || phase_ == CachedImagePhase::waiting ||
           phase_ == CachedImagePhase::fadeOut;
}

void CachedNetworkImage::State::startFadeOut() {
    controller_->setDuration(std::chrono::milliseconds(300));
    animation_ = std::make_shared<ui::CurvedAnimation>(controller_, ui::Curves::easeOut, ui::Curves::easeOut);
    // Set before the controller runs: if it reports a status during the call, updatePhase must
    // find fadeOut, since waiting with a picture present would start the fade over.
    phase_ = CachedImagePhase::fadeOut;
    controller_->reverse(1.0);
}

void CachedNetworkImage::State::startFadeIn() {
    controller_->setDuration(std::chrono::milliseconds(700));
    animation_ = std::make_shared<ui::CurvedAnimation>(controller_, ui::Curves::easeIn, ui::Curves::easeIn);
    phase_ = CachedImagePhase::fadeIn;
    // Restarts from 0 wherever the controller stands: at 0 after a fade-out, but at 1 when there
    // was no placeholder to fade.
    controller_->forward(0.0);
}

void CachedNetworkImage::State::updatePhase() {
    setState([this] {
        const bool present = bool(picture_);
        switch (phase_) {
        case CachedImagePhase::start:
            // A picture found at the very start skips both fades.
            phase_ = present ? CachedImagePhase::completed : CachedImagePhase::waiting;
            break;
        case CachedImagePhase::waiting:
            if (present) {
                if (widget().placeholder)
                    startFadeOut();
                else
                    startFadeIn();
            }
            break;
        case CachedImagePhase::fadeOut:
            // Other status changes during the fade pass through here without effect. A picture
            // that arrives meanwhile just replaces the held one.
            if (controller_->status() == ui::AnimationStatus::Dismissed)
                startFadeIn();
            break;
        case CachedImagePhase::fadeIn:
            if (controller_->status() == ui::AnimationStatus::Completed)
                phase_ = CachedImagePhase::completed;
            break;
        case CachedImagePhase::completed:
            break;
        }
    });
    // Reached on status changes too, so the callback can receive the same picture more than once.
    if (picture_ && widget().onImageResolved)
        widget().onImageResolved(picture_);
}

ui::Widget CachedNetworkImage::State::build(ui::BuildContext&) {
    const auto& w = widget();
    const double opacity = animation_ ? animation_->value() : 1.0;
    // Without a placeholder the waiting phase falls through to the branches below with an empty
    // picture.
    if (isShowingPlaceholder() && w.placeholder)
        return ui::Opacity{.opacity = opacity, .child = w.placeholder};
    if (picture_.isAnimated()) // an animated GIF plays by the app's clock
        return ui::Opacity{.opacity = opacity,
                           .child = ui::Image{.picture = picture_,
                                              .width = w.width,
                                              .height = w.height,
                                              .fit = w.fit,
                                              .alignment = w.alignment,
                                              .color = w.color,
                                              .filterMode = w.filterMode}};
    return ui::Opacity{.opacity = opacity,
                       .child = ui::RawImage{.picture = picture_,
                                             .width = w.width,
                                             .height = w.height,
                                             .fit = w.fit,
                                             .alignment = w.alignment,
                                             .color = w.color,
                                             .filterMode = w.filterMode}};
}

} // namespace pelmora::widgets
