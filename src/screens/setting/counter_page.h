// A placeholder page: the count of taps on its button. The route table shows SplashScreen at "/"
// only inside the editor with a downloaded splash picture; nothing opens SquareScreen.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct CounterPage {
    ui::Key key;

    class State : public ui::State<CounterPage> {
    public:
        ui::Widget build(ui::BuildContext& context) override;
        int counter() const { return counter_; }

    private:
        int counter_ = 0;
    };
};

using SplashScreen = CounterPage;
using SquareScreen = CounterPage;

} // namespace pelmora::screens
