// The rotating loading picture: one full turn every 2 s while it repeats. It owns its controller
// exactly when the widget brings none.
#pragma once

#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/widget.h"
#include "widgets/basic/loading_types.h"

namespace pelmora::widgets {

struct CustomActivityIndicator {
    AnimatingType animating = AnimatingType::repeat;
    LoadingColor loadingColor = LoadingColor::black;
    LoadingSize size = LoadingSize::normal;
    std::shared_ptr<ui::AnimationController> controller;
    ui::Key key;

    static double sideOf(LoadingSize size);

    class State : public ui::State<CustomActivityIndicator> {
    public:
        void initState() override;
        void didUpdateWidget(const CustomActivityIndicator& old) override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;
        const std::shared_ptr<ui::AnimationController>& controller() const { return controller_; }

    private:
        std::shared_ptr<ui::AnimationController> makeOwned();
        std::shared_ptr<ui::AnimationController> controller_;
    };
};

} // namespace pelmora::widgets
