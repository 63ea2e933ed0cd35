// The screen buffer, the palette and our own rasteriser: clipped pixels, lines, boxes,
// ellipse outlines and arcs, and the graphics cursor that relative points start from.
#include "picture/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "numeric/numeric.h"
#include "picture/raster.h"

namespace trevlo {

ScreenBuffer raster::buffer;
std::array<raster::Stencil, raster::STENCIL_SLOTS> raster::stencils;
std::array<std::uint8_t, raster::REMEMBERED_RADII * raster::REMEMBERED_RADII> raster::stencil_slot;
std::array<raster::RememberedOutline, raster::REMEMBERED_RADIUS + 1> raster::circles;
std::array<raster::RememberedOutline, raster::ARC_SLOTS> raster::arcs;
Cursor raster::cursor{SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2};
std::array<std::array<std::uint8_t, SCREEN_HEIGHT>, DRAWN_BANDS> raster::drawn_row_flags;

const std::array<Rgb, 16> PALETTE = {{
    {0, 0, 0},       // 0 black
    {0, 0, 170},     // 1 blue
    {0, 170, 0},     // 2 green
    {0, 170, 170},   // 3 cyan
    {170, 0, 0},     // 4 red
    {170, 0, 170},   // 5 magenta
    {170, 85, 0},    // 6 brown
    {170, 170, 170}, // 7 light grey
    {85, 85, 85},    // 8 dark grey
    {85, 85, 255},   // 9 light blue
    {85, 255, 85},   // 10 light green
    {85, 255, 255},  // 11 light cyan
    {255, 85, 85},   // 12 light red
    {255, 85, 255},  // 13 light magenta
    {255, 255, 85},  // 14 yellow
    {255, 255, 255}, // 15 white
}};

namespace {

// The hot paths of drawing are inlined into each operation: called, these small
// helpers would spill the points to memory and back, at a cost of several pixels.
#define TREVLO_INLINE [[gnu::always_inline]] inline

using Coord = std::int64_t;

// Resolved points are held within +-2^29: far beyond anything the game draws (its
// coordinates are 16-bit, a ring's centres drift a little past that), and small
// enough that the line clipping's products of two lengths stay within 64 bits.
constexpr Coord COORDINATE_LIMIT = Coord{1} << 29;

// Every radius the game draws comes from a 16-bit value. A larger one draws nothing;
// keeping radii this small also keeps the ellipse tests within 64 bits.
constexpr Coord MAX_RADIUS = 32767;

constexpr double FULL_TURN = 6.283185307179586;

ScreenBuffer& the_screen = raster::buffer;
Cursor& cursor = raster::cursor;

struct Pixel {
    Coord x, y;
};

Coord held(Coord v) {
    return std::clamp(v, -COORDINATE_LIMIT, COORDINATE_LIMIT);
}

using raster::near_screen;
using raster::nearest;

TREVLO_INLINE Coord rounded(float v) {
    return near_screen(v) ? nearest(v) : round_half_even(v);
}

// A point far off, or not a number: rounded the long way and held.
[[gnu::noinline]] Pixel resolve_far(Point p, Pixel origin) {
    const Coord x = round_half_even(p.x), y = round_half_even(p.y);
    if (!p.relative) return {held(x), held(y)};
    return {held(origin.x + x), held(origin.y + y)};
}

// A relative point's offset is rounded on its own before it is added to its whole
// origin: cursor 11 plus offset 2.5 is 13, not 13.5 rounded to 14. A point given
// near the screen needs no holding.
TREVLO_INLINE Pixel resolve(Point p, Pixel origin) {
    if (!near_screen(p.x) || !near_screen(p.y)) return resolve_far(p, origin);
    const Coord x = nearest(p.x), y = nearest(p.y);
    if (!p.relative) return {x, y};
    return {held(origin.x + x), held(origin.y + y)};
}

Pixel cursor_pixel() {
    return {cursor.x, cursor.y};
}

void move_cursor(Pixel p) {
    cursor = {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

std::uint8_t colour_index(int colour) {
    return static_cast<std::uint8_t>(colour & 15);
}

TREVLO_INLINE bool on_screen(Coord x, Coord y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

TREVLO_INLINE std::uint8_t* pixel_at(Coord x, Coord y) {
    return &the_screen.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)];
}

// The block from (left, top) to (right, bottom) of the screen drawn into, any size.
void mark_block(Coord left, Coord top, Coord right, Coord bottom) {
    const auto count = static_cast<std::uint64_t>(bottom - top + 1);
    for (auto band = raster::band_of(static_cast<std::uint64_t>(left));
         band <= raster::band_of(static_cast<std::uint64_t>(right)); ++band)
        raster::mark_rows(band, static_cast<std::uint64_t>(top), count);
}

void plot(Coord x, Coord y, std::uint8_t colour) {
    if (!on_screen(x, y)) return;
    *pixel_at(x, y) = colour;
    raster::mark_pixel(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y));
}

TREVLO_INLINE bool box_misses_screen(Coord left, Coord top, Coord right, Coord bottom) {
    return right < 0 || left >= SCREEN_WIDTH || bottom < 0 || top >= SCREEN_HEIGHT;
}

TREVLO_INLINE bool box_within_screen(Coord left, Coord top, Coord right, Coord bottom) {
    return left >= 0 && right < SCREEN_WIDTH && top >= 0 && bottom < SCREEN_HEIGHT;
}

// Division rounding down, for a positive divisor.
Coord floor_div(Coord n, Coord d) {
    const Coord q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// A line walked along its major axis from the end with the smaller major coordinate,
// so a line and its reverse are the same pixels. Step k (0..run) lies at
// major0 + k, minor0 + sign * q(k), with q(k) = floor((2 k rise + run - 1) / (2 run)):
// k * rise / run to the nearest whole number, halves towards the start, which is
// what the textbook Bresenham walk produces. Because q(k) has this closed form, a
// line from far away starts exactly where it enters the screen.
struct LineWalk {
    bool x_major;
    Coord major0, minor0, run, rise, sign;

    Coord major_extent() const { return x_major ? SCREEN_WIDTH : SCREEN_HEIGHT; }
    Coord minor_extent() const { return x_major ? SCREEN_HEIGHT : SCREEN_WIDTH; }

    // The first step whose q reaches q_low, and the last whose q stays within q_high.
    Coord first_step_reaching(Coord q_low) const {
        return floor_div(2 * run * q_low - run + 1 + 2 * rise - 1, 2 * rise);
    }
    Coord last_step_within(Coord q_high) const {
        return floor_div(2 * run * (q_high + 1) - run, 2 * rise);
    }
};

constexpr Coord magnitude(Coord v) {
    return v < 0 ? -v : v;
}

TREVLO_INLINE constexpr LineWalk line_walk(Pixel from, Pixel to) {
    const bool x_major = magnitude(to.x - from.x) >= magnitude(to.y - from.y);
    auto major = [x_major](Pixel p) { return x_major ? p.x : p.y; };
    auto minor = [x_major](Pixel p) { return x_major ? p.y : p.x; };
    if (major(to) < major(from)) std::swap(from, to);
    const Coord rise = minor(to) - minor(from);
    return {x_major,         major(from),
            minor(from),     major(to) - major(from),
            magnitude(rise), rise < 0 ? Coord{-1} : Coord{1}};
}

// The steps of the walk that land on the screen, found without walking: first > last
// when none do. A line from 60000 pixels away costs no more than one on the screen.
struct StepRange {
    Coord first, last;
};
StepRange visible_steps(const LineWalk& w) {
    // Steps whose major coordinate is on the screen.
    StepRange steps{std::max(Coord{0}, -w.major0),
                    std::min(w.run, w.major_extent() - 1 - w.major0)};
    // Values of q that put the minor coordinate on the screen; q itself runs 0..rise.
    const Coord last_minor = w.minor_extent() - 1;
    const Coord q_low = std::max(w.sign > 0 ? -w.minor0 : w.minor0 - last_minor, Coord{0});
    const Coord q_high = std::min(w.sign > 0 ? last_minor - w.minor0 : w.minor0, w.rise);
    if (q_low > q_high) return {1, 0};
    if (w.rise > 0) {
        steps.first = std::max(steps.first, w.first_step_reaching(q_low));
        steps.last = std::min(steps.last, w.last_step_within(q_high));
    }
    return steps;
}

// Rows and columns are most of what the game draws (roofs, walls, windows, rain):
// they are filled directly, clipped once instead of pixel by pixel.
void draw_row(Coord y, Coord left, Coord right, std::uint8_t colour) {
    left = std::max<Coord>(left, 0);
    right = std::min<Coord>(right, SCREEN_WIDTH - 1);
    if (left > right) return;
    std::uint8_t* first = pixel_at(left, y);
    std::fill(first, first + (right - left + 1), colour);
    mark_block(left, y, right, y);
}

void draw_column(Coord x, Coord top, Coord bottom, std::uint8_t colour) {
    top = std::max<Coord>(top, 0);
    bottom = std::min<Coord>(bottom, SCREEN_HEIGHT - 1);
    if (top > bottom) return;
    for (Coord y = top; y <= bottom; ++y) *pixel_at(x, y) = colour;
    mark_block(x, top, x, bottom);
}

// 2^32 / d rounded up, for every divisor d below 2^11 (0 and 1 unused).
constexpr int EXACT_DIVISORS = 1 << 11;
constexpr auto RECIPROCALS = [] {
    std::array<std::uint32_t, EXACT_DIVISORS> m{};
    for (std::uint64_t d = 2; d < EXACT_DIVISORS; ++d)
        m[d] = static_cast<std::uint32_t>(((std::uint64_t{1} << 32) + d - 1) / d);
    return m;
}();

// Steps first..last of a walk whose every step is on the screen, from q and the
// remainder of step first on; stored without looking, one pixel after the other.
// When to take a minor step is found without a branch: in a slanted line it comes
// irregularly, and a mispredicted branch costs more than the pixel.
//
// The remainder n = remainder + j 2 rise of step first + j gives the minor steps
// taken since step first as floor(n / (2 run)). For n below 2^21 and a divisor
// below 2^11 that is (n * m) >> 32 exactly, m being 2^32 / (2 run) rounded up: one
// running product tells each step's q, and the next product needs only a sum.
// Lines on the screen always qualify; a longer walk from far off takes the
// remainders one by one.
TREVLO_INLINE void walk_visible(const LineWalk& w, Coord first, Coord last, Coord q,
                                Coord remainder, std::uint8_t colour) {
    const Coord major = w.major0 + first, minor = w.minor0 + w.sign * q;
    std::uint8_t* p = w.x_major ? pixel_at(major, minor) : pixel_at(minor, major);
    const std::ptrdiff_t along = w.x_major ? 1 : SCREEN_WIDTH;
    const std::ptrdiff_t across = w.x_major ? w.sign * SCREEN_WIDTH : w.sign;
    const Coord twice_run = 2 * w.run, twice_rise = 2 * w.rise;
    const Coord count = last - first + 1;
    constexpr Coord EXACT_BELOW = Coord{1} << 21;
    if (twice_run < EXACT_DIVISORS && remainder + (count - 1) * twice_rise < EXACT_BELOW) {
        const std::uint64_t m = RECIPROCALS[static_cast<std::size_t>(twice_run)];
        const std::uint64_t advance = static_cast<std::uint64_t>(twice_rise) * m;
        std::uint64_t product = static_cast<std::uint64_t>(remainder) * m;
        for (Coord j = 0; j < count; ++j) {
            *p = colour;
            const std::uint64_t next = product + advance;
            const auto carry = static_cast<std::ptrdiff_t>((next >> 32) - (product >> 32));
            product = next;
            p += along + (across & -carry);
        }
        return;
    }
    for (Coord j = 0; j < count; ++j) {
        *p = colour;
        p += along;
        remainder += twice_rise;
        if (remainder >= twice_run) {
            remainder -= twice_run;
            p += across;
        }
    }
}

[[maybe_unused]] bool on_screen_step(const LineWalk& w, Coord k) {
    const Coord major = w.major0 + k;
    const Coord minor = w.minor0 + w.sign * ((2 * k * w.rise + w.run - 1) / (2 * w.run));
    return w.x_major ? on_screen(major, minor) : on_screen(minor, major);
}

// A slanted line that crosses an edge: only its visible steps, found without walking.
void draw_clipped_slant(const LineWalk& w, std::uint8_t colour) {
    const StepRange steps = visible_steps(w);
    if (steps.first > steps.last) return;
    // q and the remainder of 2 k rise + run - 1 over 2 run at the first visible step.
    const Coord twice_run = 2 * w.run;
    const Coord start = 2 * steps.first * w.rise + w.run - 1;
    // The walk stores without looking: its first and last steps must be on the screen.
    assert(on_screen_step(w, steps.first) && on_screen_step(w, steps.last));
    const Coord q_first = start / twice_run;
    walk_visible(w, steps.first, steps.last, q_first, start % twice_run, colour);
    // The block from the first visible step to the last: a line runs straight between.
    const Coord q_last = (2 * steps.last * w.rise + w.run - 1) / twice_run;
    const Coord first_minor = w.minor0 + w.sign * q_first, last_minor = w.minor0 + w.sign * q_last;
    const Coord first_major = w.major0 + steps.first, last_major = w.major0 + steps.last;
    const Coord first_x = w.x_major ? first_major : first_minor;
    const Coord last_x = w.x_major ? last_major : last_minor;
    const Coord first_y = w.x_major ? first_minor : first_major;
    const Coord last_y = w.x_major ? last_minor : last_major;
    mark_block(std::min(first_x, last_x), std::min(first_y, last_y), std::max(first_x, last_x),
               std::max(first_y, last_y));
}

// A line with an end off the screen: nothing if it misses the screen, else its
// visible part.
void draw_clipped_segment(Pixel from, Pixel to, std::uint8_t colour) {
    if (box_misses_screen(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                          std::max(from.y, to.y)))
        return;
    if (from.y == to.y)
        return draw_row(from.y, std::min(from.x, to.x), std::max(from.x, to.x), colour);
    if (from.x == to.x)
        return draw_column(from.x, std::min(from.y, to.y), std::max(from.y, to.y), colour);
    draw_clipped_slant(line_walk(from, to), colour);
}

// Count pixels from p on: eight at a time, the last eight overlapping the ones before
// them, so that a short row costs a store or two rather than a call of memset.
TREVLO_INLINE void fill_row(std::uint8_t* p, Coord count, std::uint8_t colour) {
    const std::uint64_t eight = 0x0101010101010101ull * colour;
    if (count < 8) {
        for (Coord i = 0; i < count; ++i) p[i] = colour;
        return;
    }
    for (Coord i = 0; i + 8 < count; i += 8) std::memcpy(p + i, &eight, 8);
    std::memcpy(p + count - 8, &eight, 8);
}

// rise = run: q(k) = k + floor((run - 1) / (2 run)) = k, a minor step at every step.
TREVLO_INLINE void draw_diagonal(const LineWalk& w, std::uint8_t colour) {
    std::uint8_t* p = w.x_major ? pixel_at(w.major0, w.minor0) : pixel_at(w.minor0, w.major0);
    const std::ptrdiff_t step = w.x_major ? 1 + w.sign * SCREEN_WIDTH : SCREEN_WIDTH + w.sign;
    for (Coord k = 0; k <= w.run; ++k, p += step) *p = colour;
}

// Short lines (rain, snow, rotor spokes, skids) are most of the lines the game draws,
// and their setting up would cost more than their pixels: the pixels of every line
// of up to 15 steps either way are worked out once, as offsets from its first point
// by q(k) above, and such a line is drawn by storing them.
constexpr Coord SHORT_REACH = raster::SHORT_REACH;
constexpr Coord SHORT_SPAN = raster::SHORT_SPAN;
using raster::ShortLines;

// At compile time: no drawing, even from another file's start-up, finds it empty.
constexpr ShortLines work_out_short_lines() {
    ShortLines lines{};
    for (Coord dy = -SHORT_REACH; dy <= SHORT_REACH; ++dy)
        for (Coord dx = -SHORT_REACH; dx <= SHORT_REACH; ++dx) {
            const auto line =
                static_cast<std::size_t>((dy + SHORT_REACH) * SHORT_SPAN + dx + SHORT_REACH);
            auto& offset = lines.offset[line];
            const LineWalk w = line_walk({0, 0}, {dx, dy});
            for (Coord k = 0; k <= w.run; ++k) {
                const Coord q = w.run == 0 ? 0 : (2 * k * w.rise + w.run - 1) / (2 * w.run);
                const Coord major = w.major0 + k, minor = w.minor0 + w.sign * q;
                const Coord x = w.x_major ? major : minor, y = w.x_major ? minor : major;
                offset[static_cast<std::size_t>(k)] =
                    static_cast<std::int16_t>(y * SCREEN_WIDTH + x);
            }
            lines.count[line] = static_cast<std::uint8_t>(w.run + 1);
        }
    return lines;
}

} // namespace

constexpr ShortLines raster::short_lines = work_out_short_lines();

namespace {

// Both ends on the screen, as nearly every line the game draws: nothing to clip.
TREVLO_INLINE void draw_segment(Pixel from, Pixel to, std::uint8_t colour) {
    if (!on_screen(from.x, from.y) || !on_screen(to.x, to.y))
        return draw_clipped_segment(from, to, colour);
    mark_block(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
               std::max(from.y, to.y));
    const Coord dx = to.x - from.x, dy = to.y - from.y;
    if (dx >= -SHORT_REACH && dx <= SHORT_REACH && dy >= -SHORT_REACH && dy <= SHORT_REACH) {
        raster::store_short_line(static_cast<std::uint64_t>(from.x),
                                 static_cast<std::uint64_t>(from.y), static_cast<std::uint64_t>(dx),
                                 static_cast<std::uint64_t>(dy), colour);
        return;
    }
    if (from.y == to.y)
        return fill_row(pixel_at(std::min(from.x, to.x), from.y), std::abs(to.x - from.x) + 1,
                        colour);
    if (from.x == to.x) {
        std::uint8_t* p = pixel_at(from.x, std::min(from.y, to.y));
        for (Coord n = std::abs(to.y - from.y); n >= 0; --n, p += SCREEN_WIDTH) *p = colour;
        return;
    }
    const LineWalk w = line_walk(from, to);
    if (w.rise == w.run) return draw_diagonal(w, colour);
    // Step 0: q = 0 and the remainder of run - 1 over 2 run.
    walk_visible(w, 0, w.run, 0, w.run - 1, colour);
}

struct Radii {
    Coord x, y;
    bool drawable() const { return x >= 0 && y >= 0 && x <= MAX_RADIUS && y <= MAX_RADIUS; }
};

// Aspect is the y-radius over the x-radius; the given radius is the larger of the
// two. Each radius is rounded after it is computed, in single precision as the game
// computes (radius 5.4, aspect 0.5: 5 by 3, not 5 by 2.5 rounded to 2).
TREVLO_INLINE Radii ellipse_radii(float radius, float aspect) {
    if (aspect < 1.0f) return {rounded(radius), rounded(radius * aspect)};
    if (aspect > 1.0f) return {rounded(radius / aspect), rounded(radius)};
    const Coord r = rounded(radius);
    return {r, r};
}

// Four times the ellipse function b^2 u^2 + a^2 v^2 - a^2 b^2 at (u2 / 2, v2 / 2):
// negative inside, positive outside. Grouped so no partial sum leaves 64 bits.
Coord outside_measure(Coord a, Coord b, Coord u2, Coord v2) {
    return b * b * (u2 * u2 - 4 * a * a) + a * a * v2 * v2;
}

// The quarter outline from (0, b) to (a, 0) by the midpoint method: a thin
// 8-connected run of pixels in which u never decreases and v never increases. Where
// the curve is shallower than 45 degrees it takes one column at a time, choosing the
// row by the midpoint between two rows; beyond that one row at a time, choosing how
// far right the row reaches by the midpoint between two columns, so a flat tip runs
// along the last row out to (a, 0). Each pixel differs from the one before in u or
// v, so a quarter has at most a + b + 1 pixels.
template <class Visit> void walk_quadrant(Coord a, Coord b, Visit visit) {
    Coord u = 0, v = b;
    if (b == 0) {
        for (; u <= a; ++u) visit(u, v);
        return;
    }
    while (u < a && b * b * u < a * a * v) {
        visit(u, v);
        ++u;
        if (outside_measure(a, b, 2 * u, 2 * v - 1) >= 0) --v;
    }
    // (u, v) is the first pixel of the steep part. A later row starts straight below
    // the last pixel when it reaches no further, else diagonally next to it.
    Coord column = u;
    for (bool entering = true; v >= 0; --v, entering = false) {
        Coord last = column;
        while (last < a && outside_measure(a, b, 2 * last + 1, 2 * v) < 0) ++last;
        const Coord first = (entering || last == column) ? column : column + 1;
        for (Coord i = first; i <= last; ++i) visit(i, v);
        column = last;
    }
}

// The outline in counterclockwise order on the screen, starting at 3 o'clock, as four
// quarters of the same walk: quarter 0 upper right, 1 upper left, 2 lower left and
// 3 lower right. Quarters 0 and 2 run the walk backwards. The axis pixels appear in
// both quarters they border.
struct OutlineOrder {
    Coord per_quarter;

