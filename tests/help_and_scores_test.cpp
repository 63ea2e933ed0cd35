// The help and high-score screens, the score field they share with the high-score entry,
// and F12 on each screen of the menu.
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "shell/help_and_scores.h"
#include "shell/screen_loop.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::cell_ink;
using testing::HELP_ITEM;
using testing::HIGH_SCORES_ITEM;
using testing::OPTIONS_ITEM;
using testing::screen_text;
namespace keys = testing::keys;

using HelpAndScoresTest = testing::ScreenTest;

// The text is "00" followed by the decimal score, cut to its last four characters. So 5 gives
// "005", still three long, while 15000 gives "0015000" and loses its leading 1, and -1234 gives
// "00-1234" and loses its sign.
TEST(ScoreField, IsTheLastFourCharactersOfZeroZeroAndTheScore) {
    const struct {
        std::int16_t score;
        const char* field;
    } cases[] = {
        {0, "000"},     {5, "005"},      {16, "0016"},     {450, "0450"},
        {2000, "2000"}, {15000, "5000"}, {32767, "2767"},  {-5, "00-5"},
        {-45, "0-45"},  {-1234, "1234"}, {-32768, "2768"},
    };
    for (const auto& c : cases) EXPECT_EQ(score_field(c.score).view(), c.field) << c.score;
}

TEST_F(HelpAndScoresTest, HelpShowsItsFiveLinesInWhite) {
    const std::pair<int, std::string> rows[] = {
        {9, "Trevlo 3: Help"},
        {11, "Bounce off the buildings and helecopters"},
        {12, "while collecting points and bonuses."},
        {13, "Get as many points as you can before"},
        {14, "the progress gets to 100%."},
        {15, "You will die if you land on the ground."},
    };
    const std::int64_t first = keys().choose_menu_item(HELP_ITEM);
    // Both polls must show the same text, so nothing drawn in the passes between may stay on top
    // of it.
    const std::int64_t later = first + 20; // reprinted in every pass, over the rain
    // Captures are asked for before the run, since the shots are taken while the program is
    // polling.
    capture_at_poll(first);
    capture_at_poll(later);
    // False means the program was still running at the last poll asked for; with no key pressed,
    // the help screen stays up.
    EXPECT_FALSE(run_program_until_end(later));
    for (auto poll : {first, later})
        for (const auto& [row, text] : rows) {
            EXPECT_EQ(screen_text(shot(poll), row, 29, static_cast<int>(text.size())), text);
            // Only the first cell of each line is checked for its colour, 15.
            EXPECT_EQ(cell_ink(shot(poll), row, 29), 15) << row;
        }
    // Row 10 stays blank between the caption on row 9 and the text from row 11.
    EXPECT_EQ(screen_text(shot(first), 10, 29, 40), std::string(40, ' '));
}

TEST_F(HelpAndScoresTest, TheDefaultTableShowsEveryRowWithItsScoreAtColumn46) {
    const std::int64_t first = keys().choose_menu_item(HIGH_SCORES_ITEM);
    capture_at_poll(first);
    EXPECT_FALSE(run_program_until_end(first));
    EXPECT_EQ(screen_text(shot(first), 9, 29, 21), "Trevlo 3: High Scores");
    for (int i = 1; i <= 16; ++i) {
        // Nine characters of name and seven spaces fill the 16 name columns, 29 to 44; a space in
        // column 45 and four characters of score make 21. The scores fall from 0031 in the first
        // row to 0016 in the last.
        const std::string row = "'Qorvu!!!" + std::string(7, ' ') + " 00" + std::to_string(32 - i);
        EXPECT_EQ(screen_text(shot(first), i + 10, 29, 21), row) << i;
        EXPECT_EQ(screen_text(shot(first), i + 10, 46, 4), "00" + std::to_string(32 - i)) << i;
        EXPECT_EQ(cell_ink(shot(first), i + 10, 29), 15) << i;
    }
}

