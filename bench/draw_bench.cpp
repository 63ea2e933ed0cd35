// Each drawing primitive at the sizes the game draws it: rain streaks and beam
// edges, windows, ring fragments and tokens, lamps, noses and springs, a text row;
// and every shape of the game against its floor, the cost of storing the same
// pixels from a list worked out beforehand.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "weather/weather.h"
#include "world/world.h"

namespace trevlo::bench {

using namespace world;

namespace {

// The colour changes every time so no call draws what is already there.
int next_colour(int& colour) {
    colour = colour % 15 + 1;
    return colour;
}

// Length along x; the line rises 3 pixels for every 4.
void BM_DrawLine(benchmark::State& state) {
    open_screen();
    const float length = static_cast<float>(state.range(0));
    int colour = 0;
    for (auto _ : state)
        draw_line(at(60, 440), at(60 + length, 440 - length * 0.75f), next_colour(colour));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawLine)->Arg(8)->Arg(80)->Arg(500);

// A line far off the screen costs only its clipping.
void BM_DrawLineOffScreen(benchmark::State& state) {
    open_screen();
    int colour = 0;
    for (auto _ : state) draw_line(at(-30000, -500), at(-29000, 900), next_colour(colour));
}
BENCHMARK(BM_DrawLineOffScreen);

// Square outlines: 80 is a lit window, 18 a helicopter's cabin.
void BM_DrawBox(benchmark::State& state) {
    open_screen();
    const float side = static_cast<float>(state.range(0));
    int colour = 0;
    for (auto _ : state) draw_box(at(100, 100), at(100 + side, 100 + side), next_colour(colour));
}
BENCHMARK(BM_DrawBox)->Arg(18)->Arg(80)->Arg(300);

// 2 is a ring fragment, 8 a token or a bonus, 100 a large circle.
void BM_DrawCircle(benchmark::State& state) {
    open_screen();
    const float radius = static_cast<float>(state.range(0));
    int colour = 0;
    for (auto _ : state) draw_circle(at(320, 240), radius, next_colour(colour));
}
BENCHMARK(BM_DrawCircle)->Arg(2)->Arg(8)->Arg(100);

// The token's flat ellipse and a rescue lamp turned half away.
void BM_DrawEllipse(benchmark::State& state) {
    open_screen();
    const float aspect = static_cast<float>(state.range(1)) / 10.0f;
    const float radius = static_cast<float>(state.range(0));
    int colour = 0;
    for (auto _ : state) draw_ellipse(at(320, 240), radius, next_colour(colour), aspect);
}
BENCHMARK(BM_DrawEllipse)->Args({8, 5})->Args({16, 15});

// A helicopter's nose (a quarter turn of radius 6) and a bonus spring's cap (two
// radians of radius 8), then half an ellipse of radius 100.
void BM_DrawArc(benchmark::State& state) {
    open_screen();
    struct Arc {
        float radius, start, stop, aspect;
    };
    const Arc arcs[] = {{6, ANGLE_HALF_PI, ANGLE_UP, 1.0f},
                        {8, ANGLE_HALF_PI - 1.0f, ANGLE_HALF_PI + 1.0f, 1.0f},
                        {100, 0.0f, ANGLE_PI, 0.5f}};
    const Arc& a = arcs[state.range(0)];
    int colour = 0;
    for (auto _ : state)
        draw_arc(at(320, 240), a.radius, next_colour(colour), a.start, a.stop, a.aspect);
}
BENCHMARK(BM_DrawArc)->DenseRange(0, 2);

// A whole 80-column row of text, as the status line is printed.
void BM_PrintTextRow(benchmark::State& state) {
    open_screen();
    const std::string row =
        "Progress: 42%  Points: 17  Energy: 14  Lives: 8  Speed: 2000  abcdefghijklmnopqr";
    int colour = 0;
    for (auto _ : state) {
        set_text_colour(next_colour(colour));
        locate(1, 1);
        print_text(row, LineEnd::stay);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(row.size()));
}
BENCHMARK(BM_PrintTextRow)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- shapes against their floor

// The game's shapes, each drawn by the calls the game makes, with the game's own
// arithmetic (a rotor's cosine, an eye's place) worked out beforehand: that is not
// the drawing's cost.
Point polar(float angle, float reach_x, float reach_y) {
    return step(std::cos(angle) * reach_x, std::sin(angle) * reach_y);
}

// A point the compiler cannot see through, as the game's points come from its
// records: drawing inlined into a shape must not round its coordinates at compile
// time. Each number is passed through memory by itself, written and read back whole
// as the game reads a record's number; a whole point hidden at once would be read
// back in a way the processor cannot forward from its writes, a stall the game
// never has. (DoNotOptimize of a float in a register loses it with this compiler.)
template <class Number> Number hidden(Number v) {
    volatile Number kept = v;
    return kept;
}
Point hidden_at(float x, float y) {
    return at(hidden(x), hidden(y));
}
GridPoint hidden_grid(std::int32_t x, std::int32_t y) {
    return grid(hidden(x), hidden(y));
}

// The weather's own pictures of a drop, at the place its record holds.
WEATHER_RECORD& drop_at(int16 x, int16 y) {
    WEATHER_RECORD& w = W[1];
    w.X = x;
    w.Y = y;
    w.S = 7;
    w.V = 4;
    return w;
}

// A rain streak of 8 pixels (S = 7), and a slanted line of 9.
void rain_streak(int colour) {
    draw_streak(drop_at(300, 200), colour);
}
void short_line(int colour) {
    draw_line(hidden_at(60, 440), hidden_at(68, 434), colour);
}

// A snow flake: two diagonals of three pixels crossing at the centre.
void snow_flake(int colour) {
    draw_flake(drop_at(300, 200), colour);
}

void ring_fragment(int colour) {
    draw_circle(hidden_at(321, 243), 2, colour);
}

// The face as the ball draws it (size 18, looking up): outline, eyes, pupils, nose
// and smile.
struct FaceLayout {
    Point left_eye, right_eye;
};
const FaceLayout FACE = [] {
    auto eye = [](float a) {
        return at(320 + std::cos(a) * 18 / 2.5f, 240 + std::sin(a) * 18 / 2.5f);
    };
    return FaceLayout{eye(ANGLE_UP - 1), eye(ANGLE_UP + 1)};
}();
void ball_face(int colour) {
    const float size = 18;
    draw_circle(at(320, 240), size, colour);
    draw_circle(FACE.left_eye, size / 5.0f, colour);
    draw_circle(FACE.right_eye, size / 5.0f, colour);
    draw_pixel(FACE.left_eye, colour);
    draw_pixel(FACE.right_eye, colour);
    draw_circle(at(320, 240 + size / 6.0f), size / 10.0f, colour);
    draw_arc(at(320, 240 + size / 1.8f), size / 2.0f, colour, ANGLE_PI, 0.0f, 1.0f / 3.0f);
}

// A lamp on a roof at row 400, its beam turned a little right of straight up: two
// edges of 500 pixels that leave the top of the screen and three short joins.
struct BeamLayout {
    Point side, edge, across, back;
};
const BeamLayout BEAM = [] {
    const float a = ANGLE_UP + 0.3f, side = a + ANGLE_HALF_PI;
    return BeamLayout{polar(side, 5, 5), polar(a, 500, 500), polar(a - ANGLE_HALF_PI, 10, 10),
                      polar(a + ANGLE_PI, 500, 500)};
}();
void searchlight_beam(int colour) {
    draw_line(hidden_at(300, 400), BEAM.side, colour);
    draw_line(step(0, 0), BEAM.edge, colour);
    draw_line(step(0, 0), BEAM.across, colour);
    draw_line(step(0, 0), BEAM.back, colour);
    draw_line(step(0, 0), BEAM.side, colour);
}

void helicopter_nose(int colour) {
    draw_arc(hidden_at(310, 200), 6, colour, ANGLE_UP, ANGLE_HALF_PI);
}

// One helicopter's rotors in the order the game draws them: for each of nine angles
// an eighth of a turn apart, the main rotor's spoke if it points upwards (four do at
// this angle), then the tail wheel's.
constexpr std::size_t ROTOR_ANGLES = 9;
struct RotorLayout {
    std::array<Point, ROTOR_ANGLES> main, tail;
    std::array<bool, ROTOR_ANGLES> upwards;
};
const RotorLayout ROTORS = [] {
    RotorLayout r;
    const float rotor = 0.7f;
    std::size_t i = 0;
    for (float v = 0.0f; v <= ANGLE_TWO_PI; v = v + ANGLE_QUARTER_PI, ++i) {
        float c = rotor + v;
        if (c > ANGLE_TWO_PI) c = c - ANGLE_TWO_PI;
        r.upwards[i] = c > ANGLE_PI;
        r.main[i] = polar(c, 14, 8);
        r.tail[i] = polar(rotor * 2 + v, 5, 5);
    }
    return r;
}();
// The hubs are read once, as the game works them out once per helicopter.
void helicopter_rotors(int colour) {
    const GridPoint main_hub = hidden_grid(300, 194), tail_hub = hidden_grid(275, 197);
    for (std::size_t i = 0; i < ROTOR_ANGLES; ++i) {
        if (ROTORS.upwards[i]) draw_line(main_hub, ROTORS.main[i], colour);
        draw_line(tail_hub, ROTORS.tail[i], colour);
    }
}

// A building's outline running off the bottom of the screen, and a lit window.
void building_outline(int colour) {
    draw_box(at(100, 200), at(359, 480), colour);
}
void lit_window(int colour) {
    draw_box(at(120, 220), at(200, 300), colour);
}

void token(int colour) {
    draw_ellipse(at(400, 300), 8, colour, 0.5f);
    draw_circle(at(400, 300), 8, colour);
    draw_ellipse(at(400, 300), 8, colour, 2.0f);
}

// A rescue lamp with its beam turned 0.3 from straight up.
void lamp(int colour) {
    draw_ellipse(at(300, 400), 16, colour, 1.19f);
}

void text_row(int colour) {
    set_text_colour(colour);
    locate(1, 1);
    print_text("Progress: 42%  Points: 17  Energy: 14  Lives: 8  Speed: 2000  abcdefghijklmnopqr",
               LineEnd::stay);
}

struct Shape {
    const char* name;
    void (*draw)(int colour);
};
const Shape SHAPES[] = {
    {"rain_streak", rain_streak},
    {"short_line_9px", short_line},
    {"snow_flake", snow_flake},
    {"ring_fragment", ring_fragment},
    {"ball_face", ball_face},
    {"searchlight_beam", searchlight_beam},
    {"helicopter_nose", helicopter_nose},
    {"helicopter_rotors", helicopter_rotors},
    {"building_outline", building_outline},
    {"lit_window", lit_window},
    {"token", token},
    {"lamp", lamp},
    {"text_row", text_row},
};

// The screen positions the shape writes, each once: on a screen of a value no
// colour has, also the cells' blank pixels that a row of text writes in colour 0.
std::vector<std::uint32_t> pixels_of(const Shape& s) {
    constexpr std::uint8_t UNWRITTEN = 0xFF;
    open_screen();
    screen().pixels.fill(UNWRITTEN);
    s.draw(15);
    std::vector<std::uint32_t> at;
    for (std::uint32_t i = 0; i < screen().pixels.size(); ++i)
        if (screen().pixels[i] != UNWRITTEN) at.push_back(i);
    open_screen();
    return at;
}

// Batches of the shape and of its floor, one after the other, so that a machine
// busy with other work slows both alike: shape_ns and floor_ns per shape drawn, and
// x_floor, the one over the other. Presenting looks only at the bands of rows drawing
// marked, so any drawing must mark them too: the floor stores the pixels and marks the
// block they span, once.
void BM_ShapeAgainstFloor(benchmark::State& state, const Shape& shape) {
    const std::vector<std::uint32_t> pixels = pixels_of(shape);
    const int top = static_cast<int>(pixels.front() / SCREEN_WIDTH);
    const int bottom = static_cast<int>(pixels.back() / SCREEN_WIDTH);
    const auto [leftmost, rightmost] =
        std::minmax_element(pixels.begin(), pixels.end(), [](std::uint32_t a, std::uint32_t b) {
            return a % SCREEN_WIDTH < b % SCREEN_WIDTH;
        });
    const int left = static_cast<int>(*leftmost % SCREEN_WIDTH);
    const int right = static_cast<int>(*rightmost % SCREEN_WIDTH);
    std::uint8_t* const out = screen().pixels.data();
    constexpr int BATCH = 64;
    using Clock = std::chrono::steady_clock;
    Clock::duration drawing{}, storing{};
    int colour = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < BATCH; ++i) shape.draw(next_colour(colour));
        const auto t1 = Clock::now();
        for (int i = 0; i < BATCH; ++i) {
            const auto ink = static_cast<std::uint8_t>(next_colour(colour));
            for (std::uint32_t p : pixels) out[p] = ink;
            mark_drawn_block(left, top, right, bottom);
        }
        const auto t2 = Clock::now();
        benchmark::ClobberMemory();
        drawing += t1 - t0;
        storing += t2 - t1;
    }
    const double shapes = static_cast<double>(state.iterations()) * BATCH;
    const double shape_ns = std::chrono::duration<double, std::nano>(drawing).count() / shapes;
    const double floor_ns = std::chrono::duration<double, std::nano>(storing).count() / shapes;
    state.counters["pixels"] = static_cast<double>(pixels.size());
    state.counters["shape_ns"] = shape_ns;
    state.counters["floor_ns"] = floor_ns;
    state.counters["x_floor"] = floor_ns > 0 ? shape_ns / floor_ns : 0;
}

const bool SHAPES_REGISTERED = [] {
    for (const Shape& s : SHAPES)
        benchmark::RegisterBenchmark((std::string("BM_ShapeAgainstFloor/") + s.name).c_str(),
                                     BM_ShapeAgainstFloor, s);
    return true;
}();

} // namespace
} // namespace trevlo::bench
