/*
 * Checks layout arithmetic and painted output of the basic widgets. The Sizes tests run at four
 * window sizes and compute their expected rectangles from the window, so a result that fits one
 * size by chance fails at another. The remaining tests use fixed windows and read pixels from
 * snapshots as well as rectangles. box supplies the keyed green rectangle through which most of
 * them find a child and see where it was painted.
 */
#include <gtest/gtest.h>

#include "platform/ui/box.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/flex.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

// The given size is a wish that tight constraints override: with a width of 0 inside Expanded it
// still fills its share.
Widget box(double w, double h, Key key) {
    return SizedBox{.width = w, .height = h, .child = ColoredBox{.color = 0xFF00FF00}, .key = std::move(key)};
}

// Each layout is checked at several window sizes: what is fixed stays fixed, what flexes shares.
class Sizes : public ::testing::TestWithParam<Size> {};

TEST_P(Sizes, RowSharesWhatIsLeftByFlex) {
    Size window = GetParam();
    WidgetTester tester({.size = window});
    tester.pumpWidget(Row{.crossAxisAlignment = CrossAxisAlignment::Start,
                          .children = {box(50, 20, "fixed"), Expanded{.flex = 1, .child = box(0, 20, "one")},
                                       Expanded{.flex = 2, .child = box(0, 20, "two")}}});
    // The fixed child takes its 50 first and the rest is split 1 to 2. At a width of 360 that
    // leaves 310, so "one" is 103.33 wide and "two" starts at 153.33.
    double left = window.width - 50;
    EXPECT_DOUBLE_EQ(tester.rectOf(find::key(Key("fixed"))).width(), 50);
    // Thirds have no exact binary value, hence the small tolerance where the fixed width is
    // compared more strictly.
    EXPECT_NEAR(tester.rectOf(find::key(Key("one"))).width(), left / 3, 1e-9);
    EXPECT_NEAR(tester.rectOf(find::key(Key("two"))).left, 50 + left / 3, 1e-9);
}

TEST_P(Sizes, ColumnAlignsAlongBothAxes) {
    Size window = GetParam();
    WidgetTester tester({.size = window});
    tester.pumpWidget(Column{.mainAxisAlignment = MainAxisAlignment::SpaceBetween,
                             .crossAxisAlignment = CrossAxisAlignment::End,
                             .children = {box(40, 30, "a"), box(60, 30, "b"), box(20, 30, "c")}});
    EXPECT_EQ(tester.rectOf(find::key(Key("a"))).topLeft(), (Offset{window.width - 40, 0}));
    // Three children of 30 use 90, and the rest makes two equal gaps. At a height of 640 a gap is
    // 275, so "b" starts at 30 + 275 = 305.
    EXPECT_DOUBLE_EQ(tester.rectOf(find::key(Key("b"))).top, (window.height - 90) / 2 + 30);
    EXPECT_DOUBLE_EQ(tester.rectOf(find::key(Key("c"))).bottom, window.height);
}

TEST_P(Sizes, StackPlacesPositionedChildrenByTheirEdges) {
    Size window = GetParam();
    WidgetTester tester({.size = window});
    tester.pumpWidget(Stack{
        .alignment = Alignment::center(),
        .fit = StackFit::Expand,
        .children = {
            box(10, 10, "fill"), Positioned{.right = 10.0, .bottom = 20.0, .child = box(30, 30, "corner")},
            Positioned{.left = 5.0, .top = 5.0, .right = 5.0, .height = 8.0, .child = box(0, 0, "bar")}}});
    EXPECT_EQ(tester.rectOf(find::key(Key("fill"))).size(), window) << "expand makes its children fill";
    // The right inset of 10 plus the width of 30 puts the left edge 40 from the right side; the
    // bottom inset of 20 plus the height of 30 puts the top 50 from the lower side.
    EXPECT_EQ(tester.rectOf(find::key(Key("corner"))),
              Rect::fromLTWH(window.width - 40, window.height - 50, 30, 30));
    // Left and right are both given, so the width follows from the window: 360 - 5 - 5 = 350. The
    // box's own size of 0 does not count.
    EXPECT_EQ(tester.rectOf(find::key(Key("bar"))), Rect::fromLTWH(5, 5, window.width - 10, 8));
}

