// The camera shake (how long and how far it shakes, truncation, the option, the frame
// count that turns it) and the start of an explosion (the option, slots in turn, the
// erase of a reused slot's ring).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "frame/effects.h"
#include "frame/rings.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/headless_fixture.h"
#include "support/screen_probe.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

class ShakeTest : public testing::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SHAKEON = -1;
    }
};

struct ShakeLength {
    float amplitude;  // what a landing (100) or a bounce (10) sets
    int frames;       // frames with offsets computed, the last one with zero offsets
    int largest;      // the largest offset either way
    int surely_moved; // the frames whose offsets are non-zero whatever the direction
};
const std::vector<ShakeLength> SHAKE_LENGTHS = {{100.0f, 26, 83, 23}, {10.0f, 13, 8, 11}};

struct Offset {
    int16 x, y;
    bool operator==(const Offset&) const = default;
};
std::ostream& operator<<(std::ostream& out, Offset o) {
    return out << "(" << o.x << ", " << o.y << ")";
}

// The offsets of a landing and of a bounce with the frame count starting from 0: in the
// last frames the amplitude is just above 1, and an offset survives the truncation only
// where the jolt points along an axis (frame 24 of the landing is still).
TEST_F(ShakeTest, ALandingShakesFor26FramesAndABounceFor13TheLastStillThenTheAmplitudeIsReset) {
    const std::vector<Offset> landing = {
        {-34, 75}, {-45, -52}, {55, -16}, {-7, 47}, {-33, -21}, {28, -17}, {3, 27},
        {-22, -6}, {12, -14},  {6, 14},   {-13, 0}, {4, -10},   {6, 7},    {-7, 2},
        {1, -6},   {4, 2},     {-3, 2},   {0, -3},  {2, 0},     {-1, 1},   {0, -1},
        {1, 0},    {0, 1},     {0, 0},    {1, 0},   {0, 0}};
    const std::vector<Offset> bounce = {{-3, 7}, {-4, -5}, {5, -1}, {0, 4},  {-3, -2},
                                        {2, -1}, {0, 2},   {-2, 0}, {1, -1}, {0, 1},
                                        {-1, 0}, {0, -1},  {0, 0}};
    for (const auto& [amplitude, expected] : {std::pair{100.0f, landing}, {10.0f, bounce}}) {
        SHAKE_CCOUNT = 0;
        SHAKEX = SHAKEY = 0;
        SHAKED = amplitude; // set during frame 0, felt from frame 1 on
        std::vector<Offset> offsets;
        for (std::size_t frame = 1; frame <= expected.size(); ++frame) {
            const Offset before{SHAKEX, SHAKEY};
            SHAKE();
            offsets.push_back({SHAKEX, SHAKEY});
            EXPECT_EQ((Offset{PSHAKEX, PSHAKEY}), before) << "the erase uses the frame before";
        }
        EXPECT_EQ(offsets, expected) << amplitude;
        EXPECT_GT(SHAKED, 0.0f) << "the still last frame keeps its amplitude below 1";
        SHAKE();
        EXPECT_EQ(SHAKED, 0.0f) << amplitude << ": reset in frame " << expected.size() + 1;
        EXPECT_EQ((Offset{SHAKEX, SHAKEY}), (Offset{0, 0}));
        EXPECT_EQ((Offset{PSHAKEX, PSHAKEY}), (Offset{0, 0}));
    }
}

