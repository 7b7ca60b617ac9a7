// The app's named text styles. Each inherits what it leaves unset from the text around it, takes
// its colour from the palette and sets no weight: a "Roboto-Medium" style is only as heavy as that
// family's font file. A widget that needs a variant copies one and changes the copy.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/text_style.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::theme {

namespace detail {
// Builds the named text styles of the app from a size, an optional line height, an optional letter
// spacing, a palette colour and a font family. A height or spacing passed as nullopt stays unset
// in the result, which is different from passing 0: the text then takes it from its surroundings.
// Each style below is one constant object shared by the whole program and made once at start-up
// through this function. Changing a style therefore changes every widget that names it, as well as
// text measured with it.
inline ui::TextStyle style(double size, std::optional<float> height, std::optional<float> spacing,
                           ui::Color color, const char* family) {
    // The fields not named here, the weight among them, keep their unset defaults. The family name
    // is copied into a string that the style owns.
    ui::TextStyle s{.color = color, .fontSize = size, .fontFamily = std::string(family)};
    // Heights and spacings are single-precision values of the decimals written below.
    if (height)
        s.height = double(*height);
    // Widening to double keeps the rounding of the float: 0.6f becomes about 0.60000002, so a
    // comparison with the double 0.6 fails.
    if (spacing)
        s.letterSpacing = double(*spacing);
    return s;
}
} // namespace detail

