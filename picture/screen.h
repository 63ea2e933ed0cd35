// The 640x480 screen of 16 colours: the buffer of colour indices, the palette and
// our own rasteriser for pixels, lines, boxes, circles, ellipses and arcs.
#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "numeric/numeric.h"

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

// A set of the screen's rows, a bit for each: the rows drawing touched, which are all
// presenting needs to look at (a frame of the game draws into a part of them; the
// menu's rain, behind text that stands still, into scattered rows).
struct RowSet {
    static constexpr int WORDS = (SCREEN_HEIGHT + 63) / 64;
    std::array<std::uint64_t, WORDS> words{};

    static RowSet every_row();
    bool has(int y) const {
        return ((words[static_cast<std::size_t>(y >> 6)] >> (y & 63)) & 1u) != 0;
    }
    bool empty() const;
    bool operator==(const RowSet&) const = default;
};

// What drawing touched, finer than rows: the screen's columns fall in bands of
// DRAWN_BAND_WIDTH pixels, and each row holds a bit for each band (bit b: pixels
// b * DRAWN_BAND_WIDTH on). A drop of rain touches one band of the rows it crosses, so
// presenting compares a fifth of those rows, not all of them.
constexpr int DRAWN_BAND_WIDTH = 128;
constexpr int DRAWN_BANDS = SCREEN_WIDTH / DRAWN_BAND_WIDTH;
static_assert(SCREEN_WIDTH % DRAWN_BAND_WIDTH == 0 && DRAWN_BANDS <= 8);
constexpr std::uint8_t EVERY_BAND = (1u << DRAWN_BANDS) - 1;

struct DrawnParts {
    std::array<std::uint8_t, SCREEN_HEIGHT> bands{};

    static DrawnParts everything();
    // Every band of the rows in the set.
    static DrawnParts of_rows(const RowSet& rows);
    RowSet rows() const;
    bool operator==(const DrawnParts&) const = default;
};

// The parts of the screen drawn into since they were last taken; they are forgotten.
// Everything for any other buffer: nothing records what is drawn there.
DrawnParts take_drawn_parts(const ScreenBuffer& buffer);
// The rows of those parts, the parts forgotten.
RowSet take_drawn_rows(const ScreenBuffer& buffer);
// Anything that writes the screen's pixels itself, not through the drawing here or
// the printing, says which it wrote: these rows whole, or the block from (left, top)
// to (right, bottom), both included.
void mark_drawn_rows(int top, int bottom);
void mark_drawn_block(int left, int top, int right, int bottom);

// A point as the drawing operations take it. Coordinates may be fractional; they
// are rounded to the nearest whole pixel, halves to even. A relative first point
// is an offset from the graphics cursor, a relative second point an offset from
// the first point.
struct Point {
    float x = 0, y = 0;
    bool relative = false;
};
inline Point at(float x, float y) {
    return {x, y, false};
}
inline Point step(float dx, float dy) {
    return {dx, dy, true};
}

// A point given in whole numbers on the pixel grid, as the weather and the
// helicopters have them: drawn from it, a line skips rounding. A line from grid(x, y)
// is the same as one from at(x, y), the numbers made floats.
struct GridPoint {
    std::int32_t x, y;
};
inline GridPoint grid(std::int32_t x, std::int32_t y) {
    return {x, y};
}
inline Point at(GridPoint p) {
    return at(static_cast<float>(p.x), static_cast<float>(p.y));
}

// A pixel, and a solid line with both end points drawn. Most of what the game draws
// is single pixels and short lines, whose pixels cost less than a call: the common
// case is worked out where they are drawn, below.
inline void draw_pixel(Point p, int colour);
inline void draw_line(Point from, Point to, int colour);
inline void draw_line(GridPoint from, GridPoint to, int colour);
inline void draw_line(GridPoint from, Point to, int colour);

// The outline of the rectangle with these opposite corners, in either order.
void draw_box(Point corner1, Point corner2, int colour);

// Circle outline around centre. Like pixels and short lines, the small outlines
// and arcs the game draws over and over are stored where they are drawn, below.
inline void draw_circle(Point centre, float radius, int colour);

// Ellipse outline. Aspect is y-radius over x-radius: below 1 the radius is the
// x-radius, above 1 it is the y-radius.
void draw_ellipse(Point centre, float radius, int colour, float aspect);

// Arc of the ellipse running counterclockwise on the screen from start to stop;
// angles in radians from 3 o'clock, 1.570795 being 12 o'clock.
inline void draw_arc(Point centre, float radius, int colour, float start, float stop,
                     float aspect = 1.0f);

