// A person who presses anything: random touches, drags, typing, back presses and turns of the
// phone from a fixed seed, over the whole app. Nothing may break, and the main screen must always
// be reached again by the back button and closing what is open.
//
// PELMORA_RANDOM_EVENTS sets how many events (300 by default) and PELMORA_RANDOM_SEED the seed; the
// long run over many seeds at once under the sanitizers is tests/journeys/run-random.
//
// The clock is stepped, so that the run goes as fast as the frames can be drawn, and the phone's
// screen has half a pixel to the interface's unit: the same layout and touches for a quarter of
// the software renderer's work.
#include <cstdlib>
#include <random>
#include <string>

#include "journey.h"

namespace pelmora::journeys {
namespace {

class RandomUse : public Journey {
protected:
    RandomUse() : Journey(Pace::SteppedClock) {}
};

TEST_F(RandomUse, RandomTouchesKeysAndTurnsBreakNothingAndTheMainScreenComesBack) {
    const long events = setting("PELMORA_RANDOM_EVENTS", 300);
    const auto seed = static_cast<std::uint32_t>(setting("PELMORA_RANDOM_SEED", 20270102));
    std::mt19937 random(seed);
    start({390 * 0.5, 844 * 0.5}, 0.5);
    ASSERT_TRUE(waitFor([&] { return avatarShown(); }, 60, "the avatar showing"));
    const std::string texts[] = {"a", "13800138000", "密码", "\n", " ", "😀", std::string(300, 'x')};
    for (long event = 0; event < events; ++event) {
        const ui::Size size = app().shell().interface().options().size;
        const double width = size.width, height = size.height;
        std::uniform_real_distribution<double> x(0, width), y(0, height);
        switch (std::uniform_int_distribution<int>(0, 99)(random)) {
        case 0 ... 54:
            tapAt({x(random), y(random)});
            break;
        case 55 ... 69:
            // Slow and quick: a few moves over the distance make a fling.
            drag({x(random), y(random)}, {x(random) - width / 2, y(random) - height / 2},
                 std::uniform_int_distribution<int>(2, 8)(random));
            break;
        case 70 ... 79:
            type(texts[std::uniform_int_distribution<std::size_t>(0, std::size(texts) - 1)(random)]);
            break;
        case 80 ... 91:
            back();
            break;
        case 92 ... 94:
            turn();
            break;
        default:
            seconds(std::uniform_real_distribution<double>(0.05, 1.5)(random));
            break;
        }
        if (event % 100 == 99) {
            ASSERT_TRUE(backToMainScreen()) << "after event " << event << " of seed " << seed;
        }
    }
    EXPECT_TRUE(backToMainScreen()) << "seed " << seed;
}

} // namespace
} // namespace pelmora::journeys
