// Reading drawings back off the screen in tests: lit pixels, bounds, ASCII pictures,
// flood fills and an independent step-by-step line for comparison.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/screen.h"

namespace trevlo::probe {

struct Spot {
    int x, y;
    auto operator<=>(const Spot&) const = default;
};

// Every pixel not of colour 0, row by row from the top left.
std::vector<Spot> lit_pixels(const ScreenBuffer& s = screen());

// How many pixels hold this colour.
int count_colour(int colour, const ScreenBuffer& s = screen());

// The smallest rectangle holding every lit pixel; empty when nothing is lit.
struct Bounds {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Bounds lit_bounds(const ScreenBuffer& s = screen());

// The region as text, one line per row: '.' for colour 0, '#' for any other colour.
std::string picture(int left, int top, int right, int bottom, const ScreenBuffer& s = screen());

// Flood colour-0 pixels 4-connected from (x, y); true if the flood reaches a pixel
// outside the rectangle (or the screen edge), that is the outline around it is open.
bool flood_escapes(int x, int y, Bounds within, const ScreenBuffer& s = screen());

// True if the spots form one 8-connected piece.
bool connected(const std::vector<Spot>& spots);

// The on-screen pixels of the line from (x0, y0) to (x1, y1) by the textbook
// Bresenham walk over every pixel, from the end with the smaller major coordinate.
std::vector<Spot> reference_line(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                 std::int64_t y1);

// Colour every pixel of the screen.
void fill_screen(int colour);

// How many pixels differ between two pictures.
int differing_pixels(const ScreenBuffer& a, const ScreenBuffer& b);

// Lit pixels of `shown` that `fresh` does not have: what an erase left behind.
int leftover_pixels(const ScreenBuffer& shown, const ScreenBuffer& fresh);

// What the frame driver does before the stages: the camera and shake now on the
// screen become the previous frame's, and take these new values.
void hand_over_camera(std::int16_t across, std::int16_t shake_x = 0, std::int16_t shake_y = 0);

} // namespace trevlo::probe
