// One game pass in the busy scene: MAKELEVEL and CALCANDDISPLAY, which must take
// under 1% of the 1/60 s frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/busy_scene.h"
#include "frame/frame.h"
#include "game/level.h"
#include "numeric/numeric.h"
#include "picture/screen.h"

namespace trevlo::bench {

using namespace world;

namespace {

// Each pass starts from the same saved scene, so every iteration draws the same
// busy frame; putting the world back (about 3 KB) is timed with it.
void BM_BusyFramePass(benchmark::State& state) {
    build_busy_scene();
    const WorldSnapshot scene = save_world();
    for (auto _ : state) {
        restore_world(scene);
        MAKELEVEL();
        CALCANDDISPLAY();
        benchmark::DoNotOptimize(screen().pixels.data());
        benchmark::ClobberMemory();
    }
    std::string why;
    if (!scene_still_busy(why)) state.SkipWithError(("the scene lost its " + why).c_str());
}
BENCHMARK(BM_BusyFramePass)->Unit(benchmark::kMicrosecond);

// Putting the world back alone, to tell it apart from the pass.
void BM_RestoreWorld(benchmark::State& state) {
    build_busy_scene();
    const WorldSnapshot scene = save_world();
    for (auto _ : state) {
        restore_world(scene);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreWorld);

// MAKELEVEL when it adds a building or a helicopter beyond the screen.
void BM_MakeLevelAddsItem(benchmark::State& state) {
    build_busy_scene();
    PROGRESS = wrap16(ACROSS + 700);
    const WorldSnapshot scene = save_world();
    for (auto _ : state) {
        restore_world(scene);
        MAKELEVEL();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MakeLevelAddsItem);

} // namespace
} // namespace trevlo::bench
