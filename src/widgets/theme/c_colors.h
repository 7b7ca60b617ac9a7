// The app's fixed palette: named ARGB colours that every widget and page takes by name. Several
// names share a value and stay separate members.
#pragma once

#include "platform/ui/geometry.h"

namespace pelmora::theme {

// Holds every colour as a compile-time constant, so the text styles, which are built at program
// start, can read them in any order. A literal reads 0xAARRGGBB: the first byte is the opacity,
// from 00 (invisible) to FF (covers what is below). There is no state and nothing to set up.
struct CColors {
    // Opacity 0x20 is 32 of 255, about 13 percent, so this only lightens what lies below it.
    static constexpr ui::Color TabActiveColor{0x20FFFFFF};
    static constexpr ui::Color TabInActiveColor{0x00000000};
    // Opacity 0x99 is 153 of 255, exactly 60 percent; the picture below stays visible through the
    // red.
    static constexpr ui::Color AvatarActiveColor{0x99FF0000};
    static constexpr ui::Color AvatarInActiveColor{0x00000000};
    static constexpr ui::Color AvatarCanNotUse{0x99FAFAFA};
    static constexpr ui::Color BgBlackColor{0xFF000000};
    // Opacity 0xAA is 170 of 255, two thirds, so the content under the mask is dimmed and not
    // hidden.
    static constexpr ui::Color BgBlackMaskColor{0xAA000000};
    static constexpr ui::Color BgRed{0xAAFF0000};
    static constexpr ui::Color BtnLoginBgColor{0xFF0076FF};
    static constexpr ui::Color InputBorderColor{0xFFD1D1D6};
    static constexpr ui::Color BtnShareBgColor{0xAA7ADE81};
    static constexpr ui::Color PrimaryBlue{0xFF2196F3};
    static constexpr ui::Color SecondaryPink{0xFFF32194};
    static constexpr ui::Color Error{0xFFF44336};
    static constexpr ui::Color Thumb{0xFFF44336};
    static constexpr ui::Color Cancel{0xFF797979};
    // From here to TextBody5 the greys get lighter with each step: 0x00, 0x21, 0x42, 0x61, 0x79,
    // 0x95. A changed value should keep its place in that order.
    static constexpr ui::Color TextTitle{0xFF000000};
    static constexpr ui::Color TextBody{0xFF212121};
    static constexpr ui::Color TextBody2{0xFF424242};
    static constexpr ui::Color TextBody3{0xFF616161};
    static constexpr ui::Color TextBody4{0xFF797979};
    static constexpr ui::Color TextBody5{0xFF959595};
    static constexpr ui::Color Separator{0xFFE6E6E6};
    static constexpr ui::Color Separator2{0xFFEEEEEE};
    static constexpr ui::Color BgGrey{0xFFFAFAFA};
    static constexpr ui::Color BrownGrey{0xFFB5B5B5};
    static constexpr ui::Color Disable{0xFFB2B2B2};
    static constexpr ui::Color Disable2{0xFFD8D8D8};
    static constexpr ui::Color WeChatGreen{0xFF48B34F};
    static constexpr ui::Color ButtonActive{0xFF227ABF};
    static constexpr ui::Color LoadingGrey{0xFFD8D8D8};
    static constexpr ui::Color LightBlueGrey{0xFFC7CBCF};
    static constexpr ui::Color ShadyLady{0xFF9D9D9D};
    static constexpr ui::Color BlackHaze{0xFFF5F7F8};
    static constexpr ui::Color Grey80{0xFFCCCCCC};
    // The opacity is given as a fraction here: 0.8 of 255 is 204, or 0xCC, so this is white that
    // lets a fifth of the background through.
    static constexpr ui::Color H5White = ui::Color::fromRGBO(255, 255, 255, 0.8);
    static constexpr ui::Color TabBarBg = ui::Color::fromRGBO(255, 255, 255, 0.8);
    static constexpr ui::Color Transparent{0x00000000};
    static constexpr ui::Color White{0xFFFFFFFF};
    static constexpr ui::Color Black{0xFF000000};
    static constexpr ui::Color Red{0xFFFF0000};
    static constexpr ui::Color Green{0xFF00FF00};
    static constexpr ui::Color Blue{0xFF0000FF};
    static constexpr ui::Color Grey{0xFF9E9E9E};
    // This is white at opacity 0x88 (136 of 255), so the grey depends on what lies below: over
    // black it comes out as 0x888888, over white it cannot be seen.
    static constexpr ui::Color DarkGray{0x88FFFFFF};
    static constexpr ui::Color Background{0xFFFAFAFA};
    static constexpr ui::Color Icon{0xFF979A9E};
    static constexpr ui::Color EmojiBottomBar{0xFFF4F4F4};
    static constexpr ui::Color Coral{0xFFFF8686};
    static constexpr ui::Color Orange{0xFFFFAB6D};
    static constexpr ui::Color Mustard{0xFFFFDB55};
    static constexpr ui::Color Feijoa{0xFFADE376};
    static constexpr ui::Color Riptide{0xFF80E5D7};
    static constexpr ui::Color SkyBlue{0xFF86D9ED};
    static constexpr ui::Color JordyBlue{0xFF8DA8F2};
    static constexpr ui::Color Violet{0xFF9E91F8};
    static constexpr ui::Color Purple{0xFFC586F3};
    static constexpr ui::Color Comet{0xFF636672};
    // The ten Dark colours from here to DarkComet follow the order of Coral to Comet above, one
    // for each. They are tuned one by one and not by a fixed factor: DarkComet is lighter than
    // Comet.
    static constexpr ui::Color DarkCoral{0xFFF29393};
    static constexpr ui::Color DarkOrange{0xFFE5A06D};
    static constexpr ui::Color DarkMustard{0xFFEFD264};
    static constexpr ui::Color DarkFeijoa{0xFFADDE7A};
    static constexpr ui::Color DarkRiptide{0xFF73D7C9};
    static constexpr ui::Color DarkSkyBlue{0xFF80C3D4};
    static constexpr ui::Color DarkJordyBlue{0xFF96ACE7};
    static constexpr ui::Color DarkViolet{0xFF968BE5};
    static constexpr ui::Color DarkPurple{0xFFC095DF};
    static constexpr ui::Color DarkComet{0xFF8F92A0};
    static constexpr ui::Color AquaMarine{0xFF1DE9B6};
    static constexpr ui::Color MuteIcon{0xFFC7CBCF};
    static constexpr ui::Color GreyMessage{0xFFF0F0F0};
    static constexpr ui::Color BlueMessage{0xFFC5E8FF};
    static constexpr ui::Color MessageReaction{0xFFF8F8F8};
    static constexpr ui::Color MessageReactionCount{0xFF0069C0};
};

} // namespace pelmora::theme
