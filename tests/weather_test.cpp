// Rain and snow: drops are made, fall, erase their last picture and are freed.
#include <gtest/gtest.h>

#include <vector>

#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "support/headless_fixture.h"
#include "support/scripted_random.h"
#include "weather/weather.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::colour_counts;
using testing::ScriptedRandom;

// Drives the rain and snow through WEATHER, or through MAKEDROP, MOVERAIN and MOVESNOW directly,
// then compares the table W with the pixels on the screen. W counts from 1 and a slot whose V is 0
// is free, so both the drop count and the expected picture skip such slots. World, screen and
// random source are shared by the whole program, so SetUp resets them before each test; the fixed
// seed makes the long runs repeatable.
class WeatherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world();
        open_screen();
        install_random_source(nullptr);
        builtin_generator().reseed(5);
    }
    // A ScriptedRandom lives inside one test body, so its pointer must not stay installed once
    // that test has ended.
    void TearDown() override { install_random_source(nullptr); }

    static int drops_in_use() {
        int n = 0;
        for (int i = 1; i <= W.size; ++i) n += W[i].V != 0;
        return n;
    }
    // The pixels the drops of W cover now. (Two drops in one column may overlap;
    // then an erase can nick the other, so only "no pixel outside" is exact.)
    static int expected_rain_pixels() { return covered().second; }
    // True if every lit pixel lies on a drop of the table.
    static bool no_trace_outside_drops() {
        auto lit = covered().first;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (screen().at(x, y) != 0 && !lit[static_cast<std::size_t>(y * SCREEN_WIDTH + x)])
                    return false;
        return true;
    }
    // Rebuilds from W alone which pixels the rain should light. A streak covers rows Y to Y + S
    // inclusive, so S = 6 gives seven pixels; parts off the screen are left out, and a pixel
    // shared by two drops counts once.
    static std::pair<std::vector<bool>, int> covered() {
        std::vector<bool> lit(SCREEN_WIDTH * SCREEN_HEIGHT);
        for (int i = 1; i <= W.size; ++i) {
            if (W[i].V == 0) continue;
            for (int y = W[i].Y; y <= W[i].Y + W[i].S; ++y)
                if (W[i].X >= 0 && W[i].X < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
                    lit[static_cast<std::size_t>(y * SCREEN_WIDTH + W[i].X)] = true;
        }
        int n = 0;
        for (bool b : lit) n += b;
        return {lit, n};
    }
};

