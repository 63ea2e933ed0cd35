// The explosion rings: the 17 angles, the first frame at the centre, growth without a
// trace, the shake subtracted, the world position kept while the camera scrolls, and
// rings left alive for hours: the radius stays 16-bit and the screen is what endless
// growth would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "frame/effects.h"
#include "frame/rings.h"
#include "numeric/numeric.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/headless_fixture.h"
#include "support/screen_probe.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

// The angles as the ring steps them, worked out here on their own.
std::vector<float> fragment_angles() {
    std::vector<float> angles;
    for (float v = 0; v <= 6.28318f; v = v + 0.39269875f) angles.push_back(v);
    return angles;
}
const std::vector<float> ANGLES = fragment_angles();

// Each angle's direction, worked out once: the long runs below look at millions.
struct Direction {
    float cos, sin;
};
std::vector<Direction> directions() {
    std::vector<Direction> all;
    for (const float v : ANGLES) all.push_back({std::cos(v), std::sin(v)});
    return all;
}
const std::vector<Direction> DIRECTIONS = directions();

struct View {
    int16 camera, shakex, shakey;
};

struct Centre {
    float x, y;
};

// Rings subtract the camera and the shake from the world centre.
Centre fragment_centre(int16 x, int16 y, std::int64_t radius, Direction d, View view) {
    return {float(x) + d.cos * float(radius) - float(view.camera) - float(view.shakex),
            float(y) + d.sin * float(radius) - float(view.shakey)};
}

void draw_fragment(int16 x, int16 y, std::int64_t radius, Direction d, View view, int colour) {
    const Centre c = fragment_centre(x, y, radius, d, view);
    draw_circle(at(c.x, c.y), 2.0f, colour);
}

// Whether any pixel of a fragment could lie on the screen: a circle of radius 2 around
// the rounded centre, with a pixel to spare.
bool reaches_screen(Centre c) {
    const std::int64_t x = round_half_even(c.x), y = round_half_even(c.y);
    return x >= -3 && x <= SCREEN_WIDTH + 2 && y >= -3 && y <= SCREEN_HEIGHT + 2;
}

// The rings as they would be if they grew for ever, with a radius of 64 bits, on a
// screen of their own. In a phase where they lie off the screen they need not be
// drawn: each of their pictures is then checked to lie off the screen instead.
class EndlessRings {
  public:
    struct Ring {
        int16 X = 0, Y = 0;
        std::int64_t D = 0;
        int16 C = 0;
    };

    explicit EndlessRings(const ScreenBuffer& start) : screen_(start) {}

    void start(int16 x, int16 y, int16 c, View previous) {
        which_ = which_ % 6 + 1;
        Ring& r = rings_[which_ - 1];
        on_own_screen([&] {
            if (r.C > 0)
                for (const Direction& way : DIRECTIONS) fragment(r, r.D - 8, way, previous, 0);
        });
        r = {x, y, 0, c};
    }

    void stage(View previous, View current) {
        on_own_screen([&] {
            for (Ring& r : rings_) {
                if (r.C <= 0) continue;
                for (const Direction& way : DIRECTIONS) {
                    fragment(r, r.D - 8, way, previous, 0);
                    fragment(r, r.D, way, current, r.C);
                }
                r.D += 8;
            }
        });
    }

    bool drawn = true;          // false: check that nothing would be drawn
    int pictures_on_screen = 0; // of those checked
    const ScreenBuffer& shown() const { return screen_; }

  private:
    template <class Draw> void on_own_screen(Draw draw) {
        if (drawn) std::swap(screen(), screen_);
        draw();
        if (drawn) std::swap(screen(), screen_);
    }
    void fragment(const Ring& r, std::int64_t radius, Direction way, View view, int colour) {
        if (drawn)
            draw_fragment(r.X, r.Y, radius, way, view, colour);
        else
            pictures_on_screen += reaches_screen(fragment_centre(r.X, r.Y, radius, way, view));
    }

    ScreenBuffer screen_;
    std::array<Ring, 6> rings_{};
    int which_ = 0;
};