// The graphics cursor: the last point a drawing operation used.
struct Cursor {
    std::int32_t x, y;
};
Cursor graphics_cursor();
// The cursor back at the centre of the screen, where it stands when the screen opens.
void centre_graphics_cursor();

// ---------------------------------------------------------------- inline drawing

// The part of the rasteriser the inline drawing below needs: the buffer, the cursor,
// the marks of what was drawn, the short lines' table and the outlines remembered.
// Only picture/ names it; the rest of the rasteriser is in picture/raster.h.
namespace raster {

extern ScreenBuffer buffer;
extern Cursor cursor;
// The rows drawn into since take_drawn_parts(), a byte for each (1: drawn), band by
// band. Bytes, not bits: a span of rows is marked by storing alone.
extern std::array<std::array<std::uint8_t, SCREEN_HEIGHT>, DRAWN_BANDS> drawn_row_flags;

// The band of a column on the screen.
[[gnu::always_inline]] inline std::uint64_t band_of(std::uint64_t x) {
    return x / DRAWN_BAND_WIDTH;
}

// Rows top .. top + count - 1 (1 <= count <= 16) of a band: two stores of flags from
// either end, as wide as fits in the span, overlapping in the middle. Reading the
// flags first would wait for the stores of shapes just drawn nearby.
[[gnu::always_inline]] inline void mark_few_rows(std::uint64_t band, std::uint64_t top,
                                                 std::uint64_t count) {
    std::uint8_t* const first = &drawn_row_flags[band][top];
    std::uint8_t* const last = first + count;
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    if (count >= 8) {
        std::memcpy(first, &ONES, 8);
        std::memcpy(last - 8, &ONES, 8);
    } else if (count >= 4) {
        std::memcpy(first, &ONES, 4);
        std::memcpy(last - 4, &ONES, 4);
    } else {
        // Most short lines lie flat (one or two rows): their two ends are all of them.
        first[0] = 1;
        last[-1] = 1;
        if (count == 3) [[unlikely]]
            first[1] = 1;
    }
}

[[gnu::always_inline]] inline void mark_pixel(std::uint64_t x, std::uint64_t y) {
    drawn_row_flags[band_of(x)][y] = 1;
}

// A coordinate below 2^22 in size: all the game draws. Larger ones, infinities and
// NaN take the long way.
[[gnu::always_inline]] inline bool near_screen(float v) {
    constexpr float NEAR = 4194304.0f; // 2^22
    return v > -NEAR && v < NEAR;
}

// round_half_even of such a float in one instruction where there is one: the
// processor's conversion rounds to the nearest whole number, halves to the even one,
// in its default rounding, which the game never changes. Elsewhere, adding 1.5 * 2^23
// leaves no fraction, the sum being rounded the same way (the number added is even).
// Where float sums may be kept wider than a float (x87), the long way again.
[[gnu::always_inline]] inline std::int64_t nearest(float v) {
#if defined(__SSE__) && defined(__x86_64__)
    return _mm_cvtss_si64(_mm_set_ss(v));
#elif FLT_EVAL_METHOD == 0
    constexpr float SHIFTER = 12582912.0f; // 1.5 * 2^23
    return static_cast<std::int64_t>((v + SHIFTER) - SHIFTER);
#else
    return round_half_even(v);
#endif
}

// A point's coordinate rounded, as a number that is off the screen when the
// coordinate is not near it: the processor's conversion gives a number far off for
// NaN and for every float too large for it.
[[gnu::always_inline]] inline std::uint64_t whole_or_far(float v) {
#if defined(__SSE__) && defined(__x86_64__)
    return static_cast<std::uint64_t>(nearest(v));
#else
    return near_screen(v) ? static_cast<std::uint64_t>(nearest(v)) : ~std::uint64_t{0};
#endif
}

// A relative coordinate added to its origin, in unsigned arithmetic: the sum lands on
// the screen only when the true sum does, an offset being far below 2^63 in size.
[[gnu::always_inline]] inline std::uint64_t coordinate(float v, bool relative,
                                                       std::uint64_t origin) {
    return whole_or_far(v) + (relative ? origin : 0);
}

// A whole coordinate, or the cursor's, in the same arithmetic.
[[gnu::always_inline]] inline std::uint64_t coordinate(std::int32_t v) {
    return static_cast<std::uint64_t>(v);
}

[[gnu::always_inline]] inline bool on_screen(std::uint64_t x, std::uint64_t y) {
    return (x < SCREEN_WIDTH) & (y < SCREEN_HEIGHT);
}

// The pixels of every line of up to SHORT_REACH steps either way, as offsets from
// its first point, worked out once in picture/screen.cpp, and how many there are.
// Each is stored by itself, none twice: a short line's cost is its stores, the
// pixels of a rotor's spoke being five to fifteen.
constexpr int SHORT_REACH = 15;
constexpr int SHORT_SPAN = 2 * SHORT_REACH + 1;
constexpr std::size_t SHORT_LINES = SHORT_SPAN * SHORT_SPAN;
// A line's offsets fill 32 bytes, in one cache line.
struct ShortLines {
    std::array<std::uint8_t, SHORT_LINES> count; // 1 to SHORT_REACH + 1
    alignas(32) std::array<std::array<std::int16_t, SHORT_REACH + 1>, SHORT_LINES> offset;
};
extern const ShortLines short_lines;

// The short line from (x, y) to (x + dx, y + dy), both ends on the screen.
[[gnu::always_inline]] inline void store_short_line(std::uint64_t x, std::uint64_t y,
                                                    std::uint64_t dx, std::uint64_t dy,
                                                    std::uint8_t ink) {
    const std::size_t line = (dy + SHORT_REACH) * SHORT_SPAN + dx + SHORT_REACH;
    std::uint8_t* const p = &buffer.pixels[y * SCREEN_WIDTH + x];
    const std::int16_t* const o = short_lines.offset[line].data();
    // One jump into the run of stores, no loop to leave.
    // clang-format off
    switch (short_lines.count[line]) {
    case 16: p[o[15]] = ink; [[fallthrough]];
    case 15: p[o[14]] = ink; [[fallthrough]];
    case 14: p[o[13]] = ink; [[fallthrough]];
    case 13: p[o[12]] = ink; [[fallthrough]];
    case 12: p[o[11]] = ink; [[fallthrough]];
    case 11: p[o[10]] = ink; [[fallthrough]];
    case 10: p[o[9]] = ink; [[fallthrough]];
    case 9: p[o[8]] = ink; [[fallthrough]];
    case 8: p[o[7]] = ink; [[fallthrough]];
    case 7: p[o[6]] = ink; [[fallthrough]];
    case 6: p[o[5]] = ink; [[fallthrough]];
    case 5: p[o[4]] = ink; [[fallthrough]];
    case 4: p[o[3]] = ink; [[fallthrough]];
    case 3: p[o[2]] = ink; [[fallthrough]];
    case 2: p[o[1]] = ink; [[fallthrough]];
    default: p[o[0]] = ink;
    }
    // clang-format on
    // dy is a negative offset made unsigned when the line rises.
    const bool rises = dy > SHORT_REACH;
    const std::uint64_t top = rises ? y + dy : y, count = (rises ? 0 - dy : dy) + 1;
    mark_few_rows(band_of(x), top, count);
    if (band_of(x + dx) != band_of(x)) [[unlikely]]
        mark_few_rows(band_of(x + dx), top, count);
}

// The cursor to a point on the screen, in one store.
[[gnu::always_inline]] inline void move_cursor_to(std::uint64_t x, std::uint64_t y) {
    static_assert(sizeof(Cursor) == sizeof(std::uint64_t));
    cursor = std::bit_cast<Cursor>(x | y << 32);
}

// Everything else: points far off, pixels off the screen, longer lines and lines
// the edge cuts, outlines and arcs not remembered, cut by the edge or too large.
// These resolve the points again, the cursor being untouched.
void draw_pixel_elsewhere(Point p, int colour);
void draw_line_elsewhere(Point from, Point to, int colour);
void draw_circle_elsewhere(Point centre, float radius, int colour);
void draw_arc_elsewhere(Point centre, float radius, int colour, float start, float stop,
                        float aspect);

// A line from (x, y) to (to_x, to_y): stored here when it is short and on the screen,
// else drawn elsewhere(), which resolves its points again.
template <class Elsewhere>
[[gnu::always_inline]] inline void draw_line_between(std::uint64_t x, std::uint64_t y,
                                                     std::uint64_t to_x, std::uint64_t to_y,
                                                     int colour, Elsewhere elsewhere) {
    const std::uint64_t dx = to_x - x, dy = to_y - y;
    // The four tests and-ed as numbers, so there is one branch, not four.
    const unsigned short_on_screen = static_cast<unsigned>(on_screen(x, y)) &
                                     static_cast<unsigned>(on_screen(to_x, to_y)) &
                                     static_cast<unsigned>(dx + SHORT_REACH < SHORT_SPAN) &
                                     static_cast<unsigned>(dy + SHORT_REACH < SHORT_SPAN);
    if (!short_on_screen) [[unlikely]]
        return elsewhere();
    store_short_line(x, y, dx, dy, static_cast<std::uint8_t>(colour & 15));
    move_cursor_to(to_x, to_y);
}

// Any number of rows of a band, at least 1: more than 16 are stored 16 at a time, the
// last 16 ending at the last row.
[[gnu::always_inline]] inline void mark_rows(std::uint64_t band, std::uint64_t top,
                                             std::uint64_t count) {
    constexpr std::uint64_t WIDTH = 16;
    if (count <= WIDTH) [[likely]]
        return mark_few_rows(band, top, count);
    constexpr std::uint64_t ONES[2] = {0x0101010101010101ull, 0x0101010101010101ull};
    for (std::uint64_t done = 0; done + WIDTH < count; done += WIDTH)
        std::memcpy(&drawn_row_flags[band][top + done], ONES, WIDTH);
    std::memcpy(&drawn_row_flags[band][top + count - WIDTH], ONES, WIDTH);
}

// Rows of a shape from column left to right on the screen, at most a band wide: the
// bands of its two ends are all it touches, and most such shapes lie inside one.
[[gnu::always_inline]] inline void mark_narrow(std::uint64_t left, std::uint64_t right,
                                               std::uint64_t top, std::uint64_t count) {
    mark_rows(band_of(left), top, count);
    if (band_of(right) != band_of(left)) [[unlikely]]
        mark_rows(band_of(right), top, count);
}

// The pixels at these offsets from p, four at a time, each four read before any is
// stored: as far as the compiler knows, a store could change the list and must not
// hold the reads up. The list is padded to a whole number of fours.
template <class Offset>
[[gnu::always_inline]] inline void store_fours(std::uint8_t* p, const Offset* offset,
                                               std::size_t fours, std::uint8_t ink) {
    for (; fours > 0; --fours, offset += 4) {
        const Offset a = offset[0], b = offset[1], c = offset[2], d = offset[3];
        p[a] = ink;
        p[b] = ink;
        p[c] = ink;
        p[d] = ink;
    }
}

// Outlines of radii up to 63 by 63 are remembered by picture/screen.cpp.
constexpr std::uint64_t REMEMBERED_RADIUS = 63;
constexpr std::uint64_t REMEMBERED_RADII = 128; // the radii's key: rx * 128 + ry + 1
constexpr std::size_t REMEMBERED_PIXELS = 512;  // 4 (rx + ry + 1) at most
constexpr std::size_t ARC_SLOTS = 64;           // arc_slot() gives 6 bits

// A circle or arc remembered with its radii and angles, and for one wholly on the
// screen its pixels as offsets from the centre, each once (an arc's: the run of the
// outline and the two end points). Zero radii: an empty slot.
struct RememberedOutline {
    std::uint64_t radii;  // rx * REMEMBERED_RADII + ry + 1
    std::uint64_t angles; // the start's bits and the stop's, as given; 0 for a circle
    std::int64_t fours;
    // The rows its pixels lie in: from top (an offset from the centre's row) on; and
    // its leftmost and rightmost columns, as offsets from the centre's.
    std::int64_t top;
    std::uint64_t rows;
    std::int64_t left, right;
    // In fours, as store_fours takes them.
    std::array<std::int32_t, REMEMBERED_PIXELS + 4> offset;
};
// The circles by radius, and the arcs by arc_slot().
extern std::array<RememberedOutline, REMEMBERED_RADIUS + 1> circles;
extern std::array<RememberedOutline, ARC_SLOTS> arcs;

[[gnu::always_inline]] inline std::uint64_t arc_angles(float start, float stop) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(start)} << 32 |
           std::bit_cast<std::uint32_t>(stop);
}

