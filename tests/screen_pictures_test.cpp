// Every drawing primitive pixel for pixel against pictures captured once and kept in
// screen_pictures.inc: lines of every octant and length, clipped at every edge and
// from far off in the 16-bit range, boxes in either corner order, circles, ellipses
// and arcs of every kind the game draws, text, and the game's own shapes. A faster
// rasteriser must draw exactly these pictures.
//
// To capture the pictures anew (only when a picture is meant to change), run
//   TREVLO_CAPTURE_PICTURES=tests/screen_pictures.inc build/trevlo3_tests
//       --gtest_filter='ScreenPictures.*'
// and look at what changed before keeping it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame/ball.h"
#include "frame/helicopters.h"
#include "frame/lights.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "world/world.h"

namespace trevlo {
namespace {

// The field order is also the format of a row in the table: the capture run prints name, lit count
// and hash in this order, so reordering the fields means changing its fprintf format as well.
struct Captured {
    const char* group;
    std::uint32_t lit;
    std::uint64_t hash;
};

// The rows are pasted in at compile time and the array takes its length from them. A freshly
// captured file therefore counts for the comparison only once the tests are rebuilt.
constexpr Captured CAPTURED[] = {
#include "screen_pictures.inc"
};

// Each comparison with a NaN other than != is false, so a clipping test written as "outside if
// below or above" lets it through. That is why it is fed to lines, circles and arcs alongside the
// infinities.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Folds each drawing of a group into one hash: its lit pixels with their colours,
// then the graphics cursor it left. Each drawing starts on a blank screen, and the
// pixels it lit are blanked again as they are read.
class Recorder {
  public:
    // Call this once after each picture. It takes the final state of the screen in index order, so
    // the order in which a primitive sets its pixels does not matter, only which ones end up lit
    // and in what colour.
    void drawn() {
        auto& pixels = screen().pixels;
        // Eight pixels are looked at together, since most pictures light little of the screen.
        // This needs a pixel count divisible by eight and one byte per pixel; otherwise the copy
        // would run past the end or skip pixels.
        for (std::size_t i = 0; i < pixels.size(); i += 8) {
            std::uint64_t word;
            // memcpy avoids reading the pixels through a pointer of another type. The word is only
            // compared with zero, so the byte order of the machine has no influence on the hash.
            std::memcpy(&word, &pixels[i], 8);
            if (word == 0) continue;
            for (std::size_t k = i; k < i + 8; ++k) {
                if (pixels[k] == 0) continue;
                // Index and colour share one value, the colour in the low eight bits: pixel 5 in
                // colour 3 folds as 5 * 256 + 3 = 1283. The same shape one pixel further on, or in
                // another colour, so gives another hash.
                fold(k << 8 | pixels[k]);
                // Blanking while reading saves clearing the whole screen between the many
                // drawings. It also means that a second call for the same picture would find no
                // lit pixels and fold only the cursor.
                pixels[k] = 0;
                ++lit_;
            }
        }
        // The cursor is folded even when nothing was lit, so a drawing wholly off the screen is
        // still checked for where it leaves the cursor. Relative points of a following drawing
        // start from there.
        const Cursor c = graphics_cursor();
        fold(static_cast<std::uint32_t>(c.x));
        fold(static_cast<std::uint32_t>(c.y));
        ++drawings_;
    }

    // The colours run through 1..15 and a few beyond, which keep their low four bits.
    int ink() {
        // Eighteen entries, taken in turn by a counter that starts at 0 in each new Recorder.
        // Since each group gets its own Recorder, adding a drawing to one group shifts the colours
        // of its later drawings but leaves the other groups' pictures alone.
        constexpr int INKS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, -1, 255};
        return INKS[next_ink_++ % std::size(INKS)];
    }

    // Kept beside the hash to make a failure easier to read: a different count means more or fewer
    // pixels were lit, while an equal count with a different hash points to position, colour or
    // cursor.
    std::uint32_t lit() const { return lit_; }
    std::uint64_t hash() const { return hash_; }
    int drawings() const { return drawings_; }