class RingsTest : public testing::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        open_screen();
        QON = -1;
        SHAKEON = -1;
    }

    // The frame driver's hand-over with the shake computed as the frame computes it.
    void hand_over_shaking(int16 across) {
        SHAKE();
        PACROSS = ACROSS;
        ACROSS = across;
    }
    static View previous() { return {PACROSS, PSHAKEX, PSHAKEY}; }
    static View current() { return {ACROSS, SHAKEX, SHAKEY}; }

    // One frame here and in the endless twin, after the view has moved on. A radius
    // that overflowed 16 bits would show as one that did not grow by 8 or stand still.
    void twin_frame(EndlessRings& twin) {
        std::array<int, 7> before{};
        for (int i = 1; i <= Q.size; ++i) before[i] = Q[i].D;
        rings_stage();
        twin.stage(previous(), current());
        for (int i = 1; i <= Q.size; ++i) {
            if (Q[i].D < 0 || (Q[i].D != before[i] && Q[i].D != before[i] + 8))
                ++radii_out_of_range_;
            largest_radius_ = std::max(largest_radius_, int(Q[i].D));
        }
    }
    static bool same_screen(const ScreenBuffer& a, const ScreenBuffer& b) {
        return a.pixels == b.pixels;
    }
    void twin_explode(EndlessRings& twin, int16 x, int16 y, int16 c) {
        MAKEXPLODE(x, y, c);
        twin.start(x, y, c, previous());
    }

    int radii_out_of_range_ = 0;
    int largest_radius_ = 0;
};

TEST_F(RingsTest, ARingHasSeventeenFragmentAnglesTheLastOnTheFirst) {
    std::vector<float> visited;
    for_each_fragment_angle([&] { visited.push_back(V); });
    ASSERT_EQ(visited.size(), 17u);
    EXPECT_EQ(visited, ANGLES);
    EXPECT_EQ(visited.back(), ANGLE_TWO_PI);
}

// Made by an earlier stage of the frame, the ring is drawn in the same frame: all 17
// fragments on the centre, one circle. Its erase at radius -8 lies eight pixels out on
// the opposite side of each angle, clear of that circle.
TEST_F(RingsTest, TheFirstFrameDrawsEveryFragmentOnTheCentreAndErasesNothingOfThem) {
    ACROSS = 100;
    probe::hand_over_camera(100, 0, 0);
    probe::fill_screen(7);
    MAKEXPLODE(300, 200, 14);
    rings_stage();
    EXPECT_EQ(Q[1].D, 8);

    const ScreenBuffer shown = screen();
    probe::fill_screen(7);
    for (const Direction& way : DIRECTIONS) draw_fragment(300, 200, -8, way, {100, 0, 0}, 0);
    draw_circle(at(200, 200), 2.0f, 14);
    EXPECT_EQ(probe::differing_pixels(shown, screen()), 0);
    EXPECT_EQ(shown.at(202, 200), 14);
    // The erase circles of radius 2 around (192, 200) and (200, 192).
    EXPECT_EQ(shown.at(194, 200), 0) << "the erase of angle 0 lies eight pixels to the left";
    EXPECT_EQ(shown.at(200, 194), 0) << "and of angle 1.57 eight pixels up";
    EXPECT_EQ(shown.at(196, 200), 7);
}

// A ring alone, grown for 70 frames while the camera creeps, runs and stops and the
// picture shakes a little: after every frame the screen holds exactly its present
// picture, at the radius just drawn. The picture starts moving once the ring is wide
// enough for no erase to reach a fragment just drawn (see the next test).
TEST_F(RingsTest, ARingGrowsByEightAFrameAndLeavesNoTrace) {
    const int16 steps[] = {1, 9, 9, 0, 1, 15, 9, 1};
    const int16 shakes[][2] = {{0, 0}, {3, -2}, {-1, 2}, {2, 1}, {-2, -1}, {0, 3}, {1, 0}};
    ACROSS = 5000;
    probe::hand_over_camera(5000);
    MAKEXPLODE(5400, 240, 11);
    int16 across = 5000;
    for (int frame = 0; frame < 70; ++frame) {
        const bool wide = frame >= 5;
        const auto& s = shakes[wide ? frame % 7 : 0];
        probe::hand_over_camera(across, s[0], s[1]);
        rings_stage();
        ASSERT_EQ(Q[1].D, 8 * (frame + 1));
        const ScreenBuffer shown = screen();
        clear_screen();
        for (const Direction& way : DIRECTIONS)
            draw_fragment(5400, 240, Q[1].D - 8, way, current(), 11);
        ASSERT_EQ(probe::differing_pixels(shown, screen()), 0) << "frame " << frame;
        if (wide) across = int16(across + steps[frame % 8]);
    }
}

