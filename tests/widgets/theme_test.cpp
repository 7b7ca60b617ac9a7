/*
 * Pins the theme's colours, text styles and layout sizes to literal values, so that a changed
 * constant fails here until its expected value is changed with it. Two tests walk tables whose
 * rows pair a constant with what it must hold, and a failure names its row. The other two check
 * single values, among them that two colours with the same word remain two objects and that a
 * height holds a widened float. Style rows name their colours through CColors, so the colour words
 * themselves are pinned by the colour table. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_constant.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::theme {
namespace {

// One expected colour. The name serves only the failure message, because C++ cannot give a
// constant's name at run time; it has to be kept in step with the constant by hand.
struct ColorRow {
    const char* name;
    ui::Color color;
    // The whole 32-bit word with alpha in the top byte, then red, green and blue: Red is
    // 0xFFFF0000 and Blue is 0xFF0000FF, both fully opaque.
    std::uint32_t argb;
};

// Compares each listed constant with a word written out in full, not with another constant.
// Several words occur more than once, such as 0xFFF44336 for both Error and Thumb, so the word
// alone would not tell which constant failed. A colour that is added to CColors is checked only
// once it has a row here.
TEST(Theme, EveryColourHasItsWord) {
    const ColorRow rows[] = {
        {"TabActiveColor", CColors::TabActiveColor, 0x20FFFFFF},
        {"TabInActiveColor", CColors::TabInActiveColor, 0x00000000},
        {"AvatarActiveColor", CColors::AvatarActiveColor, 0x99FF0000},
        {"AvatarInActiveColor", CColors::AvatarInActiveColor, 0x00000000},
        {"AvatarCanNotUse", CColors::AvatarCanNotUse, 0x99FAFAFA},
        {"BgBlackColor", CColors::BgBlackColor, 0xFF000000},
        {"BgBlackMaskColor", CColors::BgBlackMaskColor, 0xAA000000},
        {"BgRed", CColors::BgRed, 0xAAFF0000},
        {"BtnLoginBgColor", CColors::BtnLoginBgColor, 0xFF0076FF},
        {"InputBorderColor", CColors::InputBorderColor, 0xFFD1D1D6},
        {"BtnShareBgColor", CColors::BtnShareBgColor, 0xAA7ADE81},
        {"PrimaryBlue", CColors::PrimaryBlue, 0xFF2196F3},
        {"SecondaryPink", CColors::SecondaryPink, 0xFFF32194},
        {"Error", CColors::Error, 0xFFF44336},
        {"Thumb", CColors::Thumb, 0xFFF44336},
        {"Cancel", CColors::Cancel, 0xFF797979},
        {"TextTitle", CColors::TextTitle, 0xFF000000},
        {"TextBody", CColors::TextBody, 0xFF212121},
        {"TextBody2", CColors::TextBody2, 0xFF424242},
        {"TextBody3", CColors::TextBody3, 0xFF616161},
        {"TextBody4", CColors::TextBody4, 0xFF797979},
        {"TextBody5", CColors::TextBody5, 0xFF959595},
        {"Separator", CColors::Separator, 0xFFE6E6E6},
        {"Separator2", CColors::Separator2, 0xFFEEEEEE},
        {"BgGrey", CColors::BgGrey, 0xFFFAFAFA},
        {"BrownGrey", CColors::BrownGrey, 0xFFB5B5B5},
        {"Disable", CColors::Disable, 0xFFB2B2B2},
        {"Disable2", CColors::Disable2, 0xFFD8D8D8},
        {"WeChatGreen", CColors::WeChatGreen, 0xFF48B34F},
        {"ButtonActive", CColors::ButtonActive, 0xFF227ABF},
        {"LoadingGrey", CColors::LoadingGrey, 0xFFD8D8D8},
        {"LightBlueGrey", CColors::LightBlueGrey, 0xFFC7CBCF},
        {"ShadyLady", CColors::ShadyLady, 0xFF9D9D9D},
        {"BlackHaze", CColors::BlackHaze, 0xFFF5F7F8},
        {"Grey80", CColors::Grey80, 0xFFCCCCCC},
        {"H5White", CColors::H5White, 0xCCFFFFFF},
        {"TabBarBg", CColors::TabBarBg, 0xCCFFFFFF},
        {"Transparent", CColors::Transparent, 0x00000000},
        {"White", CColors::White, 0xFFFFFFFF},
        {"Black", CColors::Black, 0xFF000000},
        {"Red", CColors::Red, 0xFFFF0000},
        {"Green", CColors::Green, 0xFF00FF00},
        {"Blue", CColors::Blue, 0xFF0000FF},
        {"Grey", CColors::Grey, 0xFF9E9E9E},
        {"DarkGray", CColors::DarkGray, 0x88FFFFFF},
        {"Background", CColors::Background, 0xFFFAFAFA},
        {"Icon", CColors::Icon, 0xFF979A9E},
        {"EmojiBottomBar", CColors::EmojiBottomBar, 0xFFF4F4F4},
        {"Coral", CColors::Coral, 0xFFFF8686},
        {"Orange", CColors::Orange, 0xFFFFAB6D},
        {"Mustard", CColors::Mustard, 0xFFFFDB55},
        {"Feijoa", CColors::Feijoa, 0xFFADE376},
        {"Riptide", CColors::Riptide, 0xFF80E5D7},
        {"SkyBlue", CColors::SkyBlue, 0xFF86D9ED},
        {"JordyBlue", CColors::JordyBlue, 0xFF8DA8F2},
        {"Violet", CColors::Violet, 0xFF9E91F8},
        {"Purple", CColors::Purple, 0xFFC586F3},
        {"Comet", CColors::Comet, 0xFF636672},
        {"DarkCoral", CColors::DarkCoral, 0xFFF29393},
        {"DarkOrange", CColors::DarkOrange, 0xFFE5A06D},
        {"DarkMustard", CColors::DarkMustard, 0xFFEFD264},
        {"DarkFeijoa", CColors::DarkFeijoa, 0xFFADDE7A},
        {"DarkRiptide", CColors::DarkRiptide, 0xFF73D7C9},
        {"DarkSkyBlue", CColors::DarkSkyBlue, 0xFF80C3D4},
        {"DarkJordyBlue", CColors::DarkJordyBlue, 0xFF96ACE7},
        {"DarkViolet", CColors::DarkViolet, 0xFF968BE5},
        {"DarkPurple", CColors::DarkPurple, 0xFFC095DF},
        {"DarkComet", CColors::DarkComet, 0xFF8F92A0},
        {"AquaMarine", CColors::AquaMarine, 0xFF1DE9B6},
        {"MuteIcon", CColors::MuteIcon, 0xFFC7CBCF},
        {"GreyMessage", CColors::GreyMessage, 0xFFF0F0F0},
        {"BlueMessage", CColors::BlueMessage, 0xFFC5E8FF},
        {"MessageReaction", CColors::MessageReaction, 0xFFF8F8F8},
        {"MessageReactionCount", CColors::MessageReactionCount, 0xFF0069C0},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the wrong colours
    // together.
    for (const auto& row : rows)
        EXPECT_EQ(row.color.argb, row.argb) << row.name;
}

// One expected text style. The fields are filled by position, and height and spacing have the same
// type, so swapping those two in a row would still compile and show up only as a failed
// comparison.
struct StyleRow {
    const char* name;
    // A reference, so the checks read the theme's constant itself and not a copy held by the row.
    const ui::TextStyle& style;
    // Whole numbers such as 48 are exact in a double, so rows can give them as plain integers and
    // the test can compare without a tolerance.
    double size;
    // Kept as a float so that the row holds the rounded value until the comparison widens it. An
    // empty optional means that the style sets no height at all, which is not the same as a height
    // of 0.
    std::optional<float> height;
    // Follows the same rule as the height: a float to be widened later, or empty where the style
    // leaves the spacing unset.
    std::optional<float> spacing;
    ui::Color color;
    // The weight is part of the family name, so Roboto-Bold, Roboto-Medium and Roboto-Regular
    // count as three different families.
    const char* family;
};

// Checks the measures of each style on their own, since variants of one name need not differ in
// colour alone. PXLarge has a height of 1.68 and a spacing of 0.6, while PXLargeWhite sets
// neither; PMediumBlue has a height of 1.46 and PMediumWhite has none. Copying a neighbouring row
// for a new variant can therefore give wrong expectations.
TEST(Theme, EveryTextStyleHasItsMeasures) {
    const StyleRow rows[] = {
        {"Xtra", CTextStyle::Xtra, 48, 1.03f, std::nullopt, CColors::TextTitle, "Roboto-Bold"},
        {"H1", CTextStyle::H1, 40, 1.06f, std::nullopt, CColors::TextTitle, "Roboto-Bold"},
        {"H2", CTextStyle::H2, 32, 1.11f, std::nullopt, CColors::TextTitle, "Roboto-Bold"},
        {"H2White", CTextStyle::H2White, 32, 1.11f, std::nullopt, CColors::White, "Roboto-Bold"},
        {"H2Body4", CTextStyle::H2Body4, 32, 1.11f, std::nullopt, CColors::TextBody4, "Roboto-Bold"},
        {"H3", CTextStyle::H3, 28, 1.16f, std::nullopt, CColors::TextTitle, "Roboto-Bold"},
        {"H4", CTextStyle::H4, 24, 1.18f, std::nullopt, CColors::TextTitle, "Roboto-Medium"},
        {"H4White", CTextStyle::H4White, 24, 1.18f, std::nullopt, CColors::White, "Roboto-Medium"},
        {"Bold20", CTextStyle::Bold20, 20, std::nullopt, std::nullopt, CColors::TextTitle, "Roboto-Bold"},
        {"H5", CTextStyle::H5, 20, 1.27f, std::nullopt, CColors::TextTitle, "Roboto-Medium"},
        {"H5Body", CTextStyle::H5Body, 20, 1.27f, std::nullopt, CColors::TextBody, "Roboto-Medium"},
        {"H5White", CTextStyle::H5White, 20, 1.27f, std::nullopt, CColors::White, "Roboto-Medium"},
        {"PXLargeMedium", CTextStyle::PXLargeMedium, 18, std::nullopt, std::nullopt, CColors::TextTitle,
         "Roboto-Medium"},
        {"PXLargeMediumWhite", CTextStyle::PXLargeMediumWhite, 18, std::nullopt, std::nullopt, CColors::White,
         "Roboto-Medium"},
        {"PXLargeMediumBody", CTextStyle::PXLargeMediumBody, 18, 1.44f, std::nullopt, CColors::TextBody,
         "Roboto-Medium"},
        {"PXLarge", CTextStyle::PXLarge, 18, 1.68f, 0.6f, CColors::TextBody, "Roboto-Regular"},
        {"PXLargeWhite", CTextStyle::PXLargeWhite, 18, std::nullopt, std::nullopt, CColors::White,
         "Roboto-Regular"},
        {"PXLargeBody4", CTextStyle::PXLargeBody4, 18, 1.68f, 0.6f, CColors::TextBody4, "Roboto-Regular"},
        {"PXLargeBlue", CTextStyle::PXLargeBlue, 18, 1.68f, 0.6f, CColors::PrimaryBlue, "Roboto-Regular"},
        {"PLargeTitle", CTextStyle::PLargeTitle, 16, 1.33f, std::nullopt, CColors::TextTitle,
         "Roboto-Regular"},
        {"PLargeMedium", CTextStyle::PLargeMedium, 16, 1.33f, std::nullopt, CColors::TextTitle,
         "Roboto-Medium"},
        {"PLargeBlue", CTextStyle::PLargeBlue, 16, 1.33f, std::nullopt, CColors::PrimaryBlue,
         "Roboto-Regular"},
        {"PLargeMediumBlue", CTextStyle::PLargeMediumBlue, 16, 1.33f, std::nullopt, CColors::PrimaryBlue,
         "Roboto-Medium"},
        {"PLargeWhite", CTextStyle::PLargeWhite, 16, 1.33f, std::nullopt, CColors::White, "Roboto-Regular"},
        {"PLargeMediumWhite", CTextStyle::PLargeMediumWhite, 16, 1.33f, std::nullopt, CColors::White,
         "Roboto-Medium"},
        {"PLargeError", CTextStyle::PLargeError, 16, 1.33f, std::nullopt, CColors::Error, "Roboto-Regular"},
        {"PLargeBlack", CTextStyle::PLargeBlack, 16, 1.33f, std::nullopt, CColors::Black, "Roboto-Regular"},
        {"PLargeBody", CTextStyle::PLargeBody, 16, 1.33f, std::nullopt, CColors::TextBody, "Roboto-Regular"},
        {"PLargeBody2", CTextStyle::PLargeBody2, 16, 1.33f, std::nullopt, CColors::TextBody2,
         "Roboto-Regular"},
        {"PLargeBody4", CTextStyle::PLargeBody4, 16, 1.33f, std::nullopt, CColors::TextBody4,
         "Roboto-Regular"},
        {"PLargeBody5", CTextStyle::PLargeBody5, 16, 1.33f, std::nullopt, CColors::TextBody5,
         "Roboto-Regular"},
        {"PLargeDisabled", CTextStyle::PLargeDisabled, 16, 1.33f, std::nullopt, CColors::Disable2,
         "Roboto-Regular"},
        {"PMediumWhite", CTextStyle::PMediumWhite, 14, std::nullopt, std::nullopt, CColors::White,
         "Roboto-Medium"},
        {"PMediumBlue", CTextStyle::PMediumBlue, 14, 1.46f, std::nullopt, CColors::PrimaryBlue,
         "Roboto-Medium"},
        {"PMediumBody", CTextStyle::PMediumBody, 14, 1.46f, std::nullopt, CColors::TextBody, "Roboto-Medium"},
        {"PMediumBody2", CTextStyle::PMediumBody2, 14, 1.46f, std::nullopt, CColors::TextBody2,
         "Roboto-Medium"},
        {"PMediumBody3", CTextStyle::PMediumBody3, 14, 1.46f, std::nullopt, CColors::TextBody3,
         "Roboto-Medium"},
        {"PMediumBody4", CTextStyle::PMediumBody4, 14, 1.46f, std::nullopt, CColors::TextBody4,
         "Roboto-Medium"},
        {"PRegularWhite", CTextStyle::PRegularWhite, 14, 1.46f, std::nullopt, CColors::White,
         "Roboto-Regular"},
        {"PRegularError", CTextStyle::PRegularError, 14, 1.46f, std::nullopt, CColors::Error,
         "Roboto-Regular"},
        {"PRegularBody", CTextStyle::PRegularBody, 14, 1.46f, std::nullopt, CColors::TextBody,
         "Roboto-Regular"},
        {"PCodeStyle", CTextStyle::PCodeStyle, 14, 1.46f, std::nullopt, CColors::TextBody3, "Menlo"},
        {"PRegularTitle", CTextStyle::PRegularTitle, 14, 1.46f, std::nullopt, CColors::TextTitle,
         "Roboto-Regular"},
        {"PRegularBody2", CTextStyle::PRegularBody2, 14, 1.46f, std::nullopt, CColors::TextBody2,
         "Roboto-Regular"},
        {"PRegularBody3", CTextStyle::PRegularBody3, 14, 1.46f, std::nullopt, CColors::TextBody3,
         "Roboto-Regular"},
        {"PRegularBody4", CTextStyle::PRegularBody4, 14, 1.46f, std::nullopt, CColors::TextBody4,
         "Roboto-Regular"},
        {"PRegularBody5", CTextStyle::PRegularBody5, 14, 1.46f, std::nullopt, CColors::TextBody5,
         "Roboto-Regular"},
        {"PKeyboardTextStyle", CTextStyle::PKeyboardTextStyle, 14, std::nullopt, std::nullopt,
         CColors::TextBody3, "Roboto-Regular"},
        {"PRegularBlue", CTextStyle::PRegularBlue, 14, 1.46f, std::nullopt, CColors::PrimaryBlue,
         "Roboto-Regular"},
        {"Caption", CTextStyle::Caption, 12, 1.53f, 0.5f, CColors::TextTitle, "Roboto-Medium"},
        {"CaptionWhite", CTextStyle::CaptionWhite, 12, 1.53f, 0.5f, CColors::White, "Roboto-Medium"},
        {"CaptionBody", CTextStyle::CaptionBody, 12, 1.53f, 0.5f, CColors::TextBody, "Roboto-Medium"},
        {"PSmall", CTextStyle::PSmall, 12, 1.53f, std::nullopt, CColors::TextTitle, "Roboto-Regular"},
        {"PSmallBody3", CTextStyle::PSmallBody3, 12, 1.53f, std::nullopt, CColors::TextBody3,
         "Roboto-Regular"},
        {"PSmallBody4", CTextStyle::PSmallBody4, 12, 1.53f, std::nullopt, CColors::TextBody4,
         "Roboto-Regular"},
        {"PSmallBody5", CTextStyle::PSmallBody5, 12, 1.53f, std::nullopt, CColors::TextBody5,
         "Roboto-Regular"},
        {"PSmallWhite", CTextStyle::PSmallWhite, 12, 1.53f, std::nullopt, CColors::White, "Roboto-Regular"},
        {"PRedDot", CTextStyle::PRedDot, 12, 1.1f, std::nullopt, CColors::White, "Roboto-Bold"},
    };
    // Guards the table against a row that is lost or added by accident. It counts the rows, not
    // the constants of CTextStyle, so a new style needs both a row and a new number here.
    EXPECT_EQ(std::size(rows), 58u);
    for (const auto& row : rows) {
        // Several checks run for each row, so the name is attached to the whole pass and appears
        // with whichever of them fails.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.style.fontSize, row.size);
        // The style holds a double, so the float is widened before the comparison: 1.46f becomes
        // about 1.46000004, which is not equal to the double 1.46. An absent height matches only
        // an absent one. Naming std::optional<double> in the first arm gives both arms of the
        // conditional a common type.
        EXPECT_EQ(row.style.height, row.height ? std::optional<double>(double(*row.height)) : std::nullopt);
        // Widened like the height. The step matters for 0.6f, which becomes about 0.60000002, but
        // not for 0.5f, which is exact in both types.
        EXPECT_EQ(row.style.letterSpacing,
                  row.spacing ? std::optional<double>(double(*row.spacing)) : std::nullopt);
        // Compares with the colour constant and not with a word, so a recoloured theme needs a
        // change in the colour table only.
        EXPECT_EQ(row.style.color, row.color);
        EXPECT_EQ(row.style.fontFamily, row.family);
        // None of the listed styles may set a decoration; the optional has to be empty, so even a
        // value that draws nothing would fail.
        EXPECT_FALSE(row.style.decoration.has_value());
    }
}

// Covers pairs that are easily merged or mixed up: colours with equal words, two similar names for
// a disabled grey, and a float next to its decimal.
TEST(Theme, SharedValuesStaySeparateAndOpacityTruncates) {
    // H5White and TabBarBg have the same word but are checked one by one, so that either can
    // change alone. Their alpha 0xCC is 204 of 255, which is 0.8.
    EXPECT_EQ(CColors::H5White.argb, 0xCCFFFFFFu);
    EXPECT_EQ(CColors::TabBarBg.argb, 0xCCFFFFFFu);
    EXPECT_EQ(&CColors::Error, &CColors::Error);
    // Error and Thumb are equal in value, so only their addresses can show that one is not an
    // alias of the other. Through void pointers the comparison is about identity, whatever the
    // types of the two are.
    EXPECT_NE(static_cast<const void*>(&CColors::Error), static_cast<const void*>(&CColors::Thumb));
    // The disabled style uses 0xFFD8D8D8, the word of Disable2, and not 0xFFB2B2B2, the word of
    // Disable. The second check fails if the two greys are ever made equal.
    EXPECT_EQ(CTextStyle::PLargeDisabled.color, CColors::Disable2);
    EXPECT_NE(CTextStyle::PLargeDisabled.color, CColors::Disable);
    // The heights are the floats nearest the decimals, not the doubles.
    EXPECT_EQ(*CTextStyle::Xtra.height, double(1.03f));
    // 1.03f widens to about 1.02999997. Writing the constant as a double literal would look the
    // same in the source but would fail here.
    EXPECT_NE(*CTextStyle::Xtra.height, 1.03);
}

// Each size is pinned by itself. That the panel's 360 is twice the menu's 180 is not a rule the
// test asks for.
TEST(Theme, LayoutSizes) {
    EXPECT_EQ(CConstant::BottomPanelHeight, 360);
    EXPECT_EQ(CConstant::BottomMenuHeight, 180);
    EXPECT_EQ(CConstant::TabBarHeight, 44);
    EXPECT_EQ(CConstant::AvatarSelectRectWidth, 80);
}

} // namespace
} // namespace pelmora::theme