  private:
    // FNV-1a over the eight bytes of each value.
    void fold(std::uint64_t v) {
        // The low byte goes first, picked out by shifting, which gives the same hash on machines
        // of either byte order. Eight bytes are folded even for small values, so the borders
        // between values stay fixed.
        for (int b = 0; b < 8; ++b) {
            hash_ ^= (v >> (8 * b)) & 0xFFu;
            // The product is meant to overflow: unsigned arithmetic keeps it modulo 2 to the 64th,
            // as this hash requires.
            hash_ *= 0x100000001B3ull;
        }
    }

    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::uint32_t lit_ = 0;
    int drawings_ = 0;
    std::size_t next_ink_ = 0;
};

// A circle of negative radius draws nothing and leaves the cursor at its centre.
void cursor_to(float x, float y) {
    // Used to place the cursor before a relative point without lighting a pixel, so no drawn() is
    // needed between this call and the drawing under test.
    draw_circle(at(x, y), -1.0f, 0);
}

using Draws = std::function<void(Recorder&)>;
// A group holds its drawings as a function to be run later. Building the list draws nothing, which
// lets the second test compare names without opening the screen. The name is the key into the
// captured table and has to be unique.
struct Group {
    std::string name;
    Draws draws;
};

// ---------------------------------------------------------------- points to draw between

// Around and across every edge and corner: the clipping cases.
const float EDGE_COORDS_X[] = {-300, -2, -1, 0, 1, 2, 320, 637, 638, 639, 640, 641, 900};
// Both lists have 13 values, so their grid has 169 points. Each has the first and last visible
// coordinate, 0 and 639 or 479, with two neighbours on either side, then one value well inside and
// one far out at each end.
const float EDGE_COORDS_Y[] = {-300, -2, -1, 0, 1, 2, 240, 477, 478, 479, 480, 481, 700};
// Far off, to the ends of the 16-bit range.
const float FAR_COORDS[] = {-32768, -32767, -20000, -1000, -1,    0,
                            300,    639,    640,    1000,  20000, 32767};

struct XY {
    float x, y;
};
// The y values run fastest: with the edge lists the first two points are (-300, -300) and (-300,
// -2). The order counts, because the drawings of a group are folded one after another into a
// single hash.
std::vector<XY> grid(const float* xs, std::size_t nx, const float* ys, std::size_t ny) {
    std::vector<XY> points;
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < ny; ++j) points.push_back({xs[i], ys[j]});
    return points;
}

// Directions into every octant, onto both axes and diagonals, and the slopes near them.
const XY DIRECTIONS[] = {{30, 7},   {7, 30},   {-7, 30},  {-30, 7},   {-30, -7}, {-7, -30},
                         {7, -30},  {30, -7},  {30, 0},   {0, 30},    {-30, 0},  {0, -30},
                         {30, 30},  {-30, 30}, {30, -30}, {-30, -30}, {30, 29},  {29, 30},
                         {-30, 29}, {3, 1},    {1, 3},    {-3, -1},   {2, -1},   {-1, 2},
                         {31, 15},  {15, 31},  {-31, 16}, {16, -31}};
// Factors applied to the directions. For a direction of 30 the three smallest give about 1, 2 and
// 3 pixels, where rounding decides the whole shape, and the largest gives 300, which leaves the
// screen from the starts near an edge.
const float LENGTHS[] = {0.034f, 0.067f, 0.1f, 0.27f, 1, 3.3f, 10};

// Pcg32 numbers as coordinates in [low, high), as fractions with halves, and as angles.
struct Numbers {
    // One stream feeds all the methods below, so each number taken moves those after it. Adding,
    // dropping or reordering a draw within a group changes the rest of that group's picture, but
    // not other groups, which seed their own.
    Pcg32 random;
    explicit Numbers(std::uint64_t seed) : random(seed) {}
    // The remainder is taken unsigned, so the span must be above zero, and high itself is not
    // reached. With -32768 and 32768 the span is 65536 and the largest result is 32767.
    float whole(int low, int high) {
        return static_cast<float>(
            low + static_cast<int>(random.next_u32() % static_cast<std::uint32_t>(high - low)));
    }
    // Quarters, so halves come up often.
    float quarters(int low, int high) { return whole(4 * low, 4 * high) / 4.0f; }
    // Takes one number from the stream, as whole() and quarters() do, so swapping one of them for
    // another changes this value but not the place of the later ones.
    float fraction(float low, float high) { return low + (high - low) * random.next_float(); }
    // x first, then y: draws in a fixed order, whatever order a compiler evaluates a
    // call's arguments in.
    XY point(float (Numbers::*pick)(int, int), XY low, XY high) {
        // pick chooses between whole() and quarters(). The limits are cut to integers on the way,
        // so a fractional bound would lose its fraction.
        const float x = (this->*pick)(static_cast<int>(low.x), static_cast<int>(high.x));
        const float y = (this->*pick)(static_cast<int>(low.y), static_cast<int>(high.y));
        return {x, y};
    }
};