    static Pixel offset(int quarter, Coord u, Coord v) {
        return {quarter == 0 || quarter == 3 ? u : -u, quarter < 2 ? -v : v};
    }
    Coord position(int quarter, Coord i) const {
        const Coord within = quarter % 2 == 0 ? per_quarter - 1 - i : i;
        return quarter * per_quarter + within;
    }
    Coord length() const { return 4 * per_quarter; }
};

template <class Visit> void walk_outline(Radii r, Visit visit) {
    walk_quadrant(r.x, r.y, [&visit](Coord u, Coord v) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const Pixel d = OutlineOrder::offset(quarter, u, v);
            visit(d.x, d.y);
        }
    });
}

TREVLO_INLINE bool outline_misses_screen(Pixel centre, Radii r) {
    return box_misses_screen(centre.x - r.x, centre.y - r.y, centre.x + r.x, centre.y + r.y);
}

TREVLO_INLINE bool outline_within_screen(Pixel centre, Radii r) {
    return box_within_screen(centre.x - r.x, centre.y - r.y, centre.x + r.x, centre.y + r.y);
}

// An arc angle in [0, 2 pi): a larger one is taken modulo a whole turn; NaN counts as 0.
double arc_angle(float angle) {
    double a = angle;
    if (a >= FULL_TURN || a < 0) a = std::fmod(a, FULL_TURN);
    if (std::isnan(a)) return 0;
    return a < 0 ? a + FULL_TURN : a;
}

// The point of the ellipse at angle a, counterclockwise on the screen from 3 o'clock:
// screen y grows downwards, so it is (rx cos a, -ry sin a).
struct EllipsePoint {
    double x, y;
};
EllipsePoint ellipse_point(Radii r, double angle) {
    return {static_cast<double>(r.x) * std::cos(angle),
            -static_cast<double>(r.y) * std::sin(angle)};
}

// The place in the outline order of the pixel nearest to the ellipse at this angle,
// looked for in the quarter that holds the angle.
Coord outline_position(Radii r, OutlineOrder order, double angle) {
    const int quarter = std::clamp(static_cast<int>(angle / (FULL_TURN / 4)), 0, 3);
    const EllipsePoint target = ellipse_point(r, angle);
    Coord i = 0, nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    walk_quadrant(r.x, r.y, [&](Coord u, Coord v) {
        const Pixel d = OutlineOrder::offset(quarter, u, v);
        const double dx = static_cast<double>(d.x) - target.x;
        const double dy = static_cast<double>(d.y) - target.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = i;
        }
        ++i;
    });
    return order.position(quarter, nearest);
}

