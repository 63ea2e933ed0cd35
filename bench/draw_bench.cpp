// Each drawing primitive at the sizes the game draws it: rain streaks and beam
// edges, windows, ring fragments and tokens, lamps, noses and springs, a text row;
// and every shape of the game against its floor, the cost of storing the same
// pixels from a list worked out beforehand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace trevlo::bench {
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

// One call of a primitive, with its arguments worked out beforehand: the game's own
// arithmetic (a rotor's cosine, an eye's place) is not the drawing's cost.
struct Call {
    enum Kind { pixel, line, box, ellipse, arc } kind;
    Point a, b;
    float radius = 0, aspect = 1, start = 0, stop = 0;
};
Call pixel_call(Point p) {
    return {Call::pixel, p, {}};
}
Call line_call(Point a, Point b) {
    return {Call::line, a, b};
}
Call box_call(Point a, Point b) {
    return {Call::box, a, b};
}
Call ellipse_call(Point c, float radius, float aspect = 1.0f) {
    return {Call::ellipse, c, {}, radius, aspect};
}
Call arc_call(Point c, float radius, float start, float stop, float aspect = 1.0f) {
    return {Call::arc, c, {}, radius, aspect, start, stop};
}

void draw_call(const Call& c, int colour) {
    switch (c.kind) {
    case Call::pixel:
        return draw_pixel(c.a, colour);
    case Call::line:
        return draw_line(c.a, c.b, colour);
    case Call::box:
        return draw_box(c.a, c.b, colour);
    case Call::ellipse:
        return c.aspect == 1.0f ? draw_circle(c.a, c.radius, colour)
                                : draw_ellipse(c.a, c.radius, colour, c.aspect);
    case Call::arc:
        return draw_arc(c.a, c.radius, colour, c.start, c.stop, c.aspect);
    }
}

struct Shape {
    const char* name;
    std::vector<Call> calls;
    const char* text = nullptr; // a row of text, printed at row 1, column 1
};

void draw_shape(const Shape& s, int colour) {
    if (s.text != nullptr) {
        set_text_colour(colour);
        locate(1, 1);
        print_text(s.text, LineEnd::stay);
        return;
    }
    for (const Call& c : s.calls) draw_call(c, colour);
}

Point polar(float angle, float reach_x, float reach_y) {
    return step(std::cos(angle) * reach_x, std::sin(angle) * reach_y);
}

// The face as the ball draws it (size 18, looking up): outline, eyes, pupils, nose, smile.
Shape ball_face() {
    const float cx = 320, cy = 240, size = 18, t = ANGLE_UP;
    auto eye = [&](float a) {
        return at(cx + std::cos(a) * size / 2.5f, cy + std::sin(a) * size / 2.5f);
    };
    return {"ball_face",
            {ellipse_call(at(cx, cy), size), ellipse_call(eye(t - 1), size / 5),
             ellipse_call(eye(t + 1), size / 5), pixel_call(eye(t - 1)), pixel_call(eye(t + 1)),
             ellipse_call(at(cx, cy + size / 6), size / 10),
             arc_call(at(cx, cy + size / 1.8f), size / 2, ANGLE_PI, 0.0f, 1.0f / 3.0f)}};
}

// A lamp on a roof at row 400, its beam turned a little right of straight up: two
// edges of 500 pixels that leave the top of the screen and three short joins.
Shape searchlight_beam() {
    const float a = ANGLE_UP + 0.3f, side = a + ANGLE_HALF_PI;
    return {"searchlight_beam",
            {line_call(at(300, 400), polar(side, 5, 5)), line_call(step(0, 0), polar(a, 500, 500)),
             line_call(step(0, 0), polar(a - ANGLE_HALF_PI, 10, 10)),
             line_call(step(0, 0), polar(a + ANGLE_PI, 500, 500)),
             line_call(step(0, 0), polar(side, 5, 5))}};
}

// One helicopter's rotors: the upward spokes of the main rotor, the whole tail wheel.
Shape helicopter_rotors() {
    Shape s{"helicopter_rotors", {}};
    const float rotor = 0.7f;
    for (float v = 0.0f; v <= ANGLE_TWO_PI; v = v + ANGLE_QUARTER_PI) {
        float c = rotor + v;
        if (c > ANGLE_TWO_PI) c = c - ANGLE_TWO_PI;
        if (c > ANGLE_PI) s.calls.push_back(line_call(at(300, 194), polar(c, 14, 8)));
        s.calls.push_back(line_call(at(275, 197), polar(rotor * 2 + v, 5, 5)));
    }
    return s;
}

std::vector<Shape> game_shapes() {
    return {
        {"rain_streak", {line_call(at(300, 200), at(300, 207))}},
        {"short_line_9px", {line_call(at(60, 440), at(68, 434))}},
        {"snow_flake",
         {line_call(at(299, 199), at(301, 201)), line_call(at(299, 201), at(301, 199))}},
        {"ring_fragment", {ellipse_call(at(321, 243), 2)}},
        ball_face(),
        searchlight_beam(),
        {"helicopter_nose", {arc_call(at(310, 200), 6, ANGLE_UP, ANGLE_HALF_PI)}},
        helicopter_rotors(),
        {"building_outline", {box_call(at(100, 200), at(359, 480))}},
        {"lit_window", {box_call(at(120, 220), at(200, 300))}},
        {"token",
         {ellipse_call(at(400, 300), 8, 0.5f), ellipse_call(at(400, 300), 8),
          ellipse_call(at(400, 300), 8, 2.0f)}},
        {"lamp", {ellipse_call(at(300, 400), 16, 1.19f)}},
        {"text_row",
         {},
         "Progress: 42%  Points: 17  Energy: 14  Lives: 8  Speed: 2000  abcdefghijklmnopqr"},
    };
}

// The screen positions the shape writes, each once: on a screen of a value no
// colour has, also the cells' blank pixels that a row of text writes in colour 0.
std::vector<std::uint32_t> pixels_of(const Shape& s) {
    constexpr std::uint8_t UNWRITTEN = 0xFF;
    open_screen();
    screen().pixels.fill(UNWRITTEN);
    draw_shape(s, 15);
    std::vector<std::uint32_t> at;
    for (std::uint32_t i = 0; i < screen().pixels.size(); ++i)
        if (screen().pixels[i] != UNWRITTEN) at.push_back(i);
    open_screen();
    return at;
}

// Batches of the shape and of its floor, one after the other, so that a machine
// busy with other work slows both alike: shape_ns and floor_ns per shape drawn, and
// x_floor, the one over the other.
void BM_ShapeAgainstFloor(benchmark::State& state, const Shape& shape) {
    const std::vector<std::uint32_t> pixels = pixels_of(shape);
    std::uint8_t* const out = screen().pixels.data();
    constexpr int BATCH = 64;
    using Clock = std::chrono::steady_clock;
    Clock::duration drawing{}, storing{};
    int colour = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < BATCH; ++i) draw_shape(shape, next_colour(colour));
        const auto t1 = Clock::now();
        for (int i = 0; i < BATCH; ++i) {
            const auto ink = static_cast<std::uint8_t>(next_colour(colour));
            for (std::uint32_t p : pixels) out[p] = ink;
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
    static const std::vector<Shape> shapes = game_shapes();
    for (const Shape& s : shapes)
        benchmark::RegisterBenchmark((std::string("BM_ShapeAgainstFloor/") + s.name).c_str(),
                                     BM_ShapeAgainstFloor, s);
    return true;
}();

} // namespace
} // namespace trevlo::bench