// Lines between points drawn by pick within low..high, one after the other.
void random_lines(Recorder& r, std::uint64_t seed, int count, float (Numbers::*pick)(int, int),
                  XY low, XY high) {
    // The generator is seeded here, so a group draws the same lines on each run, whichever groups
    // ran before it.
    Numbers n(seed);
    for (int i = 0; i < count; ++i) {
        // The two ends are separate statements for the same reason as x and y in point(): as
        // arguments of draw_line their order would be up to the compiler.
        const XY a = n.point(pick, low, high);
        const XY b = n.point(pick, low, high);
        draw_line(at(a.x, a.y), at(b.x, b.y), r.ink());
        r.drawn();
    }
}

// ---------------------------------------------------------------- lines and pixels

void lines_between(Recorder& r, const std::vector<XY>& points) {
    // Takes all ordered pairs, so each line is drawn in both directions and each point also to
    // itself. The 169 edge points give 28561 lines and the 144 far ones 20736.
    for (const XY& a : points)
        for (const XY& b : points) {
            draw_line(at(a.x, a.y), at(b.x, b.y), r.ink());
            r.drawn();
        }
}

std::vector<Group> line_groups() {
    std::vector<Group> groups;
    groups.push_back({"lines in every octant, short and long, both ways", [](Recorder& r) {
                          // Middle of the screen, two places near corners, and one with a half in
                          // x near the bottom. From (5, 5) a direction of (-30, -7) at length 1
                          // ends at (-25, -2), so this group clips as well.
                          const XY starts[] = {{320, 240}, {5, 5}, {600, 20}, {17.5f, 470}};
                          for (const XY& s : starts)
                              for (const XY& d : DIRECTIONS)
                                  for (float k : LENGTHS) {
                                      const XY e{s.x + d.x * k, s.y + d.y * k};
                                      draw_line(at(s.x, s.y), at(e.x, e.y), r.ink());
                                      r.drawn();
                                      // The same line from its other end. The way back may round
                                      // to other pixels and leaves the cursor at the opposite end,
                                      // so it gets a picture of its own.
                                      draw_line(at(e.x, e.y), at(s.x, s.y), r.ink());
                                      r.drawn();
                                  }
                      }});
    groups.push_back({"lines of one pixel and points", [](Recorder& r) {
                          const XY spots[] = {{0, 0},     {639, 479},   {320, 240},   {-1, 5},
                                              {640, 5},   {5, -1},      {5, 480},     {-32768, 0},
                                              {0, 32767}, {2.5f, 3.5f}, {-0.5f, 0.5f}};
                          for (const XY& s : spots)
                              for (int dx = -1; dx <= 1; ++dx)
                                  for (int dy = -1; dy <= 1; ++dy) {
                                      // Nine lines per spot: the point itself and its eight
                                      // neighbours. At the spots with -32768 and 32767 a step of
                                      // one goes just past the 16-bit range, to -32769 or 32768.
                                      draw_line(at(s.x, s.y), at(s.x + dx, s.y + dy), r.ink());
                                      r.drawn();
                                  }
                      }});
    groups.push_back({"lines between points around every edge and corner", [](Recorder& r) {
                          lines_between(r, grid(EDGE_COORDS_X, std::size(EDGE_COORDS_X),
                                                EDGE_COORDS_Y, std::size(EDGE_COORDS_Y)));
                      }});
    groups.push_back({"lines from far off in the 16-bit range", [](Recorder& r) {
                          lines_between(r, grid(FAR_COORDS, std::size(FAR_COORDS), FAR_COORDS,
                                                std::size(FAR_COORDS)));
                      }});
    groups.push_back({"lines beyond the 16-bit range and not a number", [](Recorder& r) {
                          // Values on both sides of the 16-bit limits, the infinities and a NaN,
                          // with 100 as the one ordinary partner. The first line of each pair puts
                          // them in x at both ends, the second in y at the start and x at the end.
                          const float odd[] = {-1e30f,   -INFINITE, -70000,       70000,
                                               INFINITE, 1e30f,     NOT_A_NUMBER, 100};
                          for (float a : odd)
                              for (float b : odd) {
                                  draw_line(at(a, 100), at(b, 300), r.ink());
                                  r.drawn();
                                  draw_line(at(200, a), at(b, 250), r.ink());
                                  r.drawn();
                              }
                      }});
    groups.push_back({"lines with halves and fractions", [](Recorder& r) {
                          random_lines(r, 11, 3000, &Numbers::quarters, {-20, -20}, {660, 500});
                      }});
    groups.push_back({"relative lines and chains", [](Recorder& r) {
                          Numbers n(12);
                          for (int i = 0; i < 2000; ++i) {
                              const XY cursor = n.point(&Numbers::whole, {-50, -50}, {690, 530});
                              cursor_to(cursor.x, cursor.y);
                              // The two remainders give the four combinations of absolute and
                              // relative ends within each six rounds: for i = 0 only the first is
                              // relative, for 1 only the second, for 2 both, for 3 neither.
                              const bool first_relative = i % 2 == 0, second_relative = i % 3 != 0;
                              const float x1 = n.quarters(-40, 40), y1 = n.quarters(-40, 40);
                              const float x2 = n.quarters(-60, 60), y2 = n.quarters(-60, 60);
                              // The same offsets serve either as a step from the cursor or as a
                              // place around (320, 240), so the numbers taken from the stream do
                              // not depend on the case chosen.
                              const Point a =
                                  first_relative ? step(x1, y1) : at(x1 + 320, y1 + 240);
                              const Point b =
                                  second_relative ? step(x2, y2) : at(x2 + 300, y2 + 200);
                              draw_line(a, b, r.ink());
                              const XY move = n.point(&Numbers::quarters, {-5, -5}, {5, 5});
                              const XY offset = n.point(&Numbers::quarters, {-20, -20}, {20, 20});
                              // Starts from wherever the line before left the cursor. Both lines
                              // are recorded as one picture, so a wrong cursor after the first
                              // also shows up as moved pixels in the second.
                              draw_line(step(move.x, move.y), step(offset.x, offset.y), r.ink());
                              r.drawn();
                          }
                      }});
    groups.push_back({"random lines near the screen", [](Recorder& r) {
                          random_lines(r, 13, 4000, &Numbers::whole, {-700, -500}, {1340, 980});
                      }});
    groups.push_back({"random short lines, as rain, snow and rotors", [](Recorder& r) {
                          Numbers n(14);
                          for (int i = 0; i < 4000; ++i) {
                              const float x = n.whole(-20, 660), y = n.whole(-20, 500);
                              // Fractional offsets from a whole starting point give slopes that
                              // the tables above do not hold, in lines of at most 15 pixels along
                              // each axis.
                              const float dx = n.fraction(-15, 15), dy = n.fraction(-15, 15);
                              draw_line(at(x, y), at(x + dx, y + dy), r.ink());
                              r.drawn();
                          }
                      }});
    groups.push_back(
        {"random lines over the whole 16-bit range", [](Recorder& r) {
             random_lines(r, 15, 4000, &Numbers::whole, {-32768, -32768}, {32768, 32768});
         }});
    groups.push_back({"pixels on, near and off the screen", [](Recorder& r) {
                          for (const XY& p : grid(EDGE_COORDS_X, std::size(EDGE_COORDS_X),
                                                  EDGE_COORDS_Y, std::size(EDGE_COORDS_Y))) {
                              draw_pixel(at(p.x, p.y), r.ink());
                              r.drawn();
                              // Moves each point onto halves, where the direction of rounding
                              // shows: from (0, 0) it becomes (0.5, -0.5), right at the corner of
                              // the screen.
                              draw_pixel(at(p.x + 0.5f, p.y - 0.5f), r.ink());
                              r.drawn();
                              cursor_to(p.x, p.y);
                              // The same grid through a relative point. From a cursor at x = -2
                              // the step lands on -0.5, so this covers the rounding of a sum of
                              // cursor and step beside the edge.
                              draw_pixel(step(1.5f, -2.5f), r.ink());
                              r.drawn();
                          }
                      }});
    return groups;
}