Coord quarter_length(Radii r) {
    Coord n = 0;
    walk_quadrant(r.x, r.y, [&n](Coord, Coord) { ++n; });
    return n;
}

// The end point of an arc, rounded from the true curve, as an offset from the centre:
// within the outline's box, since |rx cos a| <= rx.
Pixel arc_end(Radii r, double angle) {
    const EllipsePoint p = ellipse_point(r, angle);
    return {round_half_even(p.x), round_half_even(p.y)};
}

// Which part of the outline an arc covers: the run of the outline order from the
// pixel nearest the start to the one nearest the stop, and the two end points.
struct ArcPlan {
    Coord per_quarter = 0, first = 0, run = 0;
    Pixel start_end{}, stop_end{};
};

ArcPlan plan_arc(Radii r, float start, float stop) {
    const double from = arc_angle(start), to = arc_angle(stop);
    // A run cannot have gaps, and it does not depend on how the direction of a pixel
    // off the true curve is judged.
    const OutlineOrder order{quarter_length(r)};
    ArcPlan plan;
    plan.per_quarter = order.per_quarter;
    plan.first = outline_position(r, order, from);
    plan.run = (outline_position(r, order, to) - plan.first + order.length()) % order.length();
    // Stop just short of a whole turn past start: the whole outline, not one pixel.
    if (plan.run == 0 && from > to) plan.run = order.length() - 1;
    // The end points, rounded from the true curve, are drawn as well: the arc then
    // reaches exactly the points asked for, one pixel beside the run at most.
    plan.start_end = arc_end(r, from);
    plan.stop_end = arc_end(r, to);
    return plan;
}

