#include "journey.h"

#include "platform/ui/icon.h"

namespace pelmora::journeys {
namespace {

TEST_F(Journey, FirstStart) {
    start();
    EXPECT_TRUE(waitToShow(ui::find::icon("account_circle")));
    seconds(2);
    screenshot("main");
}

} // namespace
} // namespace pelmora::journeys