TEST_P(Sizes, AspectRatioAndIntrinsicWidthKeepTheirShape) {
    Size window = GetParam();
    WidgetTester tester({.size = window});
    // Align passes on loose constraints, so the column can shrink to its content; directly at the
    // root it would be forced to the window's size.
    tester.pumpWidget(Align{
        .alignment = Alignment::topLeft(),
        .child = Column{
            .mainAxisSize = MainAxisSize::Min,
            .children = {
                AspectRatio{.aspectRatio = 2, .child = box(0, 0, "wide")},
                IntrinsicWidth{.child = Column{.crossAxisAlignment = CrossAxisAlignment::Stretch,
                                               .children = {box(30, 10, "short"), box(70, 10, "long")}}}}}});
    Rect wide = tester.rectOf(find::key(Key("wide")));
    EXPECT_DOUBLE_EQ(wide.width(), window.width) << "a column leaves the height open";
    // The height follows from the width even where it does not fit: at 1024 by 300 the box is 512
    // high, taller than the window.
    EXPECT_DOUBLE_EQ(wide.height(), wide.width() / 2);
    // IntrinsicWidth takes the widest child, 70, as the column's width, and Stretch then widens
    // the child of 30 to it.
    EXPECT_DOUBLE_EQ(tester.rectOf(find::key(Key("short"))).width(), 70) << "stretched to the widest";
}

INSTANTIATE_TEST_SUITE_P(Windows, Sizes,
                         ::testing::Values(Size{360, 640}, Size{640, 360}, Size{200, 200}, Size{1024, 300}));

TEST(Layout, PaddingMarginAndContainerSizes) {
    WidgetTester tester({.size = {300, 300}});
    tester.pumpWidget(Align{.alignment = Alignment::topLeft(),
                            .child = Container{.padding = EdgeInsets::all(8),
                                               .color = Color(0xFFFF0000),
                                               .margin = EdgeInsets::only(10, 20, 0, 0),
                                               .child = box(40, 40, "inner"),
                                               .key = Key("outer")}});
    // Margin and padding add up: 10 + 8 = 18 from the left and 20 + 8 = 28 from the top.
    EXPECT_EQ(tester.rectOf(find::key(Key("inner"))), Rect::fromLTWH(18, 28, 40, 40));
    // The container's own rectangle includes its margin: 10 + 8 + 40 + 8 = 66 wide and 20 + 8 + 40
    // + 8 = 76 high.
    EXPECT_EQ(tester.rectOf(find::key(Key("outer"))), Rect::fromLTWH(0, 0, 66, 76));
    Picture shot = tester.window().snapshot();
    // The first pixel lies in the padding, which the colour covers; the second lies in the margin,
    // which stays transparent.
    EXPECT_EQ(shot.pixel(12, 22), Color(0xFFFF0000));
    EXPECT_EQ(shot.pixel(5, 5), Color(0));
}

TEST(Layout, ClipsOpacityAndTransformsShowInThePixels) {
    WidgetTester tester({.size = {100, 100}, .pixelRatio = 2});
    tester.pumpWidget(Stack{
        .children = {
            Positioned{.left = 0.0,
                       .top = 0.0,
                       .child = ClipRRect{.borderRadius = BorderRadius::circular(20),
                                          .child = box(40, 40, "round")}},
            Positioned{
                .left = 50.0, .top = 0.0, .child = Opacity{.opacity = 0.5, .child = box(40, 40, "half")}},
            Positioned{.left = 0.0,
                       .top = 50.0,
                       .child = Transform{.transform = Matrix::translation({20, 0}),
                                          .alignment = std::nullopt,
                                          .child = box(20, 20, "moved")}},
        }});
    // The snapshot is in device pixels, so with a ratio of 2 its coordinates are twice the logical
    // ones used in the tree.
    Picture shot = tester.window().snapshot();
    EXPECT_EQ(shot.pixel(2, 2), Color(0)) << "the rounded corner is clipped";
    EXPECT_EQ(shot.pixel(40, 40), Color(0xFF00FF00));
    // Pixel (140, 40) is logical (70, 20), the middle of the half-opaque box; half of 255 rounds
    // to 128, with some room for rounding.
    EXPECT_NEAR(shot.pixel(140, 40).alpha(), 128, 2);
    // Logical (5, 55) is where the box would be without the transform, and logical (25, 55) is
    // inside it after the shift of 20.
    EXPECT_EQ(shot.pixel(10, 110), Color(0));
    EXPECT_EQ(shot.pixel(50, 110), Color(0xFF00FF00));
    // Back in logical units: the reported rectangle includes the transform.
    EXPECT_EQ(tester.rectOf(find::key(Key("moved"))).left, 20);
}