// ---------------------------------------------------------------- remembered outlines

// The game draws the same few outlines again and again, erased and drawn anew every
// frame: a ring's fragments, tokens and bonuses, the face, the lamps, the noses. Each
// is walked once and remembered as the screen offsets of its pixels from the centre
// in outline order; one that lies wholly on the screen is then drawn by storing
// them, and an arc by storing a run of them. An arc's plan (its run and end points,
// which take cosines and a search) is remembered the same way. Outlines too large to
// remember, and those the screen's edge cuts, are walked each time.
constexpr std::size_t STENCIL_PIXELS = raster::REMEMBERED_PIXELS;
constexpr Coord STENCIL_RADII = raster::REMEMBERED_RADII;
constexpr std::size_t STENCIL_SLOTS = raster::STENCIL_SLOTS;
constexpr std::size_t ARC_SLOTS = raster::ARC_SLOTS;

// A list of count offsets, at least one, made a whole number of fours by repeating
// its last offset: a pixel stored twice in the same colour is as if stored once.
Coord padded_to_fours(std::int32_t* offset, Coord count) {
    for (; count % 4 != 0; ++count) offset[count] = offset[count - 1];
    return count / 4;
}

using raster::RememberedOutline;
using raster::Stencil;
auto& stencils = raster::stencils;
// Slots are taken in turn, so up to 64 outlines stay remembered whatever their radii.
auto& stencil_slot = raster::stencil_slot;
std::size_t next_stencil_slot = 0;