// ---------------------------------------------------------------- boxes

std::vector<Group> box_groups() {
    std::vector<Group> groups;
    groups.push_back(
        {"boxes between points around every edge, either corner order", [](Recorder& r) {
             const float xs[] = {-50, -1, 0, 1, 100, 638, 639, 640, 700};
             const float ys[] = {-50, -1, 0, 1, 100, 478, 479, 480, 700};
             const auto points = grid(xs, std::size(xs), ys, std::size(ys));
             // All ordered pairs of the 81 points, 6561 boxes. Among them are boxes with no width
             // or no height, and each pair of corners comes in both orders.
             for (const XY& a : points)
                 for (const XY& b : points) {
                     draw_box(at(a.x, a.y), at(b.x, b.y), r.ink());
                     r.drawn();
                 }
         }});
    groups.push_back({"boxes from far off", [](Recorder& r) {
                          const auto points = grid(FAR_COORDS, std::size(FAR_COORDS), FAR_COORDS,
                                                   std::size(FAR_COORDS));
                          for (const XY& a : points)
                              for (const XY& b : points) {
                                  draw_box(at(a.x, a.y), at(b.x, b.y), r.ink());
                                  r.drawn();
                              }
                      }});
    groups.push_back({"random boxes with halves, some relative", [](Recorder& r) {
                          Numbers n(21);
                          for (int i = 0; i < 3000; ++i) {
                              const XY cursor = n.point(&Numbers::whole, {0, 0}, {640, 480});
                              cursor_to(cursor.x, cursor.y);
                              // A relative corner is taken from a small range, since it is an
                              // offset, and an absolute one from a range a little larger than the
                              // screen. Both branches take two numbers, so the stream stays in
                              // step.
                              const XY a =
                                  i % 4 == 0 ? n.point(&Numbers::quarters, {-30, -30}, {30, 30})
                                             : n.point(&Numbers::quarters, {-40, -40}, {680, 520});
                              const XY b =
                                  i % 3 == 0 ? n.point(&Numbers::quarters, {-90, -90}, {90, 90})
                                             : n.point(&Numbers::quarters, {-40, -40}, {680, 520});
                              // The conditions must match those used to pick a and b above, or an
                              // offset would be used as a position. In rounds divisible by 12 both
                              // corners are relative.
                              draw_box(i % 4 == 0 ? step(a.x, a.y) : at(a.x, a.y),
                                       i % 3 == 0 ? step(b.x, b.y) : at(b.x, b.y), r.ink());
                              r.drawn();
                          }
                      }});
    return groups;
}

