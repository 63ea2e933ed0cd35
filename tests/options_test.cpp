// The options screen from the main menu: the highlight, the speed and its limits, the
// toggles, and the changes kept on leaving and saved at the quit.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "picture/text.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::cell_ink;
using testing::OPTIONS_ITEM;
using testing::screen_text;
namespace keys = testing::keys;

class OptionsTest : public testing::ScreenTest {
  protected:
    // The picture at `poll` has line (1..5) of the options in this text.
    std::string line_at(std::int64_t poll, int line, int length) {
        return screen_text(shot(poll), line + 10, 29, length);
    }
    // The file's settings line: CHEAT,QON,SHAKEON,SLOW,WINDOWON.
    std::string saved_settings() {
        std::string bytes = file_bytes();
        std::size_t start = bytes.rfind("\r\n", bytes.size() - 3) + 2;
        return bytes.substr(start, bytes.size() - start - 2);
    }
    // Leaves the screen with Esc, moves the menu to Quit and quits.
    void leave_and_quit() {
        keys().press(keys::ESC);
        keys().press(keys::ESC);
        keys().press(keys::ESC);
        ASSERT_TRUE(run_program_until_end(keys().next_poll() + 5));
    }
    void write_settings(const std::string& line) {
        std::string bytes = testing::default_file_bytes(false);
        bytes.replace(bytes.size() - 17, 15, line);
        write_file(bytes);
    }
};

TEST_F(OptionsTest, TheHighlightFadesWithoutWrappingAndTheCursorWraps) {
    struct Step {
        KeyText key;
        std::array<int, 5> colours; // of lines 1..5
    };
    const Step steps[] = {
        {keys::DOWN, {7, 15, 7, 8, 8}}, {keys::DOWN, {8, 7, 15, 7, 8}},
        {keys::DOWN, {8, 8, 7, 15, 7}}, {keys::DOWN, {8, 8, 8, 7, 15}},
        {keys::DOWN, {15, 7, 8, 8, 8}}, // down on line 5 highlights line 1
        {keys::UP, {8, 8, 8, 7, 15}},   // up on line 1 highlights line 5
    };
    const std::int64_t first = keys().choose_menu_item(OPTIONS_ITEM);
    capture_at_poll(first);
    std::vector<std::int64_t> polls;
    for (const Step& step : steps) {
        polls.push_back(keys().press(step.key));
        capture_at_poll(polls.back());
    }
    EXPECT_FALSE(run_program_until_end(keys().next_poll()));

    EXPECT_EQ(screen_text(shot(first), 9, 29, 17), "Trevlo 3: Options");
    EXPECT_EQ(cell_ink(shot(first), 9, 29), 15);
    const std::array<int, 5> on_entry = {15, 7, 8, 8, 8}; // with line 1 lit, line 5 is dark
    const int value_column[] = {36, 43, 40, 38, 41};      // the value after each caption
    for (std::size_t s = 0; s <= std::size(steps); ++s) {
        const std::int64_t poll = s == 0 ? first : polls[s - 1];
        const std::array<int, 5>& colours = s == 0 ? on_entry : steps[s - 1].colours;
        for (int line = 1; line <= 5; ++line) {
            const auto c = colours[static_cast<std::size_t>(line - 1)];
            EXPECT_EQ(cell_ink(shot(poll), line + 10, 29), c) << "step " << s << " line " << line;
            EXPECT_EQ(cell_ink(shot(poll), line + 10, value_column[line - 1]), c)
                << "step " << s << " line " << line;
        }
    }
}

TEST_F(OptionsTest, FirstPictureShowsEveryLineOfTheDefaults) {
    const std::int64_t first = keys().choose_menu_item(OPTIONS_ITEM);
    capture_at_poll(first);
    EXPECT_FALSE(run_program_until_end(first));
    EXPECT_EQ(line_at(first, 1, 17), "Speed: -2000     ");
    EXPECT_EQ(line_at(first, 2, 17), "Camera Shake: On ");
    EXPECT_EQ(line_at(first, 3, 14), "Particles: On ");
    EXPECT_EQ(line_at(first, 4, 12), "Windows: On ");
    EXPECT_EQ(line_at(first, 5, 15), "Cheat Mode: Off");
}