// The plan of the arc remembered in the same slot of raster::arcs.
std::array<ArcPlan, ARC_SLOTS> arc_plans;

TREVLO_INLINE bool fits_stencil(Radii r) {
    return 4 * (r.x + r.y + 1) <= static_cast<Coord>(STENCIL_PIXELS);
}

TREVLO_INLINE std::size_t radii_index(Radii r) {
    return static_cast<std::size_t>(r.x * STENCIL_RADII + r.y);
}

// Walked outside the drawing's hot path, which only looks the stencil up.
[[gnu::noinline]] const Stencil& fill_stencil(Radii r) {
    const std::size_t slot = next_stencil_slot;
    next_stencil_slot = (slot + 1) % STENCIL_SLOTS;
    Stencil& s = stencils[slot];
    if (s.per_quarter != 0) stencil_slot[radii_index({s.rx, s.ry})] = 0;
    stencil_slot[radii_index(r)] = static_cast<std::uint8_t>(slot + 1);
    std::array<Pixel, STENCIL_PIXELS / 4> quarter;
    std::size_t n = 0;
    walk_quadrant(r.x, r.y, [&](Coord u, Coord v) { quarter[n++] = {u, v}; });
    s.rx = r.x;
    s.ry = r.y;
    s.per_quarter = static_cast<Coord>(n);
    const OutlineOrder order{s.per_quarter};
    for (int q = 0; q < 4; ++q)
        for (std::size_t i = 0; i < n; ++i) {
            const Pixel d = OutlineOrder::offset(q, quarter[i].x, quarter[i].y);
            s.offset[static_cast<std::size_t>(order.position(q, static_cast<Coord>(i)))] =
                static_cast<std::int32_t>(d.y * SCREEN_WIDTH + d.x);
        }
    const auto ordered = s.offset.begin() + s.length();
    std::copy(s.offset.begin(), ordered, s.each.begin());
    std::sort(s.each.begin(), s.each.begin() + s.length());
    s.each_fours = padded_to_fours(
        s.each.data(), std::unique(s.each.begin(), s.each.begin() + s.length()) - s.each.begin());
    return s;
}

