// The touch strip along the leading edge of a page that starts a back swipe: 40 wide, or as wide
// as the safe area there. The page below the strip gets the same touches.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/gestures.h"
#include "platform/ui/widget.h"
#include "widgets/routes/custom_page_route.h"

namespace pelmora::widgets {

struct CustomPageBackGestureDetector {
    ui::Widget child;
    std::function<bool()> enabledCallback;
    std::function<std::unique_ptr<CustomPageRouteBackGestureController>()> onStartPopGesture;
    ui::Key key;

    class State : public ui::State<CustomPageBackGestureDetector> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

    private:
        double direction();
        std::unique_ptr<ui::DragGestureRecognizer> recognizer_;
        std::unique_ptr<CustomPageRouteBackGestureController> controller_;
    };
};

} // namespace pelmora::widgets