// The start of a name mostly fixes the size (PXLarge 18, PLarge 16, PMedium and PRegular 14,
// PSmall and Caption 12) and the ending the colour. Styles with the same start do not always share
// line height and spacing, so check both before swapping one for another in a layout of fixed
// height.
struct CTextStyle {
    // The line height is a multiple of the font size: 48 times 1.03 gives lines of 49.44. The
    // multiple grows as the text gets smaller, up to 1.53 at size 12.
    static inline const ui::TextStyle Xtra =
        detail::style(48, 1.03f, std::nullopt, CColors::TextTitle, "Roboto-Bold");
    static inline const ui::TextStyle H1 =
        detail::style(40, 1.06f, std::nullopt, CColors::TextTitle, "Roboto-Bold");
    static inline const ui::TextStyle H2 =
        detail::style(32, 1.11f, std::nullopt, CColors::TextTitle, "Roboto-Bold");
    static inline const ui::TextStyle H2White =
        detail::style(32, 1.11f, std::nullopt, CColors::White, "Roboto-Bold");
    static inline const ui::TextStyle H2Body4 =
        detail::style(32, 1.11f, std::nullopt, CColors::TextBody4, "Roboto-Bold");
    static inline const ui::TextStyle H3 =
        detail::style(28, 1.16f, std::nullopt, CColors::TextTitle, "Roboto-Bold");
    // The numbered headings change from the Bold to the Medium family here. As no weight is set,
    // the family name alone makes that difference.
    static inline const ui::TextStyle H4 =
        detail::style(24, 1.18f, std::nullopt, CColors::TextTitle, "Roboto-Medium");
    static inline const ui::TextStyle H4White =
        detail::style(24, 1.18f, std::nullopt, CColors::White, "Roboto-Medium");
    // Has the size of H5 but no line height of its own, where H5 always gives lines of 20 times
    // 1.27, or 25.4.
    static inline const ui::TextStyle Bold20 =
        detail::style(20, std::nullopt, std::nullopt, CColors::TextTitle, "Roboto-Bold");
    static inline const ui::TextStyle H5 =
        detail::style(20, 1.27f, std::nullopt, CColors::TextTitle, "Roboto-Medium");
    static inline const ui::TextStyle H5Body =
        detail::style(20, 1.27f, std::nullopt, CColors::TextBody, "Roboto-Medium");
    static inline const ui::TextStyle H5White =
        detail::style(20, 1.27f, std::nullopt, CColors::White, "Roboto-Medium");
    // This style and its white twin leave the line height unset, while PXLargeMediumBody fixes it
    // at 18 times 1.44, or 25.92. Going from one to the other can move the text around it.
    static inline const ui::TextStyle PXLargeMedium =
        detail::style(18, std::nullopt, std::nullopt, CColors::TextTitle, "Roboto-Medium");
    static inline const ui::TextStyle PXLargeMediumWhite =
        detail::style(18, std::nullopt, std::nullopt, CColors::White, "Roboto-Medium");
    static inline const ui::TextStyle PXLargeMediumBody =
        detail::style(18, 1.44f, std::nullopt, CColors::TextBody, "Roboto-Medium");
    // The loosest style here: lines of 18 times 1.68, or 30.24, and 0.6 of extra space per letter,
    // which makes a text of ten letters about 6 wider.
    static inline const ui::TextStyle PXLarge =
        detail::style(18, 1.68f, 0.6f, CColors::TextBody, "Roboto-Regular");
    // Unlike the other PXLarge colours in the Regular family, this one sets neither line height
    // nor spacing, so the same text can take a different width and height in white.
    static inline const ui::TextStyle PXLargeWhite =
        detail::style(18, std::nullopt, std::nullopt, CColors::White, "Roboto-Regular");
    static inline const ui::TextStyle PXLargeBody4 =
        detail::style(18, 1.68f, 0.6f, CColors::TextBody4, "Roboto-Regular");
    static inline const ui::TextStyle PXLargeBlue =
        detail::style(18, 1.68f, 0.6f, CColors::PrimaryBlue, "Roboto-Regular");
    // All PLarge styles from here to PLargeDisabled have lines of 16 times 1.33, or 21.28.
    // Changing only the colour keeps the layout; changing between Regular and Medium can change
    // the width.
    static inline const ui::TextStyle PLargeTitle =
        detail::style(16, 1.33f, std::nullopt, CColors::TextTitle, "Roboto-Regular");
    static inline const ui::TextStyle PLargeMedium =
        detail::style(16, 1.33f, std::nullopt, CColors::TextTitle, "Roboto-Medium");
    static inline const ui::TextStyle PLargeBlue =
        detail::style(16, 1.33f, std::nullopt, CColors::PrimaryBlue, "Roboto-Regular");
    static inline const ui::TextStyle PLargeMediumBlue =
        detail::style(16, 1.33f, std::nullopt, CColors::PrimaryBlue, "Roboto-Medium");
    static inline const ui::TextStyle PLargeWhite =
        detail::style(16, 1.33f, std::nullopt, CColors::White, "Roboto-Regular");
    static inline const ui::TextStyle PLargeMediumWhite =
        detail::style(16, 1.33f, std::nullopt, CColors::White, "Roboto-Medium");
    static inline const ui::TextStyle PLargeError =
        detail::style(16, 1.33f, std::nullopt, CColors::Error, "Roboto-Regular");
    // Looks the same as PLargeTitle, since Black and TextTitle are both opaque black, but follows
    // a different palette entry if one of them changes.
    static inline const ui::TextStyle PLargeBlack =
        detail::style(16, 1.33f, std::nullopt, CColors::Black, "Roboto-Regular");
    static inline const ui::TextStyle PLargeBody =
        detail::style(16, 1.33f, std::nullopt, CColors::TextBody, "Roboto-Regular");
    static inline const ui::TextStyle PLargeBody2 =
        detail::style(16, 1.33f, std::nullopt, CColors::TextBody2, "Roboto-Regular");
    static inline const ui::TextStyle PLargeBody4 =
        detail::style(16, 1.33f, std::nullopt, CColors::TextBody4, "Roboto-Regular");
    static inline const ui::TextStyle PLargeBody5 =
        detail::style(16, 1.33f, std::nullopt, CColors::TextBody5, "Roboto-Regular");
    // Takes Disable2 (0xD8), which is lighter than Disable (0xB2).
    static inline const ui::TextStyle PLargeDisabled =
        detail::style(16, 1.33f, std::nullopt, CColors::Disable2, "Roboto-Regular");
    // The one PMedium style without a line height; the others give lines of 14 times 1.46, or
    // 20.44.
    static inline const ui::TextStyle PMediumWhite =
        detail::style(14, std::nullopt, std::nullopt, CColors::White, "Roboto-Medium");
    static inline const ui::TextStyle PMediumBlue =
        detail::style(14, 1.46f, std::nullopt, CColors::PrimaryBlue, "Roboto-Medium");
    static inline const ui::TextStyle PMediumBody =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody, "Roboto-Medium");
    static inline const ui::TextStyle PMediumBody2 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody2, "Roboto-Medium");
    static inline const ui::TextStyle PMediumBody3 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody3, "Roboto-Medium");
    static inline const ui::TextStyle PMediumBody4 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody4, "Roboto-Medium");
    static inline const ui::TextStyle PRegularWhite =
        detail::style(14, 1.46f, std::nullopt, CColors::White, "Roboto-Regular");
    static inline const ui::TextStyle PRegularError =
        detail::style(14, 1.46f, std::nullopt, CColors::Error, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBody =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody, "Roboto-Regular");
    // Menlo is a fixed-width font, so characters line up in columns. Size and line height match
    // the PRegular styles, which lets code stand between lines of body text.
    static inline const ui::TextStyle PCodeStyle =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody3, "Menlo");
    static inline const ui::TextStyle PRegularTitle =
        detail::style(14, 1.46f, std::nullopt, CColors::TextTitle, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBody2 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody2, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBody3 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody3, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBody4 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody4, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBody5 =
        detail::style(14, 1.46f, std::nullopt, CColors::TextBody5, "Roboto-Regular");
    // PRegularBody3 without the fixed line height.
    static inline const ui::TextStyle PKeyboardTextStyle =
        detail::style(14, std::nullopt, std::nullopt, CColors::TextBody3, "Roboto-Regular");
    static inline const ui::TextStyle PRegularBlue =
        detail::style(14, 1.46f, std::nullopt, CColors::PrimaryBlue, "Roboto-Regular");
    // The three Caption styles add 0.5 between letters, so a text of twenty letters grows by about
    // 10. Their lines are 12 times 1.53, or 18.36.
    static inline const ui::TextStyle Caption =
        detail::style(12, 1.53f, 0.5f, CColors::TextTitle, "Roboto-Medium");
    static inline const ui::TextStyle CaptionWhite =
        detail::style(12, 1.53f, 0.5f, CColors::White, "Roboto-Medium");
    static inline const ui::TextStyle CaptionBody =
        detail::style(12, 1.53f, 0.5f, CColors::TextBody, "Roboto-Medium");
    // Lines are as high as those of Caption, but without the spacing and in the Regular family, so
    // a width measured in one does not hold for the other.
    static inline const ui::TextStyle PSmall =
        detail::style(12, 1.53f, std::nullopt, CColors::TextTitle, "Roboto-Regular");
    static inline const ui::TextStyle PSmallBody3 =
        detail::style(12, 1.53f, std::nullopt, CColors::TextBody3, "Roboto-Regular");
    static inline const ui::TextStyle PSmallBody4 =
        detail::style(12, 1.53f, std::nullopt, CColors::TextBody4, "Roboto-Regular");
    static inline const ui::TextStyle PSmallBody5 =
        detail::style(12, 1.53f, std::nullopt, CColors::TextBody5, "Roboto-Regular");
    static inline const ui::TextStyle PSmallWhite =
        detail::style(12, 1.53f, std::nullopt, CColors::White, "Roboto-Regular");
    // Lines of 12 times 1.1, or 13.2, are much tighter than the 18.36 of the other styles of this
    // size, which keeps the text box low.
    static inline const ui::TextStyle PRedDot =
        detail::style(12, 1.1f, std::nullopt, CColors::White, "Roboto-Bold");
};

} // namespace pelmora::theme