// For radii that fit_stencil.
TREVLO_INLINE const Stencil& stencil_of(Radii r) {
    const std::size_t slot = stencil_slot[radii_index(r)];
    return slot != 0 ? stencils[slot - 1] : fill_stencil(r);
}

// Outline positions first .. first + run, counted round the outline, and the end
// points: the arc's pixels, each once.
[[gnu::noinline]] void fill_arc(RememberedOutline& a, ArcPlan& plan, Radii r, float start,
                                float stop) {
    plan = plan_arc(r, start, stop);
    const Stencil& s = stencil_of(r);
    Coord count = 0;
    for (Coord k = plan.first; k <= plan.first + plan.run; ++k)
        a.offset[static_cast<std::size_t>(count++)] =
            s.offset[static_cast<std::size_t>(k % s.length())];
    for (const Pixel end : {plan.start_end, plan.stop_end})
        a.offset[static_cast<std::size_t>(count++)] =
            static_cast<std::int32_t>(end.y * SCREEN_WIDTH + end.x);
    const auto first = a.offset.begin(), last = a.offset.begin() + count;
    std::sort(first, last);
    // In screen order, so the first offset lies in the top row and the last in the bottom
    // one; a row's offsets lie within half a row of its centre column.
    const auto row_of = [](std::int32_t offset) {
        return floor_div(Coord{offset} + SCREEN_WIDTH / 2, SCREEN_WIDTH);
    };
    a.top = row_of(*first);
    a.rows = static_cast<std::uint64_t>(row_of(*(last - 1)) - a.top + 1);
    const auto column_of = [&](std::int32_t offset) {
        return Coord{offset} - row_of(offset) * SCREEN_WIDTH;
    };
    const auto [leftmost, rightmost] = std::minmax_element(
        first, last, [&](std::int32_t a, std::int32_t b) { return column_of(a) < column_of(b); });
    a.left = column_of(*leftmost);
    a.right = column_of(*rightmost);
    a.fours = padded_to_fours(a.offset.data(), std::unique(first, last) - first);
}

