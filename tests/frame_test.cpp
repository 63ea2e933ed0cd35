// The frame driver: camera, ball motion with its random draws, and landing.
#include <gtest/gtest.h>

#include <vector>

#include "frame/frame.h"
#include "platform/random.h"
#include "support/headless_fixture.h"
#include "support/scripted_random.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::ScriptedRandom;
// Drives the camera, ball motion and landing stages one at a time, and in the last test a whole
// frame through CALCANDDISPLAY. The stages take no arguments: each test writes the shared world
// variables, calls a stage and reads the same variables back. SetUp supplies the state of a fresh
// game, so a test sets only what differs from it. Where the random draws matter, a ScriptedRandom
// is installed before the stage runs.
class FrameTest : public testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A game just started, before the first frame.
        SIZE = 18;
        X = 18;
        Y = 18;
        WIND = 1;
        BOUNCEPOWER = 14;
        LIVES = 8;
        MINACROSS = -256;
    }
    void TearDown() override {
        // The scripted sources are locals of the test bodies and are gone by now, so the installed
        // pointer must not outlive the test.
        install_random_source(nullptr);
        HeadlessTest::TearDown();
    }
};

TEST_F(FrameTest, TheCameraStandsStillForTheFirst256RunningFramesThenCreeps) {
    GOING = -1;
    for (int frame = 1; frame <= 256; ++frame) {
        camera_stage();
        ASSERT_EQ(ACROSS, 0) << frame;
    }
    // One step per running frame takes MINACROSS from -256 to 0 in 256 frames; only beyond that
    // does it push ACROSS along.
    EXPECT_EQ(MINACROSS, 0);
    camera_stage();
    EXPECT_EQ(ACROSS, 1);
    camera_stage();
    EXPECT_EQ(ACROSS, 2);
    EXPECT_EQ(PACROSS, 1);
}

TEST_F(FrameTest, TheCameraKeepsTheBallsRightEdgeAtColumn420) {
    GOING = -1;
    X = 402; // right edge 420: not yet pushed
    camera_stage();
    EXPECT_EQ(ACROSS, 0);
    X = 410;
    camera_stage();
    // The right edge is 410 + 18 = 428, 8 past column 420, so the camera moves by 8.
    EXPECT_EQ(ACROSS, 8);
    EXPECT_EQ(PACROSS, 0);
}

TEST_F(FrameTest, AStoppedFrameMovesNeitherCameraNorMinacross) {
    ACROSS = 100;
    MINACROSS = 200;
    X = 900;
    camera_stage();
    EXPECT_EQ(ACROSS, 100);
    EXPECT_EQ(PACROSS, 100);
    EXPECT_EQ(MINACROSS, 200);
}

TEST_F(FrameTest, BallMotionDrawsThreeNumbersAndAppliesEachInTurn) {
    ScriptedRandom r;
    install_random_source(&r);
    SIZE = 30;
    BOUNCEPOWER = 20;
    I = -1;
    X = 100;
    XV = 8;
    YV = 3;
    r.values = {0.01f, 0.01f, 0.01f}; // all three come up
    ball_motion_stage();
    EXPECT_EQ(r.used, 3u);
    EXPECT_EQ(SIZE, 29);
    EXPECT_EQ(BOUNCEPOWER, 19);
    EXPECT_EQ(I, 0);
    // X moves by XV plus WIND: 100 + 8 + 1 = 109. Y moves by the old YV, 18 + 3 = 21, and YV then
    // grows by 1.
    EXPECT_EQ(X, 109);
    EXPECT_EQ(Y, 21);
    EXPECT_EQ(YV, 4);

    SIZE = 18;
    BOUNCEPOWER = 14;
    I = -1;
    r.values = {0.0f, 0.0f, 0.5f};
    // The count starts again, so the check below covers the second call alone.
    r.used = 0;
    ball_motion_stage(); // never below 18 or 14 this way; the shield stays
    EXPECT_EQ(r.used, 3u);
    EXPECT_EQ(SIZE, 18);
    EXPECT_EQ(BOUNCEPOWER, 14);
    EXPECT_EQ(I, -1);
}

