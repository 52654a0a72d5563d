// A 16-colour drawing surface for the game's pictures: every pixel is a palette index, so a
// picture is drawn exactly in the colours it will be shown with. Shapes are filled by testing each
// pixel centre, gradients are ordered-dithered between two indices, and labels use the font ROM.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture_file.h"

namespace art {

struct Point {
    double x = 0;
    double y = 0;
};

class Canvas {
public:
    Canvas(int width, int height, const picture::Palette& palette, int background = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    const picture::Palette& palette() const { return palette_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Pixels outside the canvas are ignored on writes and read as -1.
    void set(int x, int y, int colour);
    int get(int x, int y) const;

    // Inclusive rectangles.
    void fill_rect(int x0, int y0, int x1, int y1, int colour);
    void frame_rect(int x0, int y0, int x1, int y1, int colour, int thickness = 1);
    void round_rect(int x0, int y0, int x1, int y1, double radius, int colour);

    // Calls `paint` for every pixel of the inclusive box; a result below 0 leaves the pixel alone.
    void shade(int x0, int y0, int x1, int y1, const std::function<int(int x, int y)>& paint);

    void ellipse(double cx, double cy, double rx, double ry, int colour);
    void ring(double cx, double cy, double r_inner, double r_outer, int colour);
    void polygon(const std::vector<Point>& points, int colour);
    void line(double x0, double y0, double x1, double y1, int colour, double thickness = 1.0);
    // A filled quadratic-ish stroke: a polyline of thick segments through the points.
    void stroke(const std::vector<Point>& points, int colour, double thickness);

    // Draws `outline_colour` on every pixel not of colour `exclude` that touches one of that
    // colour or the canvas edge: an outline along the inside of every region's border.
    void outline_against(int exclude, int outline_colour);
    // Copies every pixel of `figure` but colour 0 here, with its top-left corner at ox, oy.
    void overlay(const Canvas& figure, int ox, int oy);

    // Text from UTF-8 through the font ROM: 8x16 single-byte and 16x16 two-byte characters, each
    // pixel drawn as a scale x scale block. Returns the width drawn.
    int text(int x, int y, std::string_view utf8, int colour, int scale = 1);
    // The text with a one-pixel border of `border` around every glyph pixel.
    int text_bordered(int x, int y, std::string_view utf8, int colour, int border, int scale = 1);
    static int text_width(std::string_view utf8, int scale = 1);

private:
    int width_;
    int height_;
    picture::Palette palette_;
    std::vector<std::uint8_t> pixels_;
};

// 4x4 Bayer threshold in 0..1 for ordered dithering: blend(t) picks `b` with probability t.
double bayer(int x, int y);
inline int blend(int x, int y, double t, int a, int b) { return t > bayer(x, y) ? b : a; }

// Three-colour ramp: t in 0..1 over a -> b -> c with dithered steps between.
int ramp(int x, int y, double t, const std::vector<int>& colours);

// 12-bit palettes used by several pictures.
picture::Palette standard(int choice);

}  // namespace art
