// Presenting: the screen's colour indices to window pixels, in full (which must
// take under 0.5 ms) and, as a window does frame by frame, only where they changed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/busy_scene.h"
#include "frame/frame.h"
#include "hosts/headless/headless_host.h"
#include "picture/present.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"
#include "platform/system.h"
#include "shell/main.h"

namespace trevlo::bench {
namespace {

constexpr int PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

// The busy scene's picture, and the one of the frame after it, with the bands of rows
// the frame drew into: outside them the two pictures are the same.
struct TwoFrames {
    std::unique_ptr<ScreenBuffer> first = std::make_unique<ScreenBuffer>();
    std::unique_ptr<ScreenBuffer> second = std::make_unique<ScreenBuffer>();
    DrawnParts drawn = DrawnParts::everything();
};
TwoFrames busy_frames() {
    TwoFrames f;
    build_busy_scene();
    *f.first = screen();
    take_drawn_rows(screen());
    CALCANDDISPLAY();
    f.drawn = take_drawn_parts(screen());
    *f.second = screen();
    return f;
}

// Two pictures of the main menu one pass apart, from the whole program run headless in
// a folder of its own (it writes its settings file there): only the rain moves.
TwoFrames menu_frames() {
    TwoFrames f;
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "trevlo3-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return f;
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    constexpr std::int64_t POLL = 60;
    HeadlessHost host(1000.0);
    host.on_present = [&f](const ScreenBuffer& picture, std::int64_t poll) {
        if (poll == POLL) {
            *f.first = picture;
            take_drawn_rows(picture);
        }
        if (poll == POLL + 1) {
            *f.second = picture;
            f.drawn = take_drawn_parts(picture);
        }
    };
    host.quick_exit_before_poll(POLL + 2);
    install_host(&host);
    try {
        run_program();
    } catch (const ProgramEnded&) {
    }
    install_host(nullptr);
    fs::current_path(before);
    fs::remove_all(folder);
    return f;
}

void BM_IndicesToArgb(benchmark::State& state) {
    build_busy_scene();
    std::vector<std::uint32_t> out(PIXELS);
    for (auto _ : state) {
        indices_to_argb(screen(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PIXELS);
}
BENCHMARK(BM_IndicesToArgb)->Unit(benchmark::kMicrosecond);

// A window at twice the size, drawn whole (after a resize or an expose).
void BM_DrawPictureScale2(benchmark::State& state) {
    build_busy_scene();
    std::vector<std::uint32_t> out(std::size_t{4} * PIXELS);
    for (auto _ : state) {
        draw_picture(screen(), out.data(), 2, 2 * SCREEN_WIDTH);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawPictureScale2)->Unit(benchmark::kMicrosecond);

// Frame to frame in the busy scene at scale 1, 2 and 3: each iteration turns the
// picture of one frame into the other's, writing only the runs that differ, having
// compared every row (rows: every), only the rows the frame drew into (rows: drawn), as
// the web page does, or only their bands drawn into (bands: drawn), as the window does. The cost
// per changed screen pixel (s_per_changed_px) should not grow with the scale by more than the
// window pixels each one becomes.
enum class Compared { every_row, drawn_rows, drawn_bands };

void update_frame_to_frame(benchmark::State& state, const TwoFrames& frames, Compared compared) {
    const int scale = static_cast<int>(state.range(0));
    const std::ptrdiff_t pitch = std::ptrdiff_t{SCREEN_WIDTH} * scale;
    auto shown = std::make_unique<ScreenBuffer>(*frames.first);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(PIXELS) * scale * scale);
    draw_picture(*shown, out.data(), scale, pitch);
    bool to_second = true;
    for (auto _ : state) {
        const ScreenBuffer& next = to_second ? *frames.second : *frames.first;
        if (compared == Compared::drawn_rows)
            benchmark::DoNotOptimize(
                update_picture(next, frames.drawn.rows(), *shown, out.data(), scale, pitch));
        else if (compared == Compared::drawn_bands)
            benchmark::DoNotOptimize(
                update_picture(next, frames.drawn, *shown, out.data(), scale, pitch));
        else
            benchmark::DoNotOptimize(update_picture(next, *shown, out.data(), scale, pitch));
        to_second = !to_second;
    }
    // Timing a wrong picture would be worth nothing: it must equal a full drawing.
    std::vector<std::uint32_t> whole(out.size());
    draw_picture(*shown, whole.data(), scale, pitch);
    if (out != whole) state.SkipWithError("the updated picture differs from a full drawing");
    int changed = 0, runs = 0;
    for (std::size_t i = 0; i < frames.first->pixels.size(); i += 8) {
        int in_run = 0;
        for (std::size_t k = i; k < i + 8; ++k)
            in_run += frames.first->pixels[k] != frames.second->pixels[k] ? 1 : 0;
        changed += in_run;
        runs += in_run > 0 ? 1 : 0;
    }
    int rows = 0, bands = 0;
    for (const std::uint8_t row_bands : frames.drawn.bands) {
        rows += row_bands != 0 ? 1 : 0;
        bands += std::popcount(row_bands);
    }
    state.counters["drawn_rows"] = rows;
    state.counters["drawn_bands"] = bands;
    state.counters["changed_px"] = changed;
    state.counters["changed_runs"] = runs;
    state.counters["s_per_changed_px"] = benchmark::Counter(
        changed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["s_per_window_px"] = benchmark::Counter(
        static_cast<double>(changed) * scale * scale,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdatePictureBusyFrame(benchmark::State& state) {
    update_frame_to_frame(state, busy_frames(), Compared::every_row);
}
BENCHMARK(BM_UpdatePictureBusyFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_UpdateDrawnRowsBusyFrame(benchmark::State& state) {
    update_frame_to_frame(state, busy_frames(), Compared::drawn_rows);
}
BENCHMARK(BM_UpdateDrawnRowsBusyFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_UpdateDrawnBandsBusyFrame(benchmark::State& state) {
    update_frame_to_frame(state, busy_frames(), Compared::drawn_bands);
}
BENCHMARK(BM_UpdateDrawnBandsBusyFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A pass of the main menu: the rain's drops, scattered over the whole picture.
void BM_UpdatePictureMenuPass(benchmark::State& state) {
    update_frame_to_frame(state, menu_frames(), Compared::every_row);
}
BENCHMARK(BM_UpdatePictureMenuPass)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_UpdateDrawnRowsMenuPass(benchmark::State& state) {
    update_frame_to_frame(state, menu_frames(), Compared::drawn_rows);
}
BENCHMARK(BM_UpdateDrawnRowsMenuPass)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_UpdateDrawnBandsMenuPass(benchmark::State& state) {
    update_frame_to_frame(state, menu_frames(), Compared::drawn_bands);
}
BENCHMARK(BM_UpdateDrawnBandsMenuPass)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The sharp scale frame to frame in the busy scene, fullscreen at 1366x768 (1.6) and
// 1920x1080 (2.25): beside BM_UpdateDrawnBandsBusyFrame/2, what the window's CPU pays.
// Having compared every row (rows: every), or only the bands the frame drew into, as the
// window does (bands: drawn).
void sharp_frame_to_frame(benchmark::State& state, Compared compared) {
    const TwoFrames frames = busy_frames();
    const PictureFit fit = fit_picture(static_cast<int>(state.range(0)),
                                       static_cast<int>(state.range(1)), ScaleRule::sharp);
    SharpScaler scaler;
    scaler.fit(fit);
    auto shown = std::make_unique<ScreenBuffer>(*frames.first);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(fit.width) * fit.height);
    scaler.draw(*shown, out.data(), fit.width);
    const DrawnParts drawn =
        compared == Compared::drawn_bands ? frames.drawn : DrawnParts::everything();
    bool to_second = true;
    for (auto _ : state) {
        const ScreenBuffer& next = to_second ? *frames.second : *frames.first;
        benchmark::DoNotOptimize(scaler.update(next, drawn, *shown, out.data(), fit.width));
        to_second = !to_second;
    }
    std::vector<std::uint32_t> whole(out.size());
    scaler.draw(*shown, whole.data(), fit.width);
    if (out != whole) state.SkipWithError("the updated picture differs from a full drawing");
}

void BM_SharpUpdateBusyFrame(benchmark::State& state) {
    sharp_frame_to_frame(state, Compared::every_row);
}
BENCHMARK(BM_SharpUpdateBusyFrame)
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

void BM_SharpUpdateDrawnBandsBusyFrame(benchmark::State& state) {
    sharp_frame_to_frame(state, Compared::drawn_bands);
}
BENCHMARK(BM_SharpUpdateDrawnBandsBusyFrame)
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The whole sharp picture, as after a resize or an expose.
void BM_SharpDrawWhole(benchmark::State& state) {
    build_busy_scene();
    const PictureFit fit = fit_picture(static_cast<int>(state.range(0)),
                                       static_cast<int>(state.range(1)), ScaleRule::sharp);
    SharpScaler scaler;
    scaler.fit(fit);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(fit.width) * fit.height);
    for (auto _ : state) {
        scaler.draw(screen(), out.data(), fit.width);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SharpDrawWhole)->Args({1366, 768})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Nothing changed: only the comparison.
void BM_UpdatePictureUnchanged(benchmark::State& state) {
    build_busy_scene();
    auto shown = std::make_unique<ScreenBuffer>(screen());
    std::vector<std::uint32_t> out(PIXELS);
    for (auto _ : state)
        benchmark::DoNotOptimize(update_picture(screen(), *shown, out.data(), 1, SCREEN_WIDTH));
}
BENCHMARK(BM_UpdatePictureUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace trevlo::bench
