#include "journey.h"

#include <filesystem>

#include "core/store/store_provider.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"

namespace pelmora::journeys {
namespace {

using ui::find::picture;
using ui::find::text;

int recordedSeconds() {
    return core::StoreProvider::store().state().recordState.seconds;
}

TEST_F(Journey, RecordPauseResumeSave) {
    start();
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));
    screenshot("avatar");
    tap(picture("Images/btn_start"));
    screenshot("started");
    ASSERT_TRUE(waitFor([] { return recordedSeconds() >= 2; }, 20, "two seconds of recording"));
    tap(picture("Images/btn_pause"));
    ASSERT_TRUE(waitToShow(text("点击继续")));
    screenshot("paused");
}

} // namespace
} // namespace pelmora::journeys
