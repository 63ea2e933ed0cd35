// The status line to the character and the three prompts at their places.
#include <gtest/gtest.h>

#include "frame/status_line.h"
#include "picture/screen.h"
#include "picture/text.h"
#include "support/headless_fixture.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::screen_text;

class StatusLineTest : public ::testing::Test {
  protected:
    // reset_world comes first so it cannot undo the values set below it; GOING, SHAKED and QUIT
    // are not set here, so each test takes them as reset_world leaves them.
    void SetUp() override {
        reset_world();
        open_screen();
        X = 18;
        POINTS = 0;
        BOUNCEPOWER = 14;
        LIVES = 8;
        // With -256 the waiting prompt is Start; the prompt test moves to -200 to get Continue.
        MINACROSS = -256;
    }
};

TEST_F(StatusLineTest, TheLineReadsProgressPointsEnergyAndLives) {
    struct Case {
        std::int16_t x, points;
        float energy;
        std::int16_t lives;
        // The percentages fit X / 300 with the fraction dropped: 899 gives 2, 900 gives 3, and
        // 30600 gives 102, so there is no cap at 100. A minus sign takes the place of the space
        // before the points.
        const char* text;
    } cases[] = {
        {18, 0, 14, 8, "Progress: 0%  Points: 0  Energy: 14  Lives: 8 "},
        {900, 0, 14, 8, "Progress: 3%  Points: 0  Energy: 14  Lives: 8 "},
        {899, 123, 20, 1, "Progress: 2%  Points: 123  Energy: 20  Lives: 1 "},
        {30600, -5, 22, 0, "Progress: 102%  Points:-5  Energy: 22  Lives: 0 "},
    };
    for (const auto& c : cases) {
        X = c.x;
        POINTS = c.points;
        BOUNCEPOWER = c.energy;
        LIVES = c.lives;
        DISPLAYTEXT();
        std::string expected = c.text;
        // Only as many cells as the expected text are read, so leftovers of a longer line beyond
        // it go unnoticed.
        EXPECT_EQ(screen_text(1, 1, static_cast<int>(expected.size())), expected);
    }
}

TEST_F(StatusLineTest, TheStartContinueAndGameOverPromptsStandAtTheirColumns) {
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 28, 26), "< Press [Space] to Start >");
    MINACROSS = -200;
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 26, 30), "< Press [Space]  to Continue >");
    QUIT = -1;
    // The Continue prompt still fills columns 26 to 55, wider than Game Over, whose expected text
    // has blanks at both ends.
    blank_prompt_line();
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 26, 30), "         < Game  Over >       ");
}

TEST_F(StatusLineTest, NoPromptWhileRunningOrWhileTheShakeSettles) {
    GOING = -1;
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 26, 30), std::string(30, ' '));
    GOING = 0;
    SHAKED = 1.0f; // not yet below 1
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 26, 30), std::string(30, ' '));
    SHAKED = 0.99f;
    DISPLAYTEXT();
    EXPECT_EQ(screen_text(10, 28, 26), "< Press [Space] to Start >");
}

TEST_F(StatusLineTest, BlankingThePromptRowClearsEveryPromptsCells) {
    MINACROSS = 0;
    DISPLAYTEXT();
    blank_prompt_line();
    // Columns 20 to 59 take in the widest prompt with a margin on both sides.
    EXPECT_EQ(screen_text(10, 20, 40), std::string(40, ' '));
}

} // namespace
} // namespace trevlo
