// The loading box: 132 by 110, black at 0.9 with corners of 4, a spinner (or `widget`) over the
// message, centred on a page that swallows taps. With a `duration` the dialog closes itself once
// that long after it first appears, however often it is built.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::widgets {

struct CustomLoadingDialog {
    ui::Widget widget;
    std::string message;
    std::optional<Duration> duration;
    ui::Key key;

    class State : public ui::State<CustomLoadingDialog> {
    public:
        void didChangeDependencies() override;
        ui::Widget build(ui::BuildContext& context) override;

    private:
        bool scheduled_ = false;
        ui::Timer close_;
    };
};

} // namespace pelmora::widgets