// For radii that fit a stencil: the slot of raster::arcs and arc_plans.
std::size_t remembered_arc(Radii r, float start, float stop) {
    const std::uint64_t radii = radii_index(r) + 1;
    const std::uint64_t angles = raster::arc_angles(start, stop);
    const std::size_t slot = raster::arc_slot(radii, angles);
    RememberedOutline& a = raster::arcs[slot];
    if (a.radii != radii || a.angles != angles) {
        a.radii = radii;
        a.angles = angles;
        fill_arc(a, arc_plans[slot], r, start, stop);
    }
    return slot;
}

// The next circle of radius r on the screen is stored where it is drawn, from its
// stencil's pixels: once for each radius.
[[gnu::noinline]] void remember_circle(Coord r, const Stencil& s) {
    RememberedOutline& c = raster::circles[static_cast<std::size_t>(r)];
    const auto radii = static_cast<std::uint64_t>(radii_index({r, r}) + 1);
    if (c.radii == radii) return;
    c.radii = radii;
    c.angles = 0;
    c.fours = s.each_fours;
    c.top = c.left = -r;
    c.rows = static_cast<std::uint64_t>(2 * r + 1);
    c.right = r;
    std::copy_n(s.each.begin(), 4 * s.each_fours, c.offset.begin());
}

// The outline pixel by pixel, each looked at: for outlines the edge cuts or too
// large to remember.
void walk_arc(Pixel c, Radii r, const ArcPlan& plan, std::uint8_t ink) {
    const OutlineOrder order{plan.per_quarter};
    Coord i = 0;
    walk_quadrant(r.x, r.y, [&](Coord u, Coord v) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const Coord along =
                (order.position(quarter, i) - plan.first + order.length()) % order.length();
            const Pixel d = OutlineOrder::offset(quarter, u, v);
            if (along <= plan.run) plot(c.x + d.x, c.y + d.y, ink);
        }
        ++i;
    });
    plot(c.x + plan.start_end.x, c.y + plan.start_end.y, ink);
    plot(c.x + plan.stop_end.x, c.y + plan.stop_end.y, ink);
}

} // namespace

ScreenBuffer& screen() {
    return the_screen;
}

RowSet RowSet::every_row() {
    RowSet all;
    for (std::size_t y = 0; y < SCREEN_HEIGHT; ++y)
        all.words[y / 64] |= std::uint64_t{1} << (y % 64);
    return all;
}

bool RowSet::empty() const {
    return std::all_of(words.begin(), words.end(), [](std::uint64_t w) { return w == 0; });
}

DrawnParts DrawnParts::everything() {
    DrawnParts all;
    all.bands.fill(EVERY_BAND);
    return all;
}