// A multiplicative hash: the game's arcs share radii and angles.
[[gnu::always_inline]] inline std::size_t arc_slot(std::uint64_t radii, std::uint64_t angles) {
    return static_cast<std::size_t>(((angles ^ radii << 40) * 0x9E3779B97F4A7C15ull) >> 58);
}

// An outline of radii up to REMEMBERED_RADIUS around (x, y) wholly on the screen,
// in the unsigned arithmetic of coordinate().
[[gnu::always_inline]] inline bool outline_within(std::uint64_t x, std::uint64_t y,
                                                  std::uint64_t r) {
    return (x - r < SCREEN_WIDTH - 2 * r) & (y - r < SCREEN_HEIGHT - 2 * r);
}

} // namespace raster

// On the screen a point never needs holding within the rasteriser's limits.
inline void draw_pixel(Point p, int colour) {
    using namespace raster;
    const std::uint64_t x = coordinate(p.x, p.relative, coordinate(cursor.x));
    const std::uint64_t y = coordinate(p.y, p.relative, coordinate(cursor.y));
    if (!on_screen(x, y)) [[unlikely]]
        return draw_pixel_elsewhere(p, colour);
    buffer.pixels[y * SCREEN_WIDTH + x] = static_cast<std::uint8_t>(colour & 15);
    mark_pixel(x, y);
    move_cursor_to(x, y);
}

