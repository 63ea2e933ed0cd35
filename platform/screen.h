// The 640x480 screen of 16 colours: the buffer of colour indices, the palette and
// our own rasteriser for pixels, lines, boxes, circles, ellipses and arcs.
#pragma once

#include <array>
#include <cstdint>

namespace trevlo {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

struct Rgb {
    std::uint8_t r, g, b;
};

// The 16 colours of the VGA text modes; they never change.
extern const std::array<Rgb, 16> PALETTE;

// One colour index 0..15 per pixel, row by row from the top left.
struct ScreenBuffer {
    std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
    std::uint8_t at(int x, int y) const { return pixels[y * SCREEN_WIDTH + x]; }
};

// The one screen everything draws on.
ScreenBuffer& screen();

// A point as the drawing operations take it. Coordinates may be fractional; they
// are rounded to the nearest whole pixel, halves to even. A relative first point
// is an offset from the graphics cursor, a relative second point an offset from
// the first point.
struct Point {
    float x = 0, y = 0;
    bool relative = false;
};
inline Point at(float x, float y) { return {x, y, false}; }
inline Point step(float dx, float dy) { return {dx, dy, true}; }

// Every pixel to colour 0; the text cursor goes home (row 1, column 1).
void clear_screen();

// Open the screen: cleared, text colour 15, graphics cursor at the centre.
void open_screen();

void draw_pixel(Point p, int colour);

// A solid line, both end points drawn.
void draw_line(Point from, Point to, int colour);

// The outline of the rectangle with these opposite corners, in either order.
void draw_box(Point corner1, Point corner2, int colour);

// Circle outline around centre.
void draw_circle(Point centre, float radius, int colour);

// Ellipse outline. Aspect is y-radius over x-radius: below 1 the radius is the
// x-radius, above 1 it is the y-radius.
void draw_ellipse(Point centre, float radius, int colour, float aspect);

// Arc of the ellipse running counterclockwise on the screen from start to stop;
// angles in radians from 3 o'clock, 1.570795 being 12 o'clock.
void draw_arc(Point centre, float radius, int colour, float start, float stop,
              float aspect = 1.0f);

// The graphics cursor: the last point a drawing operation used.
struct Cursor {
    std::int32_t x, y;
};
Cursor graphics_cursor();

} // namespace trevlo