// Whatever direction the frame count gives the jolt, the amplitude falls by 1.2 a frame,
// the offset keeps close to it, the last frame is still and the reset follows; only
// whether the last moving frames show an offset depends on the direction.
TEST_F(ShakeTest, TheLengthAndReachOfAShakeDoNotDependOnItsDirection) {
    for (const ShakeLength& s : SHAKE_LENGTHS) {
        std::vector<int> last_moved_seen;
        int largest = 0;
        for (int start = 0; start < 500; ++start) {
            SHAKE_CCOUNT = static_cast<float>(start);
            SHAKED = s.amplitude;
            float amplitude = s.amplitude;
            int last_moved = 0;
            for (int frame = 1; frame <= s.frames; ++frame) {
                SHAKE();
                amplitude /= 1.2f;
                ASSERT_FLOAT_EQ(SHAKED, amplitude) << s.amplitude << " frame " << frame;
                // Truncating each part keeps the offset inside the circle of the
                // amplitude, less than a pixel short in each direction.
                const float length = std::hypot(float(SHAKEX), float(SHAKEY));
                EXPECT_LE(length, amplitude) << s.amplitude << " frame " << frame;
                EXPECT_GT(length, amplitude - std::sqrt(2.0f)) << s.amplitude << " " << frame;
                largest = std::max({largest, std::abs(SHAKEX), std::abs(SHAKEY)});
                if (SHAKEX != 0 || SHAKEY != 0) last_moved = frame;
            }
            EXPECT_GE(last_moved, s.surely_moved) << s.amplitude << " from " << start;
            EXPECT_LT(last_moved, s.frames) << s.amplitude << " from " << start;
            SHAKE();
            EXPECT_EQ(SHAKED, 0.0f) << s.amplitude << " from " << start;
            if (std::find(last_moved_seen.begin(), last_moved_seen.end(), last_moved) ==
                last_moved_seen.end())
                last_moved_seen.push_back(last_moved);
        }
        EXPECT_EQ(largest, s.largest) << s.amplitude;
        EXPECT_EQ(last_moved_seen.size(), std::size_t(s.frames - s.surely_moved)) << s.amplitude;
    }
}

// cos 2 x 83.33 = -34.68 and sin 2 x 83.33 = 75.77: truncation gives -34 and 75 where
// rounding down would give -35 and rounding to nearest -35 and 76.
TEST_F(ShakeTest, TheOffsetTurnsByTwoRadiansAFrameAndIsTruncatedTowardsZero) {
    SHAKE_CCOUNT = 0;
    SHAKED = 100;
    SHAKE();
    EXPECT_EQ(SHAKE_CCOUNT, 1.0f);
    EXPECT_EQ(SHAKEX, -34);
    EXPECT_EQ(SHAKEY, 75);
    SHAKE(); // 4 radians: cos -0.654, sin -0.757 of 69.44
    EXPECT_EQ(SHAKEX, -45);
    EXPECT_EQ(SHAKEY, -52);
}

TEST_F(ShakeTest, WithTheShakeOffNothingEverMovesWhateverTheAmplitude) {
    SHAKEON = 0;
    SHAKEX = 12;
    SHAKEY = -7;
    PSHAKEX = 3;
    PSHAKEY = 4;
    for (const float amplitude : {100.0f, 10.0f, 100.0f, 0.0f, 55.0f}) {
        SHAKED = amplitude;
        SHAKE();
        EXPECT_EQ(SHAKED, 0.0f) << amplitude;
        EXPECT_EQ(SHAKEX, 0);
        EXPECT_EQ(SHAKEY, 0);
        EXPECT_EQ(PSHAKEX, 0);
        EXPECT_EQ(PSHAKEY, 0);
    }
}

TEST_F(ShakeTest, BouncesInARowKeepTheAmplitudeAtTenUntilTheyStop) {
    for (int frame = 0; frame < 6; ++frame) {
        SHAKED = 10; // a bounce in every frame
        SHAKE();
        EXPECT_FLOAT_EQ(SHAKED, 10.0f / 1.2f);
    }
    int frames = 1;
    while (SHAKED != 0 && frames < 100) {
        SHAKE();
        ++frames;
    }
    EXPECT_EQ(frames, 14) << "the last bounce's shake is reset in its 14th frame";
}

// The count goes on through idle frames and with the option off; SHAKE never resets
// it, so each shake starts in whatever direction the count has reached.
TEST_F(ShakeTest, TheFrameCountGoesOnInEveryFrameAndIsNeverReset) {
    SHAKE_CCOUNT = 1000;
    SHAKED = 0;
    for (int frame = 0; frame < 5; ++frame) SHAKE();
    SHAKEON = 0;
    SHAKED = 100;
    for (int frame = 0; frame < 5; ++frame) SHAKE();
    EXPECT_EQ(SHAKE_CCOUNT, 1010.0f);
    SHAKEON = -1;
    SHAKED = 100;
    SHAKE();
    EXPECT_EQ(SHAKE_CCOUNT, 1011.0f);
    const float amplitude = 100.0f / 1.2f;
    EXPECT_EQ(SHAKEX, int16(std::trunc(std::cos(2.0f * 1011.0f) * amplitude)));
    EXPECT_EQ(SHAKEY, int16(std::trunc(std::sin(2.0f * 1011.0f) * amplitude)));
}

