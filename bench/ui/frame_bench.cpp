// What a frame of the interface costs: an idle page must paint nothing, a spinner only its own
// box, and scrolling a long list must cost about what scrolling a short one does.
#include <benchmark/benchmark.h>

#include "platform/ui/box.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/transitions.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

// The fixed height of 48 gives every row the same extent, and one line with an ellipsis keeps a
// long label from changing the layout.
Widget row(int i) {
    return Container{
        .padding = EdgeInsets::symmetric(16, 0),
        .height = 48.0,
        .child = Row{.children = {Icon{.icon = IconData::named("mic"), .color = Color(0xFF2196F3)},
                                  SizedBox{.width = 12.0},
                                  Expanded{.child = Text{.data = "Row number " + std::to_string(i),
                                                         .maxLines = 1,
                                                         .overflow = TextOverflow::Ellipsis}}}}};
}

// A bar of 44 units above a list of 30 rows. The rows are 30 * 48 = 1440 units high against the
// 596 left of a 640 unit window, so the list is longer than its view. `extra`, if given, is the
// last layer and lies over both.
Widget page(Widget extra = {}) {
    std::vector<Widget> layers{Column{
        .children = {Container{.color = Color(0xFF000000),
                               .height = 44.0,
                               .child = Center{.child = Text{.data = "Settings",
                                                             .style = {.color = Color(0xFFFFFFFF)}}}},
                     Expanded{.child = ListView{.itemCount = 30, .itemBuilder = [](BuildContext&, int i) {
                                                    return row(i);
                                                }}}}}};
    if (extra)
        layers.push_back(extra);
    return Stack{.fit = StackFit::Expand, .children = layers};
}

void IdleFrame(benchmark::State& state) {
    WidgetTester tester({.size = {360, 640}, .pixelRatio = 3});
    // The first painting happens here, before the loop, so whatever the loop adds up was painted
    // without a reason.
    tester.pumpWidget(page());
    long long painted = 0;
    for (auto _ : state)
        painted += tester.pump(16ms).paintedPixels();
    if (painted != 0)
        state.SkipWithError("an idle interface painted");
    state.counters["painted_pixels_per_frame"] = double(painted) / double(state.iterations());
}
BENCHMARK(IdleFrame);

// Draws an open angle, at 24 x 24 from (2, 12) up to (12, 2) and down to (22, 12). The inset of 2
// leaves room for half of the stroke's width of 3.
class Chevron : public CustomPainter {
public:
    void paint(Canvas& canvas, Size size) override {
        Path p;
        p.moveTo({2, size.height / 2});
        p.lineTo({size.width / 2, 2});
        p.lineTo({size.width - 2, size.height / 2});
        canvas.drawPath(p, Paint{.color = 0xFFFFFFFF, .stroke = true, .strokeWidth = 3});
    }
    // The painter holds no values of its own, so a new instance draws the same picture as the old
    // one and needs no repaint.
    bool shouldRepaint(const CustomPainter&) const override { return false; }
};

// The state owns the controller, which starts turning in initState() and repeats every 2 seconds.
// build() merely hands it to the transition, so the turning goes on across rebuilds.
struct Spinner {
    class State : public ui::State<Spinner> {
    public:
        std::shared_ptr<AnimationController> turns;
        void initState() override {
            turns = std::make_shared<AnimationController>(AnimationOptions{.duration = 2s});
            turns->repeat();
        }
        Widget build(BuildContext&) override {
            return RotationTransition{
                .turns = turns,
                .child = CustomPaint{.painter = std::make_shared<Chevron>(), .size = {24, 24}}};
        }
    };
};

void SpinnerFrame(benchmark::State& state) {
    WidgetTester tester({.size = {360, 640}, .pixelRatio = 3});
    tester.pumpWidget(page(Center{.child = SizedBox{.width = 24.0, .height = 24.0, .child = Spinner{}}}));
    // One more frame before measuring, so that the frame in which the animation starts is not
    // counted.
    tester.pump(16ms);
    // The box as laid out, in logical units and without the rotation. In the middle of a 360 unit
    // window it spans 168 to 192.
    Rect spinner = tester.rectOf(find::type<Spinner>());
    long long painted = 0;
    bool outside = false;
    for (auto _ : state) {
        FrameReport report = tester.pump(16ms);
        painted += report.paintedPixels();
        // Damage comes in device pixels, hence the factor 3. Half the diagonal of the 24 unit
        // square is about 17, 5 more than half its side, and the margin of 6 covers that: columns
        // 486 to 594 are allowed.
        for (auto& d : report.damage)
            // The turned square reaches √2 times as far from its centre as its edge.
            outside = outside || d.x < (spinner.left - 6) * 3 || d.y < (spinner.top - 6) * 3 ||
                      d.x + d.width > (spinner.right + 6) * 3 || d.y + d.height > (spinner.bottom + 6) * 3;
    }
    if (outside)
        state.SkipWithError("the spinner damaged pixels outside its box");
    state.counters["painted_pixels_per_frame"] = double(painted) / double(state.iterations());
    // The whole window, 1080 x 1920 pixels, to set the painted number against.
    state.counters["window_pixels"] = 360.0 * 3 * 640 * 3;
}
BENCHMARK(SpinnerFrame);

// The rows are built on demand by index, and the run with 10,000 rows differs from the one with
// 100 in nothing but the count.
void ScrollList(benchmark::State& state) {
    int rows = int(state.range(0));
    WidgetTester tester({.size = {360, 640}, .pixelRatio = 2});
    auto controller = std::make_shared<ScrollController>();
    tester.pumpWidget(ListView{.controller = controller,
                               .itemCount = rows,
                               .itemBuilder = [](BuildContext&, int i) { return row(i); }});
    // Both lists scroll over the same stretch, back and forth, 7 pixels a frame.
    double offset = 0, step = 7;
    // The shorter list is 100 * 48 = 4800 units high, which leaves 4160 to scroll in a window of
    // 640. The turning point at 3000 is therefore within reach of both.
    for (auto _ : state) {
        offset += step;
        // A step past either end is taken back and replaced by one the other way: 2996 goes to
        // 3003, the step becomes -7, and adding -14 gives 2989. At the lower end -7 becomes 7, so
        // jumpTo() never gets an offset outside the range.
        if (offset > 3000 || offset < 0)
            step = -step, offset += 2 * step;
        controller->jumpTo(offset);
        tester.pump(16ms);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(ScrollList)->Arg(100)->Arg(10000);

} // namespace
} // namespace pelmora::ui
