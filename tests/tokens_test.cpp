// The point tokens: the picture, the reach of the ball, a point and the status line
// at once, explosions in index order, renewal one slot at a time, and erasing that
// leaves no trace.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "support/headless_fixture.h"
#include "support/screen_probe.h"
#include "support/scripted_random.h"
#include "support/stage_fixture.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using probe::differing_pixels;

using probe::Bounds;

// The random number whose slot draw falls on token i.
constexpr float slot(int i) {
    return (static_cast<float>(i) - 0.5f) / 8.0f;
}

class TokensTest : public testing::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        SIZE = 18;
        BOUNCEPOWER = 14;
        LIVES = 8;
        // The ball below the middle of the screen, clear of the status line.
        X = 320;
        Y = 300;
    }

    // One frame as the frame driver hands it over: the camera and shake now on the
    // screen become the previous frame's, then take new values.
    void run_frame(int16 across, int16 shakex = 0, int16 shakey = 0) {
        probe::hand_over_camera(across, shakex, shakey);
        tokens_stage();
    }
    // A frame at the same camera and shake whose slot draw falls on token i, which
    // the test keeps busy and in view, so nothing is renewed.
    void still_frame(int i) {
        random_.script({slot(i)});
        run_frame(ACROSS, SHAKEX, SHAKEY);
        EXPECT_TRUE(random_.all_used());
    }
};

// The tokens as they are now, alone on an empty screen.
ScreenBuffer fresh_tokens() {
    const ScreenBuffer shown = screen();
    clear_screen();
    for (int i = 1; i <= P.size; ++i)
        if (P[i].C > 0)
            draw_token(wrap16(P[i].X - ACROSS + SHAKEX), wrap16(P[i].Y + SHAKEY), P[i].C);
    const ScreenBuffer fresh = screen();
    screen() = shown;
    return fresh;
}

TEST_F(TokensTest, ATokenIsAGlobeOfThreeOutlinesInLightGreen) {
    P[4] = {250, 100, 10};
    ACROSS = 50;
    SHAKEX = -3;
    SHAKEY = 2;
    still_frame(4);
    const int cx = 250 - 50 - 3, cy = 100 + 2;
    const Bounds b = probe::lit_bounds();
    EXPECT_EQ(b.left, cx - 8);
    EXPECT_EQ(b.right, cx + 8);
    EXPECT_EQ(b.top, cy - 8);
    EXPECT_EQ(b.bottom, cy + 8);
    EXPECT_EQ(probe::count_colour(10), static_cast<int>(probe::lit_pixels().size()));
    // The flat ellipse is 4 rows high either side, the tall one 4 columns wide:
    // both cross the axes inside the circle.
    for (const probe::Spot p :
         {probe::Spot{cx, cy - 4}, probe::Spot{cx, cy + 4}, probe::Spot{cx - 4, cy},
          probe::Spot{cx + 4, cy}, probe::Spot{cx + 8, cy}, probe::Spot{cx, cy - 8}})
        EXPECT_EQ(screen().at(p.x, p.y), 10) << p.x - cx << ", " << p.y - cy;
    for (const probe::Spot p : {probe::Spot{cx, cy}, probe::Spot{cx + 2, cy},
                                probe::Spot{cx, cy + 6}, probe::Spot{cx + 6, cy}})
        EXPECT_EQ(screen().at(p.x, p.y), 0) << p.x - cx << ", " << p.y - cy;
}

struct ReachCase {
    int16 dx, dy;
    bool taken;
};

TEST_F(TokensTest, TheBallTakesATokenStrictlyInsideItsRadiusPlusEight) {
    const std::vector<ReachCase> cases = {
        {26, 0, false},   {25, 0, true},    {0, 26, false},
        {0, -25, true},   {-24, 10, false}, // 26 exactly
        {-18, -18, true},                   // 25.46
        {-19, 18, false},                   // 26.17
    };
    for (const int16 going : {int16{0}, int16{-1}}) {
        for (const ReachCase c : cases) {
            clear_screen();
            GOING = going;
            POINTS = 0;
            P[2] = {wrap16(X + c.dx), wrap16(Y + c.dy), 10};
            still_frame(2);
            EXPECT_EQ(P[2].C == 0, c.taken)
                << c.dx << ", " << c.dy << (going ? " running" : " stopped");
            EXPECT_EQ(POINTS, c.taken ? 1 : 0);
            EXPECT_EQ(probe::count_colour(10) > 0, !c.taken) << "a taken token is not drawn";
        }
    }
}