class ExplosionTest : public testing::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        open_screen();
        QON = -1;
    }
};

TEST_F(ExplosionTest, WithoutParticlesNoSlotIsTakenAndNothingIsErased) {
    QON = 0;
    WHICHQ = 3;
    Q[4] = {300, 200, 40, 11};
    probe::fill_screen(7);
    MAKEXPLODE(500, 100, 10);
    EXPECT_EQ(WHICHQ, 3);
    EXPECT_EQ(Q[4].X, 300);
    EXPECT_EQ(Q[4].D, 40);
    EXPECT_EQ(Q[4].C, 11);
    for (const int i : {1, 2, 3, 5, 6}) EXPECT_EQ(Q[i].C, 0) << i;
    EXPECT_EQ(probe::count_colour(7), SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST_F(ExplosionTest, ExplosionsTakeTheSixSlotsInTurnEachStartingAtRadiusZero) {
    for (int n = 1; n <= 8; ++n) {
        Q[(n - 1) % 6 + 1].D = 64; // grown since
        MAKEXPLODE(int16(100 * n), int16(10 * n), int16(9 + n % 5));
        const int slot = (n - 1) % 6 + 1;
        EXPECT_EQ(WHICHQ, slot) << "explosion " << n;
        EXPECT_EQ(Q[slot].X, 100 * n);
        EXPECT_EQ(Q[slot].Y, 10 * n);
        EXPECT_EQ(Q[slot].D, 0);
        EXPECT_EQ(Q[slot].C, 9 + n % 5);
    }
}

// Six rings far enough apart not to meet, grown for a few frames while the camera
// scrolls and the picture shakes; the seventh explosion must take away slot 1's ring
// as the last frame drew it, and nothing else.
TEST_F(ExplosionTest, TheSeventhExplosionReusesSlotOneAndErasesItsRingWithoutTrace) {
    const int16 xs[] = {150, 350, 550, 150, 350, 550}, ys[] = {120, 120, 120, 340, 340, 340};
    for (int i = 0; i < 6; ++i) MAKEXPLODE(int16(xs[i] + 200), ys[i], int16(10 + i));
    const int16 shakes[][2] = {{0, 0}, {-4, 3}, {2, -5}, {0, 1}, {-3, -3}};
    int16 across = 200;
    for (const auto& s : shakes) {
        probe::hand_over_camera(across, s[0], s[1]);
        rings_stage();
        across = int16(across + 3);
    }
    ASSERT_EQ(Q[1].D, 40);
    ASSERT_GT(probe::count_colour(10), 0);

    probe::hand_over_camera(across, 5, 2);
    MAKEXPLODE(400, 50, 14);
    EXPECT_EQ(WHICHQ, 1);
    EXPECT_EQ(Q[1].X, 400);
    EXPECT_EQ(Q[1].D, 0);
    EXPECT_EQ(Q[1].C, 14);

    // Slots 2..6 as the last frame drew them, alone on a fresh screen.
    const ScreenBuffer shown = screen();
    clear_screen();
    for (int i = 2; i <= 6; ++i) draw_ring(Q[i], Q[i].D - 8, previous_view(), Q[i].C);
    EXPECT_EQ(probe::differing_pixels(shown, screen()), 0);
    EXPECT_EQ(probe::count_colour(10, shown), 0) << "slot 1's ring was the only one in 10";
}

TEST_F(ExplosionTest, AnEmptySlotIsTakenWithoutAnErase) {
    Q[1] = {320, 240, 8, 0}; // C = 0: never drawn since the game began
    probe::fill_screen(7);
    ACROSS = PACROSS = 0;
    MAKEXPLODE(320, 240, 12);
    EXPECT_EQ(probe::count_colour(7), SCREEN_WIDTH * SCREEN_HEIGHT);
}

} // namespace
} // namespace trevlo
