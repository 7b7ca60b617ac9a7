// What a box is painted with: a colour or gradient, a picture, a border, round corners and shadows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/picture.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct BorderSide {
    Color color = 0xFF000000;
    double width = 1;
    bool operator==(const BorderSide&) const = default;
};

struct Border {
    std::optional<BorderSide> top, right, bottom, left;
    static Border all(BorderSide side) { return {side, side, side, side}; }
    bool operator==(const Border&) const = default;
};

struct BoxShadow {
    Color color = 0x33000000;
    Offset offset;
    double blurRadius = 0;
    double spreadRadius = 0;
    bool operator==(const BoxShadow&) const = default;
};

enum class BoxFit { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };
enum class BoxShape { Rectangle, Circle };

struct DecorationImage {
    std::string asset; // a resource name or path
    Picture picture;   // or a picture at hand
    BoxFit fit = BoxFit::Cover;
    Alignment alignment = Alignment::center();
    bool operator==(const DecorationImage&) const = default;
};

struct BoxDecoration {
    std::optional<Color> color;
    std::optional<DecorationImage> image;
    std::optional<Border> border;
    BorderRadius borderRadius;
    std::vector<BoxShadow> boxShadow;
    std::optional<Gradient> gradient;
    BoxShape shape = BoxShape::Rectangle;
    bool operator==(const BoxDecoration&) const = default;

    // How far the shadows reach beyond the box.
    double overflow() const;
    void paint(Canvas& canvas, const Rect& rect) const;
};

// The rectangle that a picture of `source` size takes in `box` under `fit`.
Rect fitPicture(BoxFit fit, Size source, const Rect& box, Alignment alignment);

enum class DecorationPosition { Background, Foreground };

struct DecoratedBox {
    BoxDecoration decoration;
    DecorationPosition position = DecorationPosition::Background;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct ColoredBox {
    Color color;
    Widget child;
    Key key;
    Widget build(BuildContext&) const { return DecoratedBox{.decoration = {.color = color}, .child = child}; }
};

// The usual box: margin outside, then decoration, then padding, then the child at `alignment`.
struct Container {
    std::optional<Alignment> alignment;
    EdgeInsets padding;
    std::optional<Color> color;
    std::optional<BoxDecoration> decoration;
    std::optional<BoxDecoration> foregroundDecoration;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<BoxConstraints> constraints;
    EdgeInsets margin;
    std::optional<Matrix> transform;
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

} // namespace pelmora::ui