DrawnParts DrawnParts::of_rows(const RowSet& rows) {
    DrawnParts parts;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        if (rows.has(y)) parts.bands[static_cast<std::size_t>(y)] = EVERY_BAND;
    return parts;
}

RowSet DrawnParts::rows() const {
    RowSet rows;
    for (std::size_t y = 0; y < SCREEN_HEIGHT; ++y)
        rows.words[y / 64] |= std::uint64_t{bands[y] != 0} << (y % 64);
    return rows;
}

DrawnParts take_drawn_parts(const ScreenBuffer& buffer) {
    if (&buffer != &the_screen) return DrawnParts::everything();
    DrawnParts drawn;
    for (std::size_t band = 0; band < DRAWN_BANDS; ++band) {
        auto& flags = raster::drawn_row_flags[band];
        for (std::size_t y = 0; y < SCREEN_HEIGHT; ++y)
            drawn.bands[y] |= static_cast<std::uint8_t>(flags[y] << band);
        flags.fill(0);
    }
    return drawn;
}

RowSet take_drawn_rows(const ScreenBuffer& buffer) {
    return take_drawn_parts(buffer).rows();
}

void mark_drawn_rows(int top, int bottom) {
    mark_drawn_block(0, top, SCREEN_WIDTH - 1, bottom);
}

void mark_drawn_block(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SCREEN_WIDTH - 1);
    bottom = std::min(bottom, SCREEN_HEIGHT - 1);
    if (left <= right && top <= bottom) mark_block(left, top, right, bottom);
}

Cursor graphics_cursor() {
    return cursor;
}

void centre_graphics_cursor() {
    cursor = {SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2};
}

void raster::draw_pixel_elsewhere(Point p, int colour) {
    const Pixel at = resolve(p, cursor_pixel());
    plot(at.x, at.y, colour_index(colour));
    move_cursor(at);
}

void raster::draw_line_elsewhere(Point from, Point to, int colour) {
    const Pixel a = resolve(from, cursor_pixel());
    const Pixel b = resolve(to, a);
    draw_segment(a, b, colour_index(colour));
    move_cursor(b);
}

void draw_box(Point corner1, Point corner2, int colour) {
    const Pixel a = resolve(corner1, cursor_pixel());
    const Pixel b = resolve(corner2, a);
    const Coord left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const Coord top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const std::uint8_t c = colour_index(colour);
    draw_segment({left, top}, {right, top}, c);
    draw_segment({left, bottom}, {right, bottom}, c);
    draw_segment({left, top}, {left, bottom}, c);
    draw_segment({right, top}, {right, bottom}, c);
    move_cursor(b);
}

namespace {
// A whole outline of these radii around the point: the centre rounded, the cursor
// moved there, then nothing if off the screen, its stored pixels if wholly on it.
TREVLO_INLINE void draw_outline(Pixel c, Radii r, int colour) {
    move_cursor(c);
    if (!r.drawable() || outline_misses_screen(c, r)) return;
    const std::uint8_t ink = colour_index(colour);
    if (fits_stencil(r) && outline_within_screen(c, r)) {
        const Stencil& s = stencil_of(r);
        raster::store_fours(pixel_at(c.x, c.y), s.each.data(),
                            static_cast<std::size_t>(s.each_fours), ink);
        mark_block(c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y);
        if (r.x == r.y) remember_circle(r.x, s);
        return;
    }
    walk_outline(r, [&](Coord dx, Coord dy) { plot(c.x + dx, c.y + dy, ink); });
}
} // namespace

void raster::draw_circle_elsewhere(Point centre, float radius, int colour) {
    const Pixel c = resolve(centre, cursor_pixel());
    const Coord r = rounded(radius);
    draw_outline(c, {r, r}, colour);
}

void draw_ellipse(Point centre, float radius, int colour, float aspect) {
    draw_outline(resolve(centre, cursor_pixel()), ellipse_radii(radius, aspect), colour);
}

void raster::draw_arc_elsewhere(Point centre, float radius, int colour, float start, float stop,
                                float aspect) {
    const Pixel c = resolve(centre, cursor_pixel());
    move_cursor(c);
    const Radii r = ellipse_radii(radius, aspect);
    if (!r.drawable() || outline_misses_screen(c, r)) return;
    const std::uint8_t ink = colour_index(colour);
    if (fits_stencil(r)) {
        const std::size_t slot = remembered_arc(r, start, stop);
        if (!outline_within_screen(c, r)) return walk_arc(c, r, arc_plans[slot], ink);
        const RememberedOutline& a = raster::arcs[slot];
        raster::store_fours(pixel_at(c.x, c.y), a.offset.data(), static_cast<std::size_t>(a.fours),
                            ink);
        mark_block(c.x + a.left, c.y + a.top, c.x + a.right,
                   c.y + a.top + static_cast<Coord>(a.rows) - 1);
        return;
    }
    walk_arc(c, r, plan_arc(r, start, stop), ink);
}

} // namespace trevlo
