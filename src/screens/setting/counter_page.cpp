/*
 * Shows a number and a button that raises it by one, with the count held in the page's state.
 */
#include "screens/setting/counter_page.h"

#include <string>

#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/text.h"

namespace pelmora::screens {

ui::Widget CounterPage::State::build(ui::BuildContext&) {
    // The increment runs inside setState() so that a rebuild follows and the text picks up the new
    // count. The count starts at 0 with each new state and is lost with it.
    return ui::Column{.children = {
                          ui::Text{.data = "Counter: " + std::to_string(counter_)},
                          ui::GestureDetector{
                              .onTap = [this] { setState([this] { ++counter_; }); },
                              .child = ui::Container{.padding = ui::EdgeInsets::all(20),
                                                     .color = ui::Color(0xFF2196F3),
                                                     .child = ui::Text{.data = "Click Me"}},
                          },
                      }};
}

} // namespace pelmora::screens