// Each fragment is erased where it was and drawn where it goes before the next one is
// erased. In the second frame the old picture is one circle on the centre; moved by
// (-4, 2), the new fragment at -22.5 degrees lies 3.5 pixels from it, and the erase of
// the next fragment, on that centre, cuts into it. Only the last fragment, on the
// first, is drawn after every erase.
TEST_F(RingsTest, EraseAndDrawAlternateFragmentByFragment) {
    ACROSS = 1000;
    probe::hand_over_camera(1000);
    MAKEXPLODE(1320, 240, 11);
    rings_stage();
    probe::hand_over_camera(1001, 3, -2);
    rings_stage();
    const ScreenBuffer shown = screen();

    clear_screen();
    for (std::size_t k = 0; k + 1 < DIRECTIONS.size(); ++k)
        draw_fragment(1320, 240, 8, DIRECTIONS[k], current(), 11);
    const ScreenBuffer whole = screen();
    draw_circle(at(320, 240), 2.0f, 0); // the old picture, erased once more
    draw_fragment(1320, 240, 8, DIRECTIONS.back(), current(), 11);
    EXPECT_EQ(probe::differing_pixels(shown, screen()), 0);
    EXPECT_GT(probe::differing_pixels(shown, whole), 0) << "the cut shows";
}

// Every other picture adds the shake; rings subtract it, so they jolt the other way.
TEST_F(RingsTest, RingsAreShakenAgainstThePicture) {
    // Drawn at radius 72 in the frame before: wide enough apart from the new picture
    // for no erase to cut into a fragment just drawn.
    Q[1] = {400, 200, 80, 12};
    ACROSS = 100;
    probe::hand_over_camera(100, 5, -3);
    rings_stage();
    // Angle 0 at radius 80: 400 + 80 - 100 - 5 = 375, 200 + 3 = 203.
    EXPECT_EQ(screen().at(377, 203), 12);
    EXPECT_EQ(screen().at(373, 203), 12);
    EXPECT_EQ(screen().at(375, 205), 12);
    EXPECT_EQ(screen().at(375, 203), 0);
    // With the shake added it would lie at 385, 197.
    EXPECT_EQ(screen().at(387, 197), 0);
    EXPECT_EQ(screen().at(385, 199), 0);

    const ScreenBuffer shown = screen();
    clear_screen();
    for (const Direction& way : DIRECTIONS) draw_fragment(400, 200, 80, way, {100, 5, -3}, 12);
    EXPECT_EQ(probe::differing_pixels(shown, screen()), 0);
}

// The ring stays where it burst in the city and drifts left with it: the middle of its
// picture is its world centre less the camera.
TEST_F(RingsTest, ARingKeepsItsWorldPositionWhileTheCameraScrolls) {
    ACROSS = 600;
    probe::hand_over_camera(600);
    MAKEXPLODE(1000, 240, 13);
    for (int16 across = 600; across <= 690; across = int16(across + 9)) {
        probe::hand_over_camera(across);
        rings_stage();
        const probe::Bounds b = probe::lit_bounds();
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.left + b.right, 2 * (1000 - across)) << across;
        EXPECT_EQ(b.top + b.bottom, 2 * 240) << across;
        EXPECT_EQ(b.right - b.left, 2 * (Q[1].D - 8) + 4) << across;
    }
}

TEST_F(RingsTest, WithoutParticlesOrInAnEmptySlotNothingIsDrawnOrGrown) {
    Q[1] = {320, 240, 40, 10};
    Q[2] = {200, 100, 40, 0};
    probe::fill_screen(7);
    QON = 0;
    rings_stage();
    EXPECT_EQ(Q[1].D, 40);
    QON = -1;
    rings_stage();
    EXPECT_EQ(Q[1].D, 48);
    EXPECT_EQ(Q[2].D, 40);
    EXPECT_EQ(probe::count_colour(10), 16 * 12) << "sixteen separate circles of 12 pixels";
}