// ---------------------------------------------------------------- circles, ellipses, arcs

const float RADII[] = {0,  0.5f, 1,  1.5f, 2,  2.5f, 3,  3.5f, 4,   5,   6,      7,   8,   9,   10,
                       12, 16,   18, 20,   25, 33,   40, 64,   100, 101, 239.5f, 240, 300, 1000};
// On the screen, near each edge and corner, and off it by a little and a lot.
const XY CENTRES[] = {{320, 240}, {320.5f, 239.5f}, {3, 240},     {636, 240},
                      {320, 2},   {320, 477},       {0, 0},       {639, 479},
                      {-5, 100},  {645, 300},       {200, -6},    {200, 486},
                      {-30, -30}, {-1000, 240},     {320, 32767}, {-32768, -32768}};
const float ASPECTS[] = {0.1f, 0.25f, 1.0f / 3.0f, 0.5f, 0.7f, 0.99f, 1, 1.01f, 1.5f, 2, 3, 10};

std::vector<Group> outline_groups() {
    std::vector<Group> groups;
    groups.push_back({"circles of every radius at every kind of centre", [](Recorder& r) {
                          // 16 centres with 29 radii, 464 circles. Some pairs just reach an edge:
                          // radius 1000 around (-1000, 240) comes to x = 0, and radius 240 around
                          // (320, 240) comes to y = 0.
                          for (const XY& c : CENTRES)
                              for (float radius : RADII) {
                                  draw_circle(at(c.x, c.y), radius, r.ink());
                                  r.drawn();
                              }
                      }});
    groups.push_back({"circles of odd and huge radii, not a number", [](Recorder& r) {
                          const float odd[] = {-1,    -0.6f, 32767,    32768,
                                               40000, 1e30f, INFINITE, NOT_A_NUMBER};
                          for (float radius : odd) {
                              draw_circle(at(320, 240), radius, r.ink());
                              r.drawn();
                          }
                          // Here the centre is the odd value and the radius an ordinary one, which
                          // the loop above does not cover.
                          draw_circle(at(NOT_A_NUMBER, 100), 5, r.ink());
                          r.drawn();
                      }});
    // One group per aspect, so a failure names the aspect that changed. The names carry six
    // decimals, 0.333333 for a third; a new aspect must differ from the others within those digits
    // to keep its name unique.
    for (float aspect : ASPECTS)
        groups.push_back({"ellipses of aspect " + std::to_string(aspect), [aspect](Recorder& r) {
                              // aspect is captured by value because the function runs long after
                              // this loop has ended; a reference would point to a variable that no
                              // longer exists.
                              for (const XY& c : CENTRES)
                                  for (float radius : RADII) {
                                      draw_ellipse(at(c.x, c.y), radius, r.ink(), aspect);
                                      r.drawn();
                                  }
                              // Radii whose products round on halves: 5.4 x 0.5 is 2.7.
                              for (float radius = 0.25f; radius < 12; radius += 0.25f) {
                                  draw_ellipse(at(100, 100), radius, r.ink(), aspect);
                                  r.drawn();
                              }
                          }});
    groups.push_back({"random ellipses", [](Recorder& r) {
                          Numbers n(31);
                          for (int i = 0; i < 3000; ++i) {
                              const XY c = n.point(&Numbers::quarters, {-40, -40}, {680, 520});
                              // Quarters from 0 up to 59.75. Radius 0 can come up, and the aspects
                              // on both sides of 1 give flat and tall shapes.
                              const float radius = n.quarters(0, 60);
                              const float aspect = n.fraction(0.05f, 4);
                              draw_ellipse(at(c.x, c.y), radius, r.ink(), aspect);
                              r.drawn();
                          }
                      }});
    return groups;
}

