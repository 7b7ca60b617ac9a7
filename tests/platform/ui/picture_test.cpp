/*
 * Checks picture decoding and the widgets that draw pictures, mostly by reading pixels back from
 * the rendered window, and then renders a whole sample page to PNG files. Picture data comes from
 * constants and small arrays here; the asset test first writes it to a temporary folder and points
 * the resource lookup there. Layout is in logical units while snapshots are in device pixels, so a
 * position has to be multiplied by the tester's pixel ratio before a pixel is read. Raw pixel
 * bytes run red, green, blue, alpha, whereas Color literals put alpha first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_tester.h"
#include "support/temporary_folder.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

// Two frames of 2 by 2 pixels, red then blue, 100 ms each.
const std::vector<std::uint8_t> kBlinkingGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53,
    0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00,
    0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04,
    0x0c, 0xc3, 0x30, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x14, 0x45, 0x51, 0x05, 0x00, 0x3b};

// The circle reaches from 2 to 22 in a box of 24, which leaves a transparent margin of 2 units at
// the left and right. The tick starts at x = 7. The pixel positions in the asset test rest on both
// numbers, so changing the drawing means working them out again.
const char* kBadge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<circle cx="12" cy="12" r="10" fill="#2196F3"/><path d="M7 12l3 3 7-7" stroke="#fff" stroke-width="2" fill="none"/></svg>)";

// Binary mode keeps bytes that look like line ends from being translated, which would spoil the
// GIF. The view carries its own length, so zero bytes do not cut the data short. The stream is a
// temporary, flushed and closed at the end of the statement, so the file can be loaded straight
// afterwards.
void write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(Picture, DecodesSvgAndAnimatedGifAndRefusesBadInput) {
    Picture gif = Picture::fromBytes(kBlinkingGif);
    // An ASSERT rather than an EXPECT, because the frame checks below mean nothing for a still
    // picture.
    ASSERT_TRUE(gif.isAnimated());
    // With 100 ms per frame one round takes 200 ms: 50 ms falls in the red frame, 150 ms in the
    // blue one, and 250 ms wraps round to 50 ms and is red again.
    EXPECT_EQ(gif.frameAt(50ms).pixel(0, 0), Color(0xFFFF0000));
    EXPECT_EQ(gif.frameAt(150ms).pixel(1, 1), Color(0xFF0000FF));
    EXPECT_EQ(gif.frameAt(250ms).pixel(0, 0), Color(0xFFFF0000)) << "it loops";

    // No name or type goes along with the bytes, so the decoder has to recognise SVG from the
    // content. strlen leaves out the terminating zero, which is not part of the document.
    Picture svg = Picture::fromBytes({reinterpret_cast<const std::uint8_t*>(kBadge), std::strlen(kBadge)});
    EXPECT_TRUE(svg.isVector());
    EXPECT_EQ(svg.size(), (Size{24, 24}));

    std::vector<std::uint8_t> garbage(100, 0x42);
    // Unknown content, empty input and a file that does not exist end in the same exception type,
    // so a caller can handle all three with one catch.
    EXPECT_THROW(Picture::fromBytes(garbage), PictureError);
    EXPECT_THROW(Picture::fromBytes({}), PictureError);
    EXPECT_THROW(Picture::fromFile("/nonexistent/picture.png"), PictureError);
    // The last argument of fromRgba is the number of bytes per row. Four pixels of 4 bytes make a
    // row of 16, and four rows need 64 bytes, so these 16 cover a single row and the call must
    // throw instead of reading past the end.
    std::vector<std::uint8_t> pixels(16, 255);
    EXPECT_THROW(Picture::fromRgba(4, 4, pixels, 16), PictureError) << "too few bytes for 4 by 4";
}

TEST(Image, ShowsResourcesSharplyAndPlaysGifsByTheClock) {
    pelmora::testing::TemporaryFolder folder;
    write(folder / "badge.svg", kBadge);
    write(folder / "blink.gif", {reinterpret_cast<const char*>(kBlinkingGif.data()), kBlinkingGif.size()});
    // Assets are looked up in this folder by name without extension: "badge" finds badge.svg and
    // "blink" finds blink.gif. The files are written before the widgets that ask for them are
    // built.
    setResourceFolder(folder.path().string());
    // 100 by 50 logical units at ratio 3 give a snapshot of 300 by 150 pixels. The two images take
    // 48 + 20 = 68 units of the width, so the row holds both at full size.
    WidgetTester tester({.size = {100, 50}, .pixelRatio = 3});
    tester.pumpWidget(Row{.children = {Image{.asset = "badge", .width = 48.0, .height = 48.0},
                                       Image{.asset = "blink", .width = 20.0, .height = 20.0}}});
    EXPECT_TRUE(tester.exists(find::picture("badge")));
    // At three device pixels per logical one the drawing is drawn at 144 pixels: its edge is crisp.
    Picture shot = tester.window().snapshot();
    // The badge's 24 units cover 48 * 3 = 144 pixels, 6 pixels to a unit. Its left margin of 2
    // units therefore ends at pixel 12: pixel 10 must be fully transparent and pixel 14 fully
    // opaque, which a small bitmap scaled up would blur. Pixel 36 is unit 6, inside the circle but
    // left of the tick, so it shows the plain fill. Row 72 runs close to the middle of the circle,
    // where it is widest.
    EXPECT_EQ(shot.pixel(36, 72), Color(0xFF2196F3));
    EXPECT_EQ(shot.pixel(10, 72).alpha(), 0);
    EXPECT_EQ(shot.pixel(14, 72).alpha(), 255);
    Rect blink = tester.rectOf(find::picture("blink"));
    auto center = [&] {
        // Takes a new snapshot at each call, so the same lambda shows the colour before and after
        // the clock moves. The factor 3 is the pixel ratio given to the tester above and has to
        // change with it.
        return tester.window().snapshot().pixel(int(blink.center().x * 3), int(blink.center().y * 3));
    };
    EXPECT_EQ(center(), Color(0xFFFF0000));
    // 110 ms is past the red frame's 100 ms but short of the 200 ms at which red returns. The
    // further pump gives the window one more frame before the pixel is read.
    tester.pump(110ms);
    tester.pump();
    EXPECT_EQ(center(), Color(0xFF0000FF));

    // Starts capturing before the widget is built, since the message about the missing asset is
    // logged while the image is being loaded or drawn.
    log::Capture logged;
    // Center lets the image choose its own size. A missing asset must not throw or collapse the
    // layout: the image still takes up the 30 by 30 it was given.
    tester.pumpWidget(Center{.child = Image{.asset = "missing", .width = 30.0, .height = 30.0}});
    EXPECT_TRUE(logged.contains("missing"));
    EXPECT_EQ(tester.rectOf(find::picture("missing")).size(), (Size{30, 30}));
    // The resource folder is a setting outside this test, so it is put back for whatever runs
    // next. Failed EXPECT checks do not leave the function, so this line is still reached after
    // them.
    setResourceFolder("resources");
}

TEST(Texture, PaintsEachNewFrameItsSourceGets) {
    WidgetTester tester({.size = {40, 40}});
    auto source = std::make_shared<TextureSource>();
    tester.pumpWidget(Texture{.source = source, .fit = BoxFit::Fill});
    // The source has no frame yet and nothing has changed since the widget was mounted, so this
    // frame must repaint nothing. That makes the damage found after setFrame attributable to the
    // new picture alone.
    EXPECT_TRUE(tester.pump().damage.empty());
    std::vector<std::uint8_t> green{0, 255, 0, 255};
    // A single pixel of 4 bytes, stretched over the whole 40 by 40 window by BoxFit::Fill, so the
    // middle shows its exact colour. The widget is not pumped again as a new widget: setting the
    // frame on the shared source is enough to cause a repaint.
    source->setFrame(Picture::fromRgba(1, 1, green, 4));
    EXPECT_FALSE(tester.pump().damage.empty());
    EXPECT_EQ(tester.window().snapshot().pixel(20, 20), Color(0xFF00FF00));
}

// A two-pixel picture drawn 40 wide: point sampling keeps each pixel a block of its own colour,
// bilinear sampling blends the two towards the middle.
TEST(RawImage, TheFilterModeChoosesBlocksOrBlends) {
    // One row of two pixels, hence 8 bytes per row.
    const std::vector<std::uint8_t> redBlue{255, 0, 0, 255, 0, 0, 255, 255};
    const Picture picture = Picture::fromRgba(2, 1, redBlue, 8);
    for (const auto filter : {FilterMode::Point, FilterMode::Bilinear}) {
        // A fresh window for each filter, so nothing drawn with the first one can remain in the
        // second snapshot.
        WidgetTester tester({.size = {40, 20}});
        tester.pumpWidget(RawImage{.picture = picture, .fit = BoxFit::Fill, .filterMode = filter});
        tester.pump();
        // Each source pixel covers 20 columns, red from 0 to 19 and blue from 20 to 39. Column 17
        // is thus still pure red with point sampling. Bilinear sampling blends between the pixel
        // centres at 10 and 30: at 17.5 blue weighs 7.5 / 20 = 0.375, around 96 of 255, well above
        // the limit of 40.
        const Color nearTheMiddle = tester.window().snapshot().pixel(17, 10);
        if (filter == FilterMode::Point)
            EXPECT_EQ(nearTheMiddle, Color(0xFFFF0000));
        else
            EXPECT_GT(nearTheMiddle.blue(), 40) << "bilinear";
    }
}

// A page with what the app's screens are made of, written out for a person to look at.
Widget samplePage(std::shared_ptr<TextEditingController> field) {
    std::vector<Widget> rows;
    // Children are painted in order: the page, a half-transparent black veil, then the white box.
    // The veil darkens the page but not the box, so the box keeps pure white for the pixel check.
    // The list sits in an Expanded because a scrolling child needs a bounded height inside a
    // Column. The caller owns the field's controller and can read the text back, and the field's
    // key lets a test find its state underneath the box.
    return Stack{.fit = StackFit::Expand,
                 .children =
                     {
                         Column{.children =
                                    {
                                        Container{
                                            .color = Color(0xFF000000),
                                            .height = 44.0,
                                            .child = Row{.mainAxisAlignment = MainAxisAlignment::SpaceBetween,
                                                         .children = {Icon{.icon =
                                                                               IconData::named("arrow_back"),
                                                                           .color = Color(0xFFFFFFFF)},
                                                                      Text{
                                                                          .data = "设置 Settings", .style = {.color = Color(0xFFFFFFFF), .fontSize = 18.0, .fontFamily = std::string("Roboto-Medium")}},
                                                                      SizedBox{.width = 24.0}}}},
                                        Padding{.padding = EdgeInsets::all(16),
                                                .child = TextField{.controller = field,
                                                                   .decoration =
                                                                       {
                                                                           .hintText = "手机号",
                                                                           .enabledBorder = BorderSide{.color =
                                                                                                           0xFFD1D1D6}},
                                                                   .key = Key("field")}},
                                        Expanded{.child = ListView{.itemCount = 40,
                                                                   .itemBuilder = [](
                                                                                      BuildContext&,
                                                                                      int i) -> Widget {
                                                                       // A row is 48 units plus a divider of 1, so 40 of
                                                                       // them make 1960 and run far beyond a 640 high
                                                                       // window. Odd rows get "videocam" and even ones
                                                                       // "mic", while multiples of 3 are ticked: row 3 has
                                                                       // "videocam" and a tick, row 4 "mic" and none. The
                                                                       // Expanded around the title gives it the width the
                                                                       // other children leave over, which is what makes the
                                                                       // long text end in an ellipsis.
                                                                       return Column{
                                                                           .children =
                                                                               {
                                                                                   SizedBox{
                                                                                       .height = 48.0,
                                                                                       .child =
                                                                                           Row{.children =
                                                                                                   {
                                                                                                       SizedBox{
                                                                                                           .width =
                                                                                                               16.0},
                                                                                                       Icon{
                                                                                                           .icon = IconData::named(
                                                                                                               i % 2
                                                                                                                   ? "videocam"
                                                                                                                   : "mic"),
                                                                                                           .color = Color(
                                                                                                               0xFF2196F3)},
                                                                                                       SizedBox{
                                                                                                           .width =
                                                                                                               12.0},
                                                                                                       Expanded{
                                                                                                           .child =
                                                                                                               Text{.data = "第 " + std::to_string(i) + " 行 row with a long title that ends in an ellipsis",
                                                                                                                    .maxLines = 1,
                                                                                                                    .overflow = TextOverflow::
                                                                                                                        Ellipsis}},
                                                                                                       Checkbox{
                                                                                                           .value =
                                                                                                               i % 3 ==
                                                                                                               0,
                                                                                                           .onChanged =
                                                                                                               [](bool) {}},
                                                                                                   }}},
                                                                                   Divider{
                                                                                       .height = 1,
                                                                                       .color = 0xFFE6E6E6}}};
                                                                   }}},
                                    }},
                         ColoredBox{.color = 0x80000000},
                         Center{.child =
                                    Container{
                                        .padding = EdgeInsets::all(20),
                                        .decoration =
                                            BoxDecoration{.color = Color(0xFFFFFFFF),
                                                          .borderRadius = BorderRadius::circular(8),
                                                          .boxShadow = {BoxShadow{.color = 0x66000000,
                                                                                  .blurRadius = 12}}},
                                        .width = 270.0,
                                        .child = Column{.mainAxisSize = MainAxisSize::Min,
                                                        .children = {Text{.data = "导出成功",
                                                                          .style = {.fontSize = 18.0}},
                                                                     SizedBox{.height = 12.0},
                                                                     Text{.data =
                                                                              "The video is in your album.",
                                                                          .style = {.color =
                                                                                        Color(0xFF616161)}},
                                                                     SizedBox{.height = 16.0},
                                                                     Row{.mainAxisAlignment =
                                                                             MainAxisAlignment::End,
                                                                         .children =
                                                                             {FlatButton{.onPressed = [] {},
                                                                                         .child = Text{.data =
                                                                                                           "取消"}},
                                                                              FlatButton{.onPressed = [] {},
                                                                                         .child = Text{.data =
                                                                                                           "O"
                                                                                                           "K"},
                                                                                         .color = Color(
                                                                                             0xFF2196F3),
                                                                                         .textColor = Color(
                                                                                             0xFFFFFFFF),
                                                                                         .borderRadius =
                                                                                             BorderRadius::circular(
                                                                                                 4)}}}}}}},
                     }};
}

TEST(Screenshot, SamplePageAtTwoPixelRatios) {
    pelmora::testing::TemporaryFolder folder;
    // When this variable is set the images are written to the folder it names and can be looked at
    // afterwards; otherwise they go to the temporary folder.
    const char* keep = std::getenv("PELMORA_SCREENSHOTS");
    std::filesystem::path out = keep ? std::filesystem::path(keep) : folder.path();
    for (double ratio : {1.0, 3.0}) {
        WidgetTester tester({.size = {360, 640}, .pixelRatio = ratio});
        // A new controller for each ratio, so the text typed in the first round is not there in
        // the second.
        auto field = std::make_shared<TextEditingController>();
        tester.pumpWidget(samplePage(field));
        // The dialog-like box lies over the field: type into it directly through the focus.
        tester.state<TextField::State>(find::key(Key("field"))).focusNode().requestFocus();
        // Goes to whatever has the focus, so it depends on the focus request just before it.
        tester.typeText("你好 ");
        // Text being composed is provisional: the second call replaces "shi jie" with the chosen
        // characters, and neither is committed. The field therefore displays them in the
        // screenshot while the controller's text stays at what was typed, as checked below.
        tester.compose("shi jie");
        tester.compose("世界");
        std::string name = "sample-page@" + std::to_string(int(ratio)) + "x.png";
        tester.screenshot((out / name).string());
        // Read back from the saved file, so the checks below cover writing and decoding the PNG as
        // well as the drawing. At ratio 3 the picture must measure 1080 by 1920.
        Picture shot = Picture::fromFile((out / name).string());
        EXPECT_EQ(shot.size(), (Size{360 * ratio, 640 * ratio}));
        EXPECT_EQ(field->text(), "你好 ");
        // The app bar is black and the dialog white.
        EXPECT_LT(shot.pixel(int(300 * ratio), int(2 * ratio)).red(), 20);
        // The box is 270 wide and centred, so it spans x from 45 to 315 around the middle of the
        // window at (180, 320). The point (180, 300) lies inside it on a spot free of text; at
        // ratio 3 that is pixel (540, 900). Changing the box's texts or spacing can move a letter
        // onto this point and break the exact comparison.
        EXPECT_EQ(shot.pixel(int(180 * ratio), int(300 * ratio)), Color(0xFFFFFFFF));
    }
}

} // namespace
} // namespace pelmora::ui