TEST_F(TokensTest, TheStatusLineShowsTheNewScoreAtOnce) {
    X = 900;
    P[5] = {wrap16(X + 3), wrap16(Y + 3), 10};
    P[6] = {wrap16(X + 200), 100, 10};
    ACROSS = 600;
    still_frame(5);
    EXPECT_EQ(testing::screen_text(1, 1, 47), "Progress: 3%  Points: 1  Energy: 14  Lives: 8  ");

    // A frame in which nothing is taken leaves the row alone.
    clear_screen();
    still_frame(6);
    EXPECT_EQ(testing::screen_text(1, 1, 47), std::string(47, ' '));
}

TEST_F(TokensTest, TwoTokensInReachAreBothTakenEachWithItsOwnExplosionInIndexOrder) {
    P[6] = {wrap16(X - 10), wrap16(Y + 5), 10};
    P[3] = {wrap16(X + 12), wrap16(Y - 7), 10};
    P[1] = {100, 100, 10};
    still_frame(1);
    EXPECT_EQ(P[3].C, 0);
    EXPECT_EQ(P[6].C, 0);
    EXPECT_EQ(POINTS, 2);
    EXPECT_EQ(testing::screen_text(1, 1, 46), "Progress: 1%  Points: 2  Energy: 14  Lives: 8 ");
    EXPECT_EQ(WHICHQ, 2);
    EXPECT_EQ(Q[1].X, X + 12) << "token 3 first";
    EXPECT_EQ(Q[1].Y, Y - 7);
    EXPECT_EQ(Q[1].C, 10);
    EXPECT_EQ(Q[2].X, X - 10);
    EXPECT_EQ(Q[2].Y, Y + 5);
    EXPECT_EQ(Q[2].C, 10);
}

TEST_F(TokensTest, ATakenTokenIsErasedAndNeitherTakenAgainNorDrawnUntilRenewed) {
    P[2] = {wrap16(X + 20), Y, 10};
    P[7] = {100, 100, 10};
    const int16 ball_x = X;
    X = -1000; // out of reach while it is drawn
    still_frame(7);
    const int one_token = probe::count_colour(10) / 2;
    ASSERT_GT(one_token, 0);
    X = ball_x;
    random_.script({slot(7)});
    run_frame(4, -3, 7); // the camera moves on and the screen shakes
    ASSERT_EQ(POINTS, 1);
    EXPECT_EQ(probe::count_colour(10), one_token) << "only token 7 is left";
    const ScreenBuffer after_taking = screen();
    for (int frame = 0; frame < 5; ++frame) still_frame(7); // the ball stays on its place
    EXPECT_EQ(POINTS, 1);
    EXPECT_EQ(differing_pixels(screen(), after_taking), 0);
}

TEST_F(TokensTest, WithoutParticlesATakenTokenStillScoresButShowsNoExplosion) {
    QON = 0;
    P[8] = {X, Y, 10};
    still_frame(8);
    EXPECT_EQ(P[8].C, 0);
    EXPECT_EQ(POINTS, 1);
    EXPECT_EQ(WHICHQ, 0);
    for (int i = 1; i <= Q.size; ++i) EXPECT_EQ(Q[i].C, 0) << i;
    EXPECT_EQ(probe::count_colour(10), 0);
}

// The slot draw is always made; only a taken token or one left more than 80 pixels
// behind the left edge draws X and then Y, and is given colour 10 without a draw.
struct RenewalCase {
    const char* name;
    EXTRA before; // token 5, X relative to the camera
    std::vector<float> draws;
    EXTRA after; // X relative to the camera
};