// Arc ends at the game's angles, around them, beyond a whole turn and odd values.
const float ANGLES[] = {0,
                        ANGLE_EIGHTH_PI,
                        ANGLE_QUARTER_PI,
                        1.0f,
                        ANGLE_HALF_PI,
                        ANGLE_HALF_PI - 1.0f,
                        ANGLE_HALF_PI + 1.0f,
                        2.5f,
                        ANGLE_PI,
                        ANGLE_PI + 0.0001f,
                        4.0f,
                        ANGLE_UP,
                        5.5f,
                        ANGLE_TWO_PI,
                        6.2831855f,
                        7.0f,
                        100.0f,
                        -1.0f,
                        NOT_A_NUMBER,
                        INFINITE};
const float ARC_RADII[] = {0, 1, 2, 2.5f, 3, 3.5f, 5, 6, 8, 9, 16, 40, 150};
// Six aspects with 13 radii make 78 groups, each with the 400 pairs of start and stop angles,
// 31200 arcs in all. Adding one angle changes the pictures of all 78.
const float ARC_ASPECTS[] = {1, 1.0f / 3.0f, 0.5f, 2, 0.25f, 3};

std::vector<Group> arc_groups() {
    std::vector<Group> groups;
    for (float aspect : ARC_ASPECTS)
        for (float radius : ARC_RADII)
            groups.push_back(
                {"arcs of radius " + std::to_string(radius) + " aspect " + std::to_string(aspect),
                 [radius, aspect](Recorder& r) {
                     // The pairs include equal angles and a stop before the start, so arcs that
                     // run through angle 0 are covered too.
                     for (float start : ANGLES)
                         for (float stop : ANGLES) {
                             draw_arc(at(320, 240), radius, r.ink(), start, stop, aspect);
                             r.drawn();
                         }
                 }});
    groups.push_back(
        {"arcs clipped and off the screen", [](Recorder& r) {
             for (const XY& c : CENTRES)
                 for (float start : {0.0f, ANGLE_HALF_PI, ANGLE_PI, ANGLE_UP, 1.0f})
                     for (float stop : {0.0f, ANGLE_HALF_PI, ANGLE_PI, ANGLE_UP, 5.0f}) {
                         // A fixed radius of 20 suits the centres, several of which lie closer
                         // than that to an edge or corner, so the arc is cut there at different
                         // places for each pair of angles.
                         draw_arc(at(c.x, c.y), 20, r.ink(), start, stop, 0.5f);
                         r.drawn();
                     }
         }});
    groups.push_back({"random arcs", [](Recorder& r) {
                          Numbers n(41);
                          for (int i = 0; i < 3000; ++i) {
                              // Odd rounds take one number more than even ones. Changing which
                              // rounds use aspect 1 would therefore change the arcs after them as
                              // well.
                              const float aspect = i % 2 == 0 ? 1.0f : n.fraction(0.1f, 4);
                              const XY c = n.point(&Numbers::quarters, {-20, -20}, {660, 500});
                              const float radius = n.quarters(0, 40);
                              // Up to 7, a little over a whole turn of about 6.28, and with no
                              // order between the two, so a stop below the start comes up often.
                              const float start = n.fraction(0, 7), stop = n.fraction(0, 7);
                              draw_arc(at(c.x, c.y), radius, r.ink(), start, stop, aspect);
                              r.drawn();
                          }
                      }});
    return groups;
}

