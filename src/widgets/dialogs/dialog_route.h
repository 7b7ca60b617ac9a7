// The popup route that carries every dialog: not opaque, keeps its state, over a modal barrier
// that a tap closes only when the route is dismissible.
#pragma once

#include <optional>

#include "platform/ui/navigator.h"

namespace pelmora::widgets {

class DialogRoute : public ui::PopupRoute {
public:
    struct Options {
        ui::RoutePageBuilder pageBuilder;
        bool barrierDismissible = true;
        std::optional<ui::Color> barrierColor;         // 0x80000000 when none
        std::optional<Duration> transitionDuration;    // 200 ms when none
        ui::RouteTransitionsBuilder transitionBuilder; // a linear fade when none
        ui::RouteSettings settings;
    };
    explicit DialogRoute(Options options);

    Duration transitionDuration() const override { return transitionDuration_; }
    bool barrierDismissible() const override { return barrierDismissible_; }
    std::optional<ui::Color> barrierColor() const override { return barrierColor_; }
    ui::Widget buildPage(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>> animation,
                         std::shared_ptr<ui::Animation<double>> secondaryAnimation) override;
    ui::Widget buildTransitions(ui::BuildContext& context, std::shared_ptr<ui::Animation<double>> animation,
                                std::shared_ptr<ui::Animation<double>> secondaryAnimation,
                                const ui::Widget& child) override;

private:
    ui::RoutePageBuilder pageBuilder_;
    bool barrierDismissible_;
    ui::Color barrierColor_;
    Duration transitionDuration_;
    ui::RouteTransitionsBuilder transitionBuilder_;
};

// Takes this very route off its navigator, whether or not it is on top; nothing once it is gone.
void closeRoute(ui::Route& route);

} // namespace pelmora::widgets