inline void draw_line(Point from, Point to, int colour) {
    using namespace raster;
    const std::uint64_t x = coordinate(from.x, from.relative, coordinate(cursor.x));
    const std::uint64_t y = coordinate(from.y, from.relative, coordinate(cursor.y));
    draw_line_between(x, y, coordinate(to.x, to.relative, x), coordinate(to.y, to.relative, y),
                      colour, [&] { draw_line_elsewhere(from, to, colour); });
}

inline void draw_line(GridPoint from, GridPoint to, int colour) {
    using namespace raster;
    draw_line_between(coordinate(from.x), coordinate(from.y), coordinate(to.x), coordinate(to.y),
                      colour, [&] { draw_line_elsewhere(at(from), at(to), colour); });
}

inline void draw_line(GridPoint from, Point to, int colour) {
    using namespace raster;
    const std::uint64_t x = coordinate(from.x), y = coordinate(from.y);
    draw_line_between(x, y, coordinate(to.x, to.relative, x), coordinate(to.y, to.relative, y),
                      colour, [&] { draw_line_elsewhere(at(from), to, colour); });
}

// A remembered circle wholly on the screen is stored here; the first of its radius
// is walked and remembered elsewhere.
inline void draw_circle(Point centre, float radius, int colour) {
    using namespace raster;
    const std::uint64_t x = coordinate(centre.x, centre.relative, coordinate(cursor.x));
    const std::uint64_t y = coordinate(centre.y, centre.relative, coordinate(cursor.y));
    const std::uint64_t r = whole_or_far(radius);
    const RememberedOutline& c = circles[r & REMEMBERED_RADIUS];
    const bool remembered = (r <= REMEMBERED_RADIUS) & outline_within(x, y, r) &
                            (c.radii == r * REMEMBERED_RADII + r + 1);
    if (!remembered) [[unlikely]]
        return draw_circle_elsewhere(centre, radius, colour);
    store_fours(&buffer.pixels[y * SCREEN_WIDTH + x], c.offset.data(),
                static_cast<std::size_t>(c.fours), static_cast<std::uint8_t>(colour & 15));
    mark_narrow(x - r, x + r, y - r, 2 * r + 1);
    move_cursor_to(x, y);
}