// ---------------------------------------------------------------- text and the game's shapes

std::vector<Group> text_and_game_groups() {
    std::vector<Group> groups;
    groups.push_back({"every character in every colour", [](Recorder& r) {
                          // Runs past 15 to 16 and 17 to cover colour numbers beyond the palette
                          // used elsewhere.
                          for (int colour = 0; colour < 18; ++colour) {
                              for (int row = 1; row <= 30; row += 7) {
                                  std::string bytes;
                                  // The 256 bytes start elsewhere in each row and colour, so a
                                  // character is seen in different places: row 1 in colour 0
                                  // starts with byte 1, row 8 with byte 8.
                                  for (int b = 0; b < 256; ++b)
                                      bytes += static_cast<char>((b + row + colour) % 256);
                                  set_text_colour(colour);
                                  locate(row, 1 + colour);
                                  print_text(bytes, LineEnd::stay);
                              }
                              // One record for the five rows of text together, 18 pictures for the
                              // group.
                              r.drawn();
                          }
                          reset_text();
                      }});
    groups.push_back({"faces of every size looking every way", [](Recorder& r) {
                          for (int16 s = 1; s <= 40; ++s)
                              for (float t = 0; t < 7; t += 0.7f) {
                                  // Two declarations in one statement are evaluated from left to
                                  // right, so the face gets the first ink and the eyes the next.
                                  // As two arguments of the call their order would not be fixed.
                                  const int colour = r.ink(), eyes = r.ink();
                                  // The place moves with the size, from (111, 59) for size 1 to
                                  // (540, 410) for size 40.
                                  draw_face(wrap16(100 + 11 * s), wrap16(50 + 9 * s), s, t, colour,
                                            eyes);
                                  r.drawn();
                              }
                      }});
    groups.push_back({"searchlight beams", [](Recorder& r) {
                          // Runs from just below half a turn to just above a whole one, so that
                          // the beams close to level on both sides are included.
                          for (float a = ANGLE_PI - 0.1f; a < ANGLE_TWO_PI + 0.1f; a += 0.03f) {
                              draw_beam(300, 400, a, r.ink());
                              r.drawn();
                              draw_beam(-20, 300, a, r.ink());
                              r.drawn();
                          }
                      }});
    groups.push_back({"helicopters facing either way", [](Recorder& r) {
                          HELECOPTER h{};
                          for (int i = 0; i < 200; ++i) {
                              // X runs from -30 to 1363 and Y twice from -10 to 485, so the shape
                              // crosses the edges and later rounds lie far to the right of the
                              // screen.
                              h.X = wrap16(-30 + 7 * i);
                              h.Y = wrap16(-10 + 5 * (i % 100));
                              // The sign alternates from round to round, so both ways of facing
                              // are drawn along the whole path.
                              h.XV = i % 2 == 0 ? int16{2} : int16{-3};
                              h.A = 0.37f * static_cast<float>(i);
                              draw_helecopter(h, 0, 0, 0, r.ink());
                              r.drawn();
                          }
                      }});
    return groups;
}

