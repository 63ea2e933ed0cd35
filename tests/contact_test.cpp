// Contact with roofs and helicopters: strict comparisons and the bounce.
#include <gtest/gtest.h>

#include "frame/contact.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

// Puts a ball of size 18 at (200, 200) in a reset world, so its edges lie at x 182 and 218 and its
// lowest point at y 218. The tests place obstacles around these numbers.
class ContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_world();
        SIZE = 18;
        X = 200;
        Y = 200;
        BOUNCEPOWER = 14;
        YV = 5;
        GOING = -1;
    }
    // Clears the outcome of an earlier call and restores a speed of 5 before running the stage, so
    // repeated calls in one test do not affect each other.
    bool bounced() {
        CONTACT = 0;
        SHAKED = 0;
        YV = 5;
        contact_stage();
        return CONTACT != 0;
    }
};

// A record is left, roof, width, colour. The right wall is left plus width: 82 + 100 = 182 only
// meets the ball's left edge, while 183 is inside.
TEST_F(ContactTest, BuildingsAreTouchedOnlyStrictlyInside) {
    struct Case {
        BUILDING b;
        bool touches;
        const char* why;
    } cases[] = {
        {{218, 210, 100, 9}, false, "left wall exactly at the ball's right edge"},
        {{217, 210, 100, 9}, true, "left wall one pixel inside"},
        {{82, 210, 100, 9}, false, "right wall exactly at the ball's left edge"},
        {{83, 210, 100, 9}, true, "right wall one pixel inside"},
        {{150, 218, 100, 9}, false, "roof exactly at the lowest point"},
        {{150, 217, 100, 9}, true, "roof one pixel above the lowest point"},
        {{150, 20, 100, 9}, true, "far below the roof inside the span"},
        {{150, 100, 100, 0}, false, "an empty slot"},
    };
    for (const auto& c : cases) {
        reset_world();
        SetUp();
        B[3] = c.b;
        EXPECT_EQ(bounced(), c.touches) << c.why;
    }
}

TEST_F(ContactTest, HelicoptersAreTouchedStrictlyInsideSizePlus15) {
    struct Case {
        // Offsets from the ball's centre. The reach is 18 + 15 = 33, so 33 misses and 32 touches.
        int dx, dy;
        bool touches;
    } cases[] = {{33, 0, false}, {32, 0, true}, {0, -33, false}, {0, -32, true}};
    for (const auto& c : cases) {
        SetUp();
        H[5] = HELECOPTER{};
        H[5].X = static_cast<std::int16_t>(X + c.dx);
        H[5].Y = static_cast<std::int16_t>(Y + c.dy);
        H[5].C = 11;
        EXPECT_EQ(bounced(), c.touches) << c.dx << "," << c.dy;
    }
    // A 30-40-50 triangle with SIZE 35: exactly 50 is no touch, one closer is.
    SetUp();
    // The reach becomes 35 + 15 = 50. Offsets 30 and 40 give 2500, equal to 50 squared; 30 and 39
    // give 2421.
    SIZE = 35;
    H[1].X = 230;
    H[1].Y = 240;
    H[1].C = 9;
    EXPECT_FALSE(bounced());
    H[1].Y = 239;
    EXPECT_TRUE(bounced());
    // Colour 0 marks an empty slot, which is passed over even at a touching position.
    H[1].C = 0;
    EXPECT_FALSE(bounced());
}

TEST_F(ContactTest, TheDistanceIsExactForFarAwayHelicopters) {
    // 16-bit differences of -32768 square to 2^30 each: no overflow, no touch.
    X = 32767;
    Y = 32767;
    H[1].X = -1;
    H[1].Y = -1;
    H[1].C = 9;
    EXPECT_FALSE(ball_within(H[1].X, H[1].Y, 15));
}

// Roof and helicopter are touched in the same stage, yet the speed is -14, not -28: it is set, not
// summed.
TEST_F(ContactTest, ABounceReplacesTheSpeedWithTheRoundedEnergyAndShakes) {
    B[1] = BUILDING{150, 210, 100, 9};
    H[2] = HELECOPTER{};
    H[2].X = 210;
    H[2].Y = 210;
    H[2].C = 10;
    BOUNCEPOWER = 14;
    EXPECT_TRUE(bounced());
    EXPECT_EQ(YV, -14);
    EXPECT_EQ(SHAKED, 10);
    YV = -3; // still rising: reset to the full energy, not added to
    CONTACT = 0;
    // Called directly because bounced() would put the speed back to 5.
    contact_stage();
    EXPECT_EQ(YV, -14);
}

TEST_F(ContactTest, NothingTouchedLeavesSpeedAndShakeAlone) {
    B[1] = BUILDING{500, 100, 100, 9};
    EXPECT_FALSE(bounced());
    EXPECT_EQ(YV, 5);
    EXPECT_EQ(SHAKED, 0);
}

} // namespace
} // namespace trevlo