// The same for a circular arc remembered with these very angles.
inline void draw_arc(Point centre, float radius, int colour, float start, float stop,
                     float aspect) {
    using namespace raster;
    const std::uint64_t x = coordinate(centre.x, centre.relative, coordinate(cursor.x));
    const std::uint64_t y = coordinate(centre.y, centre.relative, coordinate(cursor.y));
    const std::uint64_t r = whole_or_far(radius);
    const std::uint64_t radii = r * REMEMBERED_RADII + r + 1, angles = arc_angles(start, stop);
    const RememberedOutline& a = arcs[arc_slot(radii, angles)];
    const bool remembered = (aspect == 1.0f) & (r <= REMEMBERED_RADIUS) & outline_within(x, y, r) &
                            (a.radii == radii) & (a.angles == angles);
    if (!remembered) [[unlikely]]
        return draw_arc_elsewhere(centre, radius, colour, start, stop, aspect);
    store_fours(&buffer.pixels[y * SCREEN_WIDTH + x], a.offset.data(),
                static_cast<std::size_t>(a.fours), static_cast<std::uint8_t>(colour & 15));
    mark_narrow(x + static_cast<std::uint64_t>(a.left), x + static_cast<std::uint64_t>(a.right),
                y + static_cast<std::uint64_t>(a.top), a.rows);
    move_cursor_to(x, y);
}

} // namespace trevlo