// Left alone for an hour of stopped frames, with the screen shaken now and then, six
// rings leave the screen, come to rest and keep every radius 16-bit; all along the
// screen is what endless growth would show, and reusing the slots touches nothing.
TEST_F(RingsTest, RingsLeftForAnHourOfStoppedFramesStayInRangeAndOutOfSight) {
    const int frames = 216000; // an hour at 60 frames a second
    const int16 offsets[] = {-80, 100, 320, 500, 639, 700}, rows[] = {0, 100, 240, 300, 479, 200};
    for (const int16 camera : {int16{0}, int16{15000}, int16{30600}}) {
        SCOPED_TRACE(camera);
        clear_screen();
        WHICHQ = 0;
        for (int i = 1; i <= Q.size; ++i) Q[i] = {};
        ACROSS = camera;
        SHAKED = 100;
        hand_over_shaking(camera);
        EndlessRings twin(screen());
        for (int i = 0; i < 6; ++i)
            twin_explode(twin, int16(camera + offsets[i]), rows[i], int16(10 + i));
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % 5000 == 4000) SHAKED = 100; // a landing while stopped
            if (frame == 400) {
                EXPECT_EQ(probe::differing_pixels(screen(), twin.shown()), 0);
                EXPECT_EQ(probe::count_colour(0), SCREEN_WIDTH * SCREEN_HEIGHT)
                    << "every ring has left the screen";
                twin.drawn = false;
            }
            hand_over_shaking(camera);
            twin_frame(twin);
            if (frame < 400) {
                ASSERT_TRUE(same_screen(screen(), twin.shown())) << frame;
            }
        }
        EXPECT_EQ(twin.pictures_on_screen, 0);
        EXPECT_EQ(radii_out_of_range_, 0);
        for (int i = 1; i <= Q.size; ++i) {
            const int16 resting = Q[i].D;
            EXPECT_LT(resting, 32000) << "ring " << i << " came to rest well inside 16 bits";
            hand_over_shaking(camera);
            rings_stage();
            EXPECT_EQ(Q[i].D, resting) << "ring " << i << " is at rest";
        }
        probe::fill_screen(7);
        for (int i = 0; i < 6; ++i) MAKEXPLODE(100, 100, 10);
        EXPECT_EQ(probe::count_colour(7), SCREEN_WIDTH * SCREEN_HEIGHT)
            << "the erase of a ring at rest touches nothing";
    }
}

// Rings made at the city's start and then seen from its end, 30600 pixels on: the
// fragment along each ring's row comes into view after about 3800 frames, as endless
// growth would show it, and only then does the ring come to rest.
TEST_F(RingsTest, RingsSeenFromFarAheadStillShowTheirLastFragmentThenRest) {
    const int16 xs[] = {-80, 100, 320, 500, 639, 700}, rows[] = {0, 100, 240, 300, 479, 200};
    EndlessRings twin(screen());
    for (int i = 0; i < 6; ++i) twin_explode(twin, xs[i], rows[i], int16(10 + i));
    probe::hand_over_camera(0);
    twin_frame(twin);
    int frames_with_a_fragment = 0;
    for (int frame = 1; frame < 100000; ++frame) {
        if (frame == 5000) twin.drawn = false;
        probe::hand_over_camera(30600, int16(frame % 7 - 3), int16(frame % 5 - 2));
        twin_frame(twin);
        if (frame < 5000) {
            ASSERT_TRUE(same_screen(screen(), twin.shown())) << frame;
            if (frame > 100) frames_with_a_fragment += probe::lit_pixels().size() > 0;
        }
    }
    EXPECT_GT(frames_with_a_fragment, 60) << "the far fragments did cross the screen";
    EXPECT_EQ(twin.pictures_on_screen, 0);
    EXPECT_EQ(radii_out_of_range_, 0);
    EXPECT_LT(largest_radius_, 31500);
    EXPECT_EQ(probe::differing_pixels(screen(), twin.shown()), 0);
}