TEST_F(HelpAndScoresTest, AFullNameFillsColumns29To44) {
    // Entry 2 gets 998, which "00998" cuts to "0998"; entries 1 and 16 are replaced below by a
    // full-width name and an empty one.
    for (int i = 1; i <= 16; ++i) S[i] = SCORE{static_cast<std::int16_t>(1000 - i), name16("Ann")};
    S[1] = SCORE{15000, name16("Wilhelmina Bloom")};
    S[16] = SCORE{-5, name16("")};
    // The key is queued before the direct call, so the first poll finds it and the screen returns
    // by itself.
    keys().press(keys::SPACE);
    capture_at_poll(1);
    HIGHSCORES();
    EXPECT_EQ(screen_text(shot(1), 11, 29, 21), "Wilhelmina Bloom 5000");
    EXPECT_EQ(screen_text(shot(1), 12, 29, 21), "Ann              0998");
    EXPECT_EQ(screen_text(shot(1), 26, 29, 21), "                 00-5");
    // The table is therefore complete before the first poll, and one key is enough to leave.
    EXPECT_EQ(polls_made(), 1);
}

TEST_F(HelpAndScoresTest, AnyKeyLeavesAndIsUsedUp) {
    // Esc passed on to the menu would move its selector to Quit, Enter would reopen the
    // screen; the menu shows its own item again instead.
    const KeyText leaving_keys[] = {keys::ESC,  keys::ENTER, keys::SPACE, keys::UP,
                                    keys::LEFT, keys::F1,    keys::TAB,   KeyText::character('q')};
    for (int item : {HIGH_SCORES_ITEM, HELP_ITEM})
        for (KeyText key : leaving_keys) {
            // The framework has already called SetUp once and calls TearDown after the body, so
            // this order keeps the calls paired while giving each key a fresh program.
            TearDown();
            SetUp();
            const std::int64_t screen = keys().choose_menu_item(item);
            const std::int64_t still = keys().wait();
            keys().wait();
            keys().press(key);
            const std::int64_t menu = keys().wait();
            for (auto poll : {screen, still, menu}) capture_at_poll(poll);
            EXPECT_FALSE(run_program_until_end(menu));
            // Padded to the 11 characters of the longer item, so leftovers of another text would
            // show.
            const std::string item_text = item == HELP_ITEM ? "Help       " : "High Scores";
            // Column 39 follows the ten characters of "Trevlo 3: ", where the two captions differ.
            EXPECT_EQ(screen_text(shot(still), 9, 39, 4), item == HELP_ITEM ? "Help" : "High");
            EXPECT_EQ(screen_text(shot(menu), 9, 29, 21), "Trevlo 3: Vembrolaxis");
            EXPECT_EQ(screen_text(shot(menu), 11, 29, 14), "-> " + item_text)
                << item << " " << int(key.bytes[0]) << int(key.bytes[1]);
            // Both screens have text on row 12, so a blank row shows that the menu cleared it.
            EXPECT_EQ(screen_text(shot(menu), 12, 29, 40), std::string(40, ' ')) << item;
        }
}

TEST_F(HelpAndScoresTest, F12OnEachScreenSavesTheFileAndEnds) {
    const struct {
        int item;
        const char* caption;
    } screens[] = {
        {HIGH_SCORES_ITEM, "Trevlo 3: High Scores"},
        {OPTIONS_ITEM, "Trevlo 3: Options"},
        {HELP_ITEM, "Trevlo 3: Help"},
    };
    for (const auto& s : screens) {
        TearDown();
        SetUp();
        keys().choose_menu_item(s.item);
        keys().wait();
        const std::int64_t last = keys().f12();
        capture_at_poll(last);
        // The 20 spare polls let a program that ignored F12 run on and return false.
        EXPECT_TRUE(run_program_until_end(last + 20)) << s.item;
        // No poll follows the one that delivered F12.
        EXPECT_EQ(host_->polls_seen(), last);
        const std::string caption = s.caption;
        EXPECT_EQ(screen_text(shot(last), 9, 29, static_cast<int>(caption.size())), caption);
        // No option or score changed in the run, so the saved file must equal the default one byte
        // for byte.
        EXPECT_EQ(file_bytes(), testing::default_file_bytes(true)) << s.item;
    }
}

} // namespace
} // namespace trevlo
