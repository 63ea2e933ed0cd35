// Each drawing primitive at the sizes the game draws it: rain streaks and beam
// edges, windows, ring fragments and tokens, lamps, noses and springs, a text row.
#include <benchmark/benchmark.h>

#include <string>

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

} // namespace
} // namespace trevlo::bench