TEST_F(WeatherTest, TheFirstRainCallShowsOneStreakNearTheTop) {
    WEATHER(1);
    ASSERT_EQ(drops_in_use(), 1);
    for (int i = 1; i <= W.size; ++i) {
        if (W[i].V == 0) continue;
        // A drop starts at row -8 and has already moved once when the call returns. V runs from 6
        // to 11, so Y lies between -8 + 6 = -2 and -8 + 11 = 3, and even the shortest streak
        // reaches row 2.
        EXPECT_GE(W[i].Y, -2);
        EXPECT_LE(W[i].Y, 3);
        EXPECT_GE(W[i].S, 4);
        EXPECT_LE(W[i].S, 7);
    }
    auto counts = colour_counts(screen());
    EXPECT_EQ(counts[8], expected_rain_pixels());
    EXPECT_GT(counts[8], 0);
    EXPECT_EQ(counts[0] + counts[8], SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST_F(WeatherTest, MakeDropDrawsInTheListedOrderAndStopsAtABusySlot) {
    ScriptedRandom r;
    // Slot INT(0.5 * 128) + 1 = 65; X = INT(0.25 * 640) = 160; S = INT(0.5 * 4) + 4 = 6;
    // V = INT(0.99 * 6) + 6 = 11. Then the same slot again: one draw only.
    r.values = {0.5f, 0.25f, 0.5f, 0.99f, 0.5f};
    install_random_source(&r);
    MAKEDROP();
    EXPECT_EQ(W[65].X, 160);
    EXPECT_EQ(W[65].Y, -8);
    EXPECT_EQ(W[65].S, 6);
    EXPECT_EQ(W[65].V, 11);
    MAKEDROP();
    // Four draws made the first drop; the fifth hit the busy slot 65 and ended the second call
    // before X, S or V were drawn.
    EXPECT_EQ(r.used, 5u);
    EXPECT_EQ(drops_in_use(), 1);
}

TEST_F(WeatherTest, RainKeepsTheScreenInStepWithTheTable) {
    // Wind shifts a drop's column with its row, so each erase has to use the old X as well as the
    // old Y.
    WIND = 1;
    for (int call = 0; call < 300; ++call) {
        WEATHER(1);
        ASSERT_TRUE(no_trace_outside_drops()) << "call " << call;
        ASSERT_LE(colour_counts(screen())[8], expected_rain_pixels()) << "call " << call;
    }
    // A drop needs 45 moves at V = 11 and 82 at V = 6 to pass row 479, so 300 calls reach well
    // beyond the first freed slots.
    EXPECT_GT(drops_in_use(), 20); // the number of drops grows, then levels off
}

TEST_F(WeatherTest, ADropAtRow479IsStillDrawnAndFreedOnlyBelowIt) {
    WEATHER_PCODE = 1;
    // One move gives 470 + 9 = 479, where only the top pixel of the streak is still on the screen.
    // The next gives 488, which frees the slot and must also erase that pixel.
    W[1] = WEATHER_RECORD{100, 470, 5, 9};
    MOVERAIN();
    EXPECT_EQ(W[1].Y, 479);
    EXPECT_EQ(W[1].V, 9);
    EXPECT_EQ(screen().at(100, 479), 8);
    MOVERAIN();
    EXPECT_EQ(W[1].V, 0);
    EXPECT_EQ(screen().at(100, 479), 0);
}

TEST_F(WeatherTest, WithStrongWindADropLeavesTheScreenButKeepsItsSlot) {
    WIND = 7;
    // The first move already takes X from 639 to 646, past the right edge. Only Y decides when a
    // slot is freed, so the drop keeps falling unseen.
    W[3] = WEATHER_RECORD{639, -8, 4, 6};
    for (int step = 0; step < 80; ++step) {
        MOVERAIN();
        ASSERT_EQ(W[3].V, 6) << step;
    }
    EXPECT_EQ(W[3].X, 639 + 7 * 80);
    EXPECT_EQ(colour_counts(screen())[8], 0);
    MOVERAIN(); // Y = -8 + 6 * 81 = 478: still falling
    MOVERAIN(); // 484: gone
    EXPECT_EQ(W[3].V, 0);
}

TEST_F(WeatherTest, SwitchingToSnowLeavesNoRainAndAtMostOneDrop) {
    WIND = 1;
    for (int call = 0; call < 120; ++call) WEATHER(1);
    // Makes sure there is rain to wipe; otherwise the zero count below would prove nothing.
    ASSERT_GT(colour_counts(screen())[8], 0);
    WEATHER(2);
    auto counts = colour_counts(screen());
    EXPECT_EQ(counts[8], 0);
    EXPECT_LE(drops_in_use(), 1);
    EXPECT_LE(counts[7], 5); // at most one flake, a cross of five pixels
}

TEST_F(WeatherTest, AFlakeIsAFivePixelCrossInLightGrey) {
    WEATHER_PCODE = 2;
    W[1] = WEATHER_RECORD{50, 100, 4, 6};
    MOVESNOW();
    EXPECT_EQ(colour_counts(screen())[7], 5);
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}})
        EXPECT_EQ(screen().at(50 + dx, 106 + dy), 7);
    // The arms run diagonally, so the pixel straight above the centre stays dark.
    EXPECT_EQ(screen().at(50, 105), 0);
}

TEST_F(WeatherTest, SnowBackToRainWipesTheFlakes) {
    for (int call = 0; call < 100; ++call) WEATHER(2);
    ASSERT_GT(colour_counts(screen())[7], 0);
    WEATHER(1);
    EXPECT_EQ(colour_counts(screen())[7], 0);
    EXPECT_LE(drops_in_use(), 1);
}

TEST_F(WeatherTest, TheSameCodeNeverFreesASlotExceptByFalling) {
    for (int call = 0; call < 200; ++call) {
        // WEATHER changes the slots in place, so the old Y and V must be copied before the call.
        // The copy counts from 0, hence i - 1 below.
        std::vector<WEATHER_RECORD> before(W.slots.begin(), W.slots.end());
        WEATHER(1);
        for (int i = 1; i <= W.size; ++i) {
            const WEATHER_RECORD& was = before[static_cast<std::size_t>(i - 1)];
            if (was.V != 0 && W[i].V == 0) {
                EXPECT_GT(was.Y + was.V, 479);
            }
        }
    }
}

TEST_F(WeatherTest, AnyOtherCodeOnlyWipes) {
    for (int call = 0; call < 50; ++call) WEATHER(1);
    // A code that is neither rain nor snow makes no new drop, so the table ends up empty, not with
    // the one drop a switch may leave.
    WEATHER(0);
    EXPECT_EQ(drops_in_use(), 0);
    EXPECT_EQ(colour_counts(screen())[8], 0);
    EXPECT_EQ(WEATHER_PCODE, 0);
}

} // namespace
} // namespace trevlo