// The order here is the order of the rows in a captured file. Comparison goes by name, so moving a
// group does not break it.
std::vector<Group> all_groups() {
    std::vector<Group> all;
    for (auto make : {line_groups, box_groups, outline_groups, arc_groups, text_and_game_groups})
        for (Group& g : make()) all.push_back(std::move(g));
    return all;
}

// Gives the first row with this name, or null if there is none; the caller decides whether that is
// an error. The pointer refers to the constant table and stays valid.
const Captured* captured(const std::string& name) {
    for (const Captured& c : CAPTURED)
        if (name == c.group) return &c;
    return nullptr;
}

TEST(ScreenPictures, EveryShapeDrawsExactlyItsCapturedPicture) {
    const char* capture_to = std::getenv("TREVLO_CAPTURE_PICTURES");
    // Opening for writing empties the file at once. The comparison below still works when that is
    // the table's own file, since the old rows are compiled in.
    std::FILE* out = capture_to != nullptr ? std::fopen(capture_to, "w") : nullptr;
    if (capture_to != nullptr) {
        ASSERT_NE(out, nullptr) << capture_to;
    }
    open_screen();
    int drawings = 0;
    for (const Group& g : all_groups()) {
        Recorder r;
        g.draws(r);
        drawings += r.drawings();
        // Written before the comparison, so a changed picture still gets its new row. The output
        // is C++ source: the name goes out unescaped, so it must hold no quote or backslash, and
        // the cast makes the hash match its format on each platform.
        if (out != nullptr)
            std::fprintf(out, "{\"%s\", %u, 0x%016llXull},\n", g.name.c_str(), r.lit(),
                         static_cast<unsigned long long>(r.hash()));
        const Captured* c = captured(g.name);
        // A new group has no row yet, which is expected while capturing. Groups that have one are
        // still compared, so a capture run reports as failures exactly those pictures that
        // changed.
        if (c == nullptr && out != nullptr) continue;
        ASSERT_NE(c, nullptr) << "no captured picture for: " << g.name;
        EXPECT_EQ(r.lit(), c->lit) << g.name;
        EXPECT_EQ(r.hash(), c->hash) << g.name;
    }
    if (out != nullptr) std::fclose(out);
    // The lists above come to a little under 144000 drawings. A loop that became empty by mistake
    // would be captured as a valid picture; this bound catches the loss of a large one, such as
    // the 20736 boxes from far off.
    EXPECT_GT(drawings, 140000);
}

// The captured table covers every group, and no group twice.
TEST(ScreenPictures, EveryGroupHasOneCapturedPicture) {
    const auto groups = all_groups();
    // Catches rows left over from a group that was removed, which the loop below would not notice
    // because it starts from the groups.
    EXPECT_EQ(groups.size(), std::size(CAPTURED));
    for (const Group& g : groups) {
        int found = 0;
        // Counts matches instead of using captured(), which stops at the first and would hide a
        // duplicate. A new group fails here even in a capture run, until the tests are rebuilt
        // with its row.
        for (const Captured& c : CAPTURED) found += g.name == c.group ? 1 : 0;
        EXPECT_EQ(found, 1) << g.name;
    }
}

} // namespace
} // namespace trevlo