void PrintTo(const RenewalCase& c, std::ostream* os) {
    *os << c.name;
}

class TokenRenewalTest : public TokensTest, public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(TokenRenewalTest, OnlyTheChosenTokenIsRenewedWithItsDrawsInOrder) {
    const RenewalCase c = GetParam();
    constexpr int16 across = 2000;
    ACROSS = across;
    X = wrap16(across + 320);
    P[5] = {wrap16(across + c.before.X), c.before.Y, c.before.C};
    random_.values = c.draws;
    random_.used = 0;
    run_frame(across);
    EXPECT_TRUE(random_.all_used()) << "drew " << random_.used << " of " << c.draws.size();
    EXPECT_EQ(P[5].X - across, c.after.X);
    EXPECT_EQ(P[5].Y, c.after.Y);
    EXPECT_EQ(P[5].C, c.after.C);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, TokenRenewalTest,
    ::testing::Values(
        RenewalCase{"busy and in view", {300, 20, 10}, {slot(5)}, {300, 20, 10}},
        // X from the first draw (0.2 * 150 = 30), Y from the second (0.75 * 480 = 360).
        RenewalCase{"taken", {300, 20, 0}, {slot(5), 0.2f, 0.75f}, {680, 360, 10}},
        RenewalCase{"taken, far end", {300, 20, 0}, {slot(5), 0.9999f, 0.9999f}, {799, 479, 10}},
        RenewalCase{"81 behind", {-81, 20, 10}, {slot(5), 0.0f, 0.0f}, {650, 0, 10}},
        RenewalCase{"80 behind stays", {-80, 20, 10}, {slot(5)}, {-80, 20, 10}},
        RenewalCase{"another token chosen", {300, 20, 0}, {slot(4), 0.5f, 0.5f}, {300, 20, 0}},
        RenewalCase{"the last token chosen", {300, 20, 0}, {slot(8), 0.5f, 0.5f}, {300, 20, 0}}));

TEST_F(TokensTest, ARenewedTokenIsErasedAtItsNewPlaceWhereNothingWasDrawn) {
    P[1] = {wrap16(X + 5), Y, 10};
    P[2] = {100, 100, 10};
    still_frame(2); // token 1 is taken and erased
    ASSERT_EQ(P[1].C, 0);
    clear_screen(); // without the status line
    still_frame(2);
    const ScreenBuffer before = screen();
    random_.script({slot(1), 0.0f, 0.5f});
    run_frame(ACROSS);
    EXPECT_TRUE(random_.all_used());
    EXPECT_EQ(P[1].C, 10);
    EXPECT_EQ(P[1].X, 650);
    EXPECT_EQ(differing_pixels(screen(), before), 0);
}

TEST_F(TokensTest, ErasingLeavesNoTraceAsTheCameraScrollsAndTheScreenShakes) {
    struct Shake {
        int16 x, y;
    };
    const std::vector<Shake> shakes = {{0, 0}, {83, -40}, {-69, 12},  {5, -3}, {-8, 8},
                                       {1, 0}, {0, 0},    {-40, -77}, {0, 0},  {3, 2}};
    X = -1000; // the ball far away
    for (int i = 1; i <= P.size; ++i) P[i] = {wrap16(300 + 60 * i), wrap16(40 + 50 * i), 10};
    random_.values.assign(40, slot(8)); // the token furthest ahead stays in view
    for (int frame = 0; frame < 40; ++frame) {
        const Shake s = shakes[static_cast<std::size_t>(frame) % shakes.size()];
        // Some frames stand still, as stopped ones do.
        const int16 across = wrap16(ACROSS + (frame % 4 == 3 ? 0 : 9));
        run_frame(across, s.x, s.y);
    }
    EXPECT_TRUE(random_.all_used());
    EXPECT_EQ(differing_pixels(screen(), fresh_tokens()), 0);
    EXPECT_GT(probe::count_colour(10), 0);
}

} // namespace
} // namespace trevlo