TEST_F(OptionsTest, TheSpeedStepsStopAtFullSpeedAndAtFiveHundredThousand) {
    const struct {
        const char* settings;
        KeyText keys[3];
        const char* shown[3]; // the speed line after each key
    } cases[] = {
        // "-2000", its blank and four more cover all of "Full Speed".
        {"0,-1,-1,2000,-1",
         {keys::LEFT, keys::LEFT, keys::RIGHT},
         {"Speed: Full Speed   ", "Speed: Full Speed   ", "Speed: -2000        "}},
        {"0,-1,-1,498000,-1",
         {keys::RIGHT, keys::RIGHT, keys::LEFT},
         {"Speed: -500000      ", "Speed: -500000      ", "Speed: -498000      "}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        write_settings(c.settings);
        keys().choose_menu_item(OPTIONS_ITEM);
        std::int64_t polls[3];
        for (int k = 0; k < 3; ++k) capture_at_poll(polls[k] = keys().press(c.keys[k]));
        leave_and_quit();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(line_at(polls[k], 1, 20), c.shown[k]) << k;
        EXPECT_EQ(saved_settings(), c.settings); // back where it started
    }
}

// Any delay a file can hold shows and steps without overflow (the sanitizer build aborts on
// one): the speed line negates it by the 32-bit wrap-around rule, so -2147483648 stays itself.
TEST_F(OptionsTest, AnyDelayAFileCanHoldShowsByTheWrapAroundRule) {
    const struct {
        const char* slow;
        KeyText key;
        const char* shown_before;
        const char* shown_after;
        const char* saved_slow;
    } cases[] = {
        {"-2147483648", keys::RIGHT, "Speed: -2147483648     ", "Speed:  2147481648     ",
         "-2147481648"},
        {"-2147483648", keys::LEFT, "Speed: -2147483648     ", "Speed: -2147483648     ",
         "-2147483648"},
        {"2147483647", keys::LEFT, "Speed: -2147483647     ", "Speed: -2147481647     ",
         "2147481647"},
        {"2147483647", keys::RIGHT, "Speed: -2147483647     ", "Speed: -2147483647     ",
         "2147483647"},
        {"-2000", keys::RIGHT, "Speed:  2000     ", "Speed: Full Speed", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slow) + (c.key == keys::LEFT ? " left" : " right"));
        TearDown();
        SetUp();
        write_settings(std::string("0,-1,-1,") + c.slow + ",-1");
        const std::int64_t first = keys().choose_menu_item(OPTIONS_ITEM);
        capture_at_poll(first);
        const std::int64_t after = keys().press(c.key);
        capture_at_poll(after);
        leave_and_quit();
        const int length = static_cast<int>(std::string(c.shown_before).size());
        EXPECT_EQ(line_at(first, 1, length), c.shown_before);
        EXPECT_EQ(line_at(after, 1, static_cast<int>(std::string(c.shown_after).size())),
                  c.shown_after);
        EXPECT_EQ(saved_settings(), std::string("0,-1,-1,") + c.saved_slow + ",-1");
    }
}

TEST_F(OptionsTest, LeftAndRightBothToggleEachOnOffLine) {
    struct Case {
        int line;
        const char* caption;
        bool starts_on;
        const char* saved_after_one_toggle;
    };
    const Case cases[] = {
        {2, "Camera Shake: ", true, "0,-1,0,2000,-1"},
        {3, "Particles: ", true, "0,0,-1,2000,-1"},
        {4, "Windows: ", true, "0,-1,-1,2000,0"},
        {5, "Cheat Mode: ", false, "-1,-1,-1,2000,-1"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        keys().choose_menu_item(OPTIONS_ITEM);
        for (int i = 1; i < c.line; ++i) keys().press(keys::DOWN);
        const std::int64_t once = keys().press(keys::LEFT);
        const std::int64_t twice = keys().press(keys::RIGHT);
        const std::int64_t thrice = keys().press(keys::RIGHT);
        for (auto poll : {once, twice, thrice}) capture_at_poll(poll);
        leave_and_quit();
        const std::string caption = c.caption;
        const std::string start = caption + (c.starts_on ? "On " : "Off");
        const std::string toggled = caption + (c.starts_on ? "Off" : "On ");
        const int length = static_cast<int>(start.size());
        EXPECT_EQ(line_at(once, c.line, length), toggled) << c.line;
        EXPECT_EQ(line_at(twice, c.line, length), start) << c.line;
        EXPECT_EQ(line_at(thrice, c.line, length), toggled) << c.line;
        // The other lines keep their values.
        EXPECT_EQ(line_at(once, 1, 17), "Speed: -2000     ") << c.line;
        EXPECT_EQ(saved_settings(), c.saved_after_one_toggle) << c.line;
    }
}

TEST_F(OptionsTest, EscEnterAndSpaceLeaveWithTheChangesKept) {
    for (KeyText leave : {keys::ESC, keys::ENTER, keys::SPACE}) {
        TearDown();
        SetUp();
        keys().choose_menu_item(OPTIONS_ITEM);
        keys().press(keys::RIGHT); // from 2000 to 4000
        keys().press(keys::DOWN);
        keys().press(keys::LEFT); // camera shake off
        keys().press(keys::UP);   // line 1 lit, line 5 dark: the last line printed in colour 8
        // Other keys do nothing here.
        keys().press(KeyText::character('x'));
        keys().press(keys::TAB);
        const std::int64_t still_here = keys().press(keys::F1);
        const std::int64_t cleared = keys().press(leave);
        const std::int64_t menu = keys().wait();
        for (auto poll : {still_here, cleared, menu}) capture_at_poll(poll);
        keys().press(keys::ESC); // the menu's selector to Quit
        keys().press(keys::ESC);
        ASSERT_TRUE(run_program_until_end(keys().next_poll() + 5));
        EXPECT_EQ(line_at(still_here, 1, 17), "Speed: -4000     ");
        EXPECT_EQ(line_at(still_here, 2, 17), "Camera Shake: Off");
        EXPECT_EQ(line_at(cleared, 1, 17), std::string(17, ' ')); // the menu cleared it
        EXPECT_EQ(screen_text(shot(menu), 11, 29, 14), "-> Options    ");
        EXPECT_EQ(cell_ink(shot(menu), 9, 29), 15); // the menu prints in white again
        EXPECT_EQ(text_colour(), 15);
        EXPECT_EQ(saved_settings(), "0,-1,0,4000,-1");
        EXPECT_EQ(SLOW, 4000);
        EXPECT_EQ(SHAKEON, 0);
    }
}

} // namespace
} // namespace trevlo