// A camera that runs at 8 pixels a frame on average keeps the fragment at angle 0 in
// view for thousands of frames; a pause lets it run off to the right, a faster camera
// brings it back. Only after the game's end, with the camera standing, does the ring
// come to rest. On a grey screen every erase shows, and the twin shows the same.
TEST_F(RingsTest, AFragmentAlongTheRowFollowsTheCameraForThousandsOfFramesAndComesBack) {
    probe::fill_screen(7);
    EndlessRings twin(screen());
    ACROSS = 0;
    probe::hand_over_camera(0);
    twin_explode(twin, 600, 240, 12);
    int16 across = 0;
    int seen_late = 0, seen_after_pause = 0;
    SHAKED = 100;
    for (int frame = 0; frame < 6000; ++frame) {
        int16 step = frame % 9 == 8 ? 0 : 9;         // 8 a frame on average
        if (frame >= 2000 && frame < 2040) step = 0; // paused
        if (frame >= 2040) step = 9;
        if (across >= 30300) step = 0;    // the game is over
        if (frame % 61 == 0) SHAKED = 10; // a bounce
        across = int16(across + step);
        hand_over_shaking(across);
        twin_frame(twin);
        ASSERT_TRUE(same_screen(screen(), twin.shown())) << frame;
        const bool in_view = probe::count_colour(12) > 0;
        if (frame > 1000 && frame < 2000) seen_late += in_view;
        if (frame > 2100) seen_after_pause += in_view;
    }
    EXPECT_EQ(seen_late, 999) << "in view all along";
    EXPECT_GT(seen_after_pause, 100) << "back in view after the pause";
    EXPECT_EQ(radii_out_of_range_, 0);
    const int16 resting = Q[1].D;
    EXPECT_GT(resting, 16000);
    hand_over_shaking(across);
    twin_frame(twin);
    EXPECT_EQ(Q[1].D, resting) << "at rest by the end";
    twin_explode(twin, 300, 100, 10);
    EXPECT_EQ(probe::differing_pixels(screen(), twin.shown()), 0);
}

// With the camera standing at the end of the city and the screen still, a ring low on
// the screen and far to the left has every fragment out of view: the fragment along
// the row has just left the right edge, the one at -22.5 degrees the top. Then a landing
// shakes the picture: rings move against the shake, and a jolt of 83 pixels to the right
// brings the fragment along the row back into view. A ring must not be laid to rest
// while any shake could still do that.
TEST_F(RingsTest, AFragmentJustOffTheScreenIsShakenBackIntoView) {
    ACROSS = 30600;
    SHAKED = 0;
    hand_over_shaking(30600);
    EndlessRings twin(screen());
    twin_explode(twin, 29600, 479, 13);
    for (int frame = 0; frame < 260; ++frame) {
        if (frame == 215) {
            EXPECT_EQ(Q[1].D, 1720);
            EXPECT_EQ(probe::count_colour(13), 0) << "out of view until the shake";
            SHAKED = 100;
            SHAKE_CCOUNT = 21; // 2 x 22 radians lies just past 7 turns: the jolt points right
        }
        hand_over_shaking(30600);
        twin_frame(twin);
        ASSERT_TRUE(same_screen(screen(), twin.shown())) << frame;
        if (frame == 215) {
            EXPECT_EQ(SHAKEX, 83);
            EXPECT_GT(probe::count_colour(13), 0) << "back at -1000 + 1720 - 83";
        }
    }
}

// A ring low on the screen and far to the left, seen from a camera paused just short of
// the end: the fragment along the row runs off to the right and stays out of view for
// 44 frames; then the camera moves on to the last place the game shows, 30600, and the
// fragment is back.
TEST_F(RingsTest, AFragmentOffTheScreenComesBackWhenTheCameraMovesOnToTheEnd) {
    ACROSS = 30000;
    probe::hand_over_camera(30000);
    EndlessRings twin(screen());
    twin_explode(twin, 29000, 479, 13);
    int frames_out_of_view = 0;
    for (int frame = 0; frame < 300; ++frame) {
        probe::hand_over_camera(frame < 250 ? 30000 : 30600);
        twin_frame(twin);
        ASSERT_TRUE(same_screen(screen(), twin.shown())) << frame;
        if (frame > 200 && frame < 250) frames_out_of_view += probe::count_colour(13) == 0;
        if (frame == 250) {
            EXPECT_GT(probe::count_colour(13), 0) << "back at -1600 + 2000";
        }
    }
    EXPECT_EQ(frames_out_of_view, 44);
}

// Only a ring made far behind the city's start could outgrow 16 bits before it is out
// of reach for good; its radius stops short of the limit.
TEST_F(RingsTest, ARingThatNeverGoesOutOfReachStopsGrowingAtTheLargestRadius) {
    Q[1] = {-20000, 240, 0, 10};
    ACROSS = PACROSS = 30600;
    for (int frame = 0; frame < 5000; ++frame) {
        const int before = Q[1].D;
        rings_stage();
        ASSERT_TRUE(Q[1].D == before || Q[1].D == before + 8) << frame << ": " << Q[1].D;
    }
    EXPECT_EQ(Q[1].D, 32760);
    EXPECT_EQ(probe::count_colour(10), 0);
}

} // namespace
} // namespace trevlo