TEST_F(FrameTest, CheatModeForcesRadiusAndEnergyInEveryRunningFrame) {
    CHEAT = -1;
    CHEATSIZE = 5;
    BOUNCEPOWER = 25;
    X = 300;
    ball_motion_stage();
    EXPECT_EQ(SIZE, 5);
    EXPECT_EQ(BOUNCEPOWER, 22);
}

TEST_F(FrameTest, ABallSteeredLeftRestsOnTheLeftEdgeAndTheRightEdgeHoldsToo) {
    ACROSS = 1000;
    X = 1020;
    XV = -8;
    ball_motion_stage();
    // Unchecked, X would be 1020 - 8 + 1 = 1013; it is held at ACROSS + SIZE = 1018.
    EXPECT_EQ(X, 1018); // left edge on the screen's left edge
    X = 1630;
    XV = 8;
    ball_motion_stage();
    EXPECT_EQ(X, 1000 + 640 - 18);
}

TEST_F(FrameTest, ALandingWithoutShieldCostsALifeAndCallsTheRescue) {
    ScriptedRandom r;
    r.values = {0.99f}; // the rescue helicopter's colour: 13
    install_random_source(&r);
    X = 777;
    Y = 470; // lowest point 488
    YV = 12;
    WHICHH = 8;
    H[1].A = 2.5f;
    ground_stage();
    EXPECT_EQ(LIVES, 7);
    EXPECT_EQ(SHAKED, 100);
    EXPECT_EQ(GOING, 0);
    EXPECT_EQ(YV, 0);
    EXPECT_EQ(Y, 18);
    EXPECT_EQ(X, 777);
    EXPECT_EQ(XV, 8);
    EXPECT_EQ(WHICHH, 1); // after slot 8 comes 1
    const HELECOPTER& h = H[1];
    // The patrol box is built around the landing spot: X - 1 = 776 to X + 160 = 937, with one
    // pixel either side of height 100.
    EXPECT_EQ(h.MINX, 776);
    EXPECT_EQ(h.X, 777);
    EXPECT_EQ(h.MAXX, 937);
    EXPECT_EQ(h.MINY, 99);
    EXPECT_EQ(h.Y, 100);
    EXPECT_EQ(h.MAXY, 101);
    EXPECT_EQ(h.XV, 9);
    EXPECT_EQ(h.YV, 0);
    EXPECT_EQ(h.C, 13);
    EXPECT_EQ(h.A, 2.5f); // the rotor keeps its angle
    EXPECT_EQ(CONTACT, 0);
}

TEST_F(FrameTest, AShieldedLandingKeepsEveryLifeAndUsesTheShield) {
    ScriptedRandom r;
    r.values = {0.0f};
    install_random_source(&r);
    I = -1;
    // The lowest point is 462 + 18 = 480, the first row that counts as a landing.
    Y = 462;
    ground_stage();
    EXPECT_EQ(LIVES, 8);
    EXPECT_EQ(I, 0);
}

TEST_F(FrameTest, TheLastLifeParksTheBallAboveTheScreen) {
    LIVES = 1;
    WIND = 7;
    Y = 470;
    ground_stage(); // no random draw: no rescue helicopter
    EXPECT_EQ(LIVES, 0);
    EXPECT_EQ(Y, -200);
    // XV becomes -WIND, so the two cancel and the parked ball does not drift.
    EXPECT_EQ(XV, -7);
    EXPECT_EQ(GOING, 0);
}

TEST_F(FrameTest, TheGroundTestIsStrict) {
    Y = 461; // lowest point exactly on row 479
    ground_stage();
    EXPECT_EQ(LIVES, 8);
}

TEST_F(FrameTest, TheWeatherTurnsToSnowOnceTheCameraReaches15000) {
    B[6] = BUILDING{1, 300, 500, 9};
    // GOING is not set to running here, so the camera stays on the chosen value and both sides of
    // the threshold are tested exactly.
    ACROSS = 14999;
    CALCANDDISPLAY();
    EXPECT_EQ(WEATHER_PCODE, 1);
    ACROSS = 15000;
    CALCANDDISPLAY();
    EXPECT_EQ(WEATHER_PCODE, 2);
}

} // namespace
} // namespace trevlo