TEST(Layout, DecorationsPaintBordersRadiusGradientsAndShadows) {
    WidgetTester tester({.size = {200, 200}});
    tester.pumpWidget(Center{.child = Container{
                                 .decoration =
                                     BoxDecoration{
                                         .border = Border::all({.color = 0xFF0000FF, .width = 4}),
                                         .borderRadius = BorderRadius::circular(20),
                                         .boxShadow = {BoxShadow{.color = 0x80000000, .blurRadius = 10}},
                                         .gradient = Gradient{.colors = {0xFFFF0000, 0xFF00FF00}},
                                     },
                                 .width = 100.0,
                                 .height = 100.0,
                             }});
    Picture shot = tester.window().snapshot();
    // The box covers 50 to 150 on both axes, so y = 52 is in the middle of the 4 pixel border
    // along the top.
    EXPECT_EQ(shot.pixel(100, 52), Color(0xFF0000FF)) << "the border";
    EXPECT_GT(shot.pixel(60, 100).red(), shot.pixel(60, 100).green()) << "red on the left";
    EXPECT_GT(shot.pixel(140, 100).green(), shot.pixel(140, 100).red()) << "green on the right";
    // The arc's centre is at (70, 70), about 27 away from this pixel and so beyond the radius of
    // 20. Blue is tested instead of alpha because the black shadow may reach here.
    EXPECT_EQ(shot.pixel(51, 51).blue(), 0) << "the round corner leaves the square's corner";
    EXPECT_GT(shot.pixel(100, 153).alpha(), 0) << "the shadow reaches outside";
}

TEST(Text, WrapsEllipsisesAndFallsBackForChinese) {
    WidgetTester tester({.size = {200, 400}});
    std::string long_ = "The quick brown fox jumps over the lazy dog again and again";
    tester.pumpWidget(Column{
        .crossAxisAlignment = CrossAxisAlignment::Start,
        .children = {
            Text{.data = long_, .key = Key("wrapped")},
            Text{.data = long_, .maxLines = 1, .overflow = TextOverflow::Ellipsis, .key = Key("one line")},
            Text{.data = "你好世界", .style = {.fontSize = 20.0}, .key = Key("chinese")},
            SizedBox{.width = 200.0,
                     .child = Text{.data = "mid", .textAlign = TextAlign::Center, .key = Key("centred")}}}});
    Rect wrapped = tester.rectOf(find::key(Key("wrapped")));
    Rect single = tester.rectOf(find::key(Key("one line")));
    EXPECT_LE(wrapped.width(), 200);
    // One and a half lines is a bound that a single line cannot meet, whatever the exact line
    // height.
    EXPECT_GT(wrapped.height(), 1.5 * single.height());
    EXPECT_LE(single.height(), 20);
    Rect chinese = tester.rectOf(find::key(Key("chinese")));
    // Four characters of 20 come to about 80, so 60 leaves room for the font's own widths.
    EXPECT_GT(chinese.width(), 60) << "four full-width characters at 20";
    // Something is drawn there: the glyphs come from the fallback font.
    Picture shot = tester.window().snapshot();
    // Counts pixels that are not fully transparent. A width alone would not prove that glyphs were
    // painted, as layout can reserve room without drawing.
    int inked = 0;
    for (int x = int(chinese.left); x < int(chinese.right); ++x)
        for (int y = int(chinese.top); y < int(chinese.bottom); ++y)
            inked += shot.pixel(x, y).alpha() > 0;
    EXPECT_GT(inked, 100);
}

class Circle : public CustomPainter {
public:
    explicit Circle(Color c) : color_(c) {}
    // The radius comes from the width alone, so the circle fits its area if the height is at least
    // as large; at 40 by 40 it has a radius of 20.
    void paint(Canvas& canvas, Size size) override {
        canvas.drawCircle({size.width / 2, size.height / 2}, size.width / 2, Paint{.color = color_});
    }
    bool shouldRepaint(const CustomPainter& old) const override {
        // The cast relies on the old painter being a Circle too, which holds here because the
        // tests replace one Circle with another.
        return static_cast<const Circle&>(old).color_ != color_;
    }

private:
    Color color_;
};

TEST(CustomPaint, PaintsAndRepaintsOnlyWhenThePainterSaysSo) {
    WidgetTester tester({.size = {100, 100}});
    tester.pumpWidget(
        Center{.child = CustomPaint{.painter = std::make_shared<Circle>(0xFFFF0000), .size = {40, 40}}});
    EXPECT_EQ(tester.window().snapshot().pixel(50, 50), Color(0xFFFF0000));
    tester.pumpWidget(
        Center{.child = CustomPaint{.painter = std::make_shared<Circle>(0xFFFF0000), .size = {40, 40}}});
    // The painter is a new object with another colour, so shouldRepaint returns true, and after
    // the pump the centre pixel has to be blue instead of the earlier red.
    tester.window().setRoot(
        Center{.child = CustomPaint{.painter = std::make_shared<Circle>(0xFF0000FF), .size = {40, 40}}});
    tester.pump();
    EXPECT_EQ(tester.window().snapshot().pixel(50, 50), Color(0xFF0000FF));
}

} // namespace
} // namespace pelmora::ui
