// High-score entry: which scores enter and at what rank, typing the name, the closing
// line, and what F12 or a save while the game goes on keeps while an entry is under way.
#include "shell/score_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "shell/main.h"
#include "shell/settings_file.h"
#include "support/headless_fixture.h"
#include "support/screen_script.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

using testing::screen_text;
namespace keys = testing::keys;

class ScoreEntryTest : public testing::ScreenTest {
  protected:
    // The table of defaults, as a first start writes and loads it; F12 saves and ends.
    void SetUp() override {
        ScreenTest::SetUp();
        LOADDATA();
        arm_quick_exit(QUICKEXIT);
    }

    // Runs the entry with the keys scripted so far. True if it returned by itself; false
    // if it was still running a few passes after the last key (it is then ended by F12)
    // or a scripted F12 ended it.
    bool enter(std::int16_t points) {
        host_->quick_exit_before_poll(keys().next_poll() + 5);
        try {
            ADDSCORE(points);
        } catch (const ProgramEnded&) {
            return false;
        }
        return true;
    }

    std::string prompt_at(std::int64_t poll) { return screen_text(shot(poll), 11, 29, 22); }
};

// What the table holds, best first.
std::vector<std::pair<std::string, int>> table() {
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 1; i <= S.size; ++i) rows.emplace_back(std::string(S[i].N.view()), S[i].S);
    return rows;
}

const std::string QORVU = "'Qorvu!!!       ";

// The table of defaults (31 down to 16) with a new entry at `rank`.
std::vector<std::pair<std::string, int>> defaults_with(int rank, const std::string& name,
                                                       int points) {
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 1; i <= 16; ++i) {
        if (i == rank)
            rows.emplace_back(name, points);
        else
            rows.emplace_back(QORVU, i < rank ? 32 - i : 33 - i);
    }
    return rows;
}

// The file SAVEDATA writes for a table of defaults' settings.
std::string file_of(const std::vector<std::pair<std::string, int>>& rows) {
    std::string bytes;
    for (const auto& [name, score] : rows) bytes += name + "\r\n" + std::to_string(score) + "\r\n";
    return bytes + "0,-1,-1,2000,-1\r\n";
}

TEST_F(ScoreEntryTest, AScoreThatDoesNotBeatTheSixteenthShowsNothing) {
    const auto before = table();
    for (std::int16_t points : {16, 15, 0, -32768}) {
        keys().type("Ann\r");
        EXPECT_TRUE(enter(points)) << points;
        EXPECT_EQ(polls_made(), 0) << points; // no pass, no picture
        EXPECT_EQ(table(), before) << points;
    }
}

TEST_F(ScoreEntryTest, ANewScoreGoesBelowEveryEntryScoringAtLeastAsMuch) {
    const struct {
        std::int16_t points;
        int rank;
    } cases[] = {
        {20, 13}, // the old 20 stays above; 19..17 move to 14..16, the old 16 drops out
        {17, 16}, // only the old sixteenth goes
        {31, 2},  // equal to the best: below it
        {32, 1},  // above everything: all move down, the old sixteenth is gone
        {32767, 1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        keys().type("Zed\r");
        keys().press(keys::SPACE); // leaves the closing display
        EXPECT_TRUE(enter(c.points)) << c.points;
        EXPECT_EQ(table(), defaults_with(c.rank, "Zed             ", c.points)) << c.points;
    }
}

TEST_F(ScoreEntryTest, ASeventeenthCharacterIsIgnoredAndBackspaceRemovesTheSixteenth) {
    keys().type("ABCDEFGHIJKLMNO");
    const std::int64_t full = keys().press(KeyText::character('P'));
    const std::int64_t ignored = keys().press(KeyText::character('Q'));
    const std::int64_t removed = keys().press(keys::BACKSPACE);
    for (auto poll : {full, ignored, removed}) capture_at_poll(poll);
    keys().press(keys::ENTER);
    keys().press(keys::ENTER);
    EXPECT_TRUE(enter(100));
    EXPECT_EQ(prompt_at(full), "-> ABCDEFGHIJKLMNOP   ");
    EXPECT_EQ(prompt_at(ignored), "-> ABCDEFGHIJKLMNOP   ");
    EXPECT_EQ(prompt_at(removed), "-> ABCDEFGHIJKLMNO    ");
    EXPECT_EQ(S[1].N.view(), "ABCDEFGHIJKLMNO ");
}

TEST_F(ScoreEntryTest, KeysThatTypeNothingChangeNothing) {
    const std::int64_t first = keys().next_poll();
    capture_at_poll(first);
    // Backspace on an empty name, arrows, Tab, an F-key; Enter and Esc with no name.
    std::vector<std::int64_t> polls;
    for (KeyText key :
         {keys::BACKSPACE, keys::LEFT, keys::UP, keys::TAB, keys::F1, keys::ENTER, keys::ESC}) {
        polls.push_back(keys().press(key));
        capture_at_poll(polls.back());
    }
    const std::int64_t typed = keys().press(KeyText::character('x'));
    const std::int64_t tab = keys().press(keys::TAB);
    const std::int64_t arrow = keys().press(keys::RIGHT);
    for (auto poll : {typed, tab, arrow}) capture_at_poll(poll);
    keys().press(keys::ESC); // Esc with a name ends the entry
    keys().press(keys::F1);  // and any key the closing display
    EXPECT_TRUE(enter(20));
    EXPECT_EQ(screen_text(shot(first), 9, 29, 21), "Trevlo 3: High Score!");
    EXPECT_EQ(prompt_at(first), "-> " + std::string(19, ' '));
    for (auto poll : polls) EXPECT_EQ(prompt_at(poll), "-> " + std::string(19, ' ')) << poll;
    for (auto poll : {typed, tab, arrow}) EXPECT_EQ(prompt_at(poll), "-> x" + std::string(18, ' '));
    EXPECT_EQ(S[13].N.view(), "x               ");
}

TEST_F(ScoreEntryTest, ControlCharactersAndBlanksAreTypedIntoTheName) {
    const char ctrl_a = 1, ctrl_z = 26;
    keys().press(KeyText::character(ctrl_a));
    keys().press(keys::SPACE);
    const std::int64_t shown = keys().press(KeyText::character(ctrl_z));
    capture_at_poll(shown);
    keys().press(keys::ENTER);
    keys().press(keys::ENTER);
    EXPECT_TRUE(enter(20));
    EXPECT_EQ(prompt_at(shown).substr(0, 7), std::string("-> ") + ctrl_a + ' ' + ctrl_z + ' ');
    const std::string typed = std::string(1, ctrl_a) + ' ' + ctrl_z;
    EXPECT_EQ(S[13].N.view(), typed + std::string(13, ' '));
}

TEST_F(ScoreEntryTest, TheClosingLineShowsRankNameAndScoreUntilAKey) {
    for (int i = 1; i <= 16; ++i) S[i] = SCORE{static_cast<std::int16_t>(420 - i), name16("Bo")};
    S[1].S = 1000;
    S[2].S = 450; // equal: stays above
    K = KeyText::character('z');
    A = 77;
    const std::int64_t prompt = keys().type("Ann");
    const std::int64_t closing = keys().press(keys::ENTER);
    const std::int64_t still = closing + 9;
    capture_at_poll(prompt);
    capture_at_poll(closing);
    capture_at_poll(still);
    for (int i = 0; i < 10; ++i) keys().wait();
    keys().press(KeyText::character('a')); // a key of the closing display types nothing
    EXPECT_TRUE(enter(450));
    EXPECT_EQ(prompt_at(prompt), "-> Ann" + std::string(16, ' '));
    for (auto poll : {closing, still}) {
        EXPECT_EQ(screen_text(shot(poll), 9, 29, 21), "Trevlo 3: High Score!");
        EXPECT_EQ(prompt_at(poll), "#3: Ann 0450" + std::string(10, ' '));
    }
    EXPECT_EQ(polls_made(), still + 1); // returned at the poll that brought the key
    EXPECT_EQ(S[3].N.view(), "Ann             ");
    EXPECT_EQ(S[3].S, 450);
    // The entry's counter and key are its own.
    EXPECT_EQ(K, KeyText::character('z'));
    EXPECT_EQ(A, 77);
}

TEST_F(ScoreEntryTest, F12SavesTheEntryOnlyOnceItIsStored) {
    const struct {
        const char* typed;
        const char* shown; // row 11 when F12 comes
        std::string saved;
    } cases[] = {
        // While the name is typed: neither the table with room made (the old sixteenth
        // at rank 13) nor a half typed name, but the table as it was.
        {"Zed", "-> Zed       ", testing::default_file_bytes(true)},
        {"Zed\r", "#13: Zed 0020", file_of(defaults_with(13, "Zed             ", 20))},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        keys().type(c.typed);
        const std::int64_t last = keys().f12();
        capture_at_poll(last);
        EXPECT_FALSE(enter(20));
        EXPECT_TRUE(host_->ended());
        EXPECT_EQ(screen_text(shot(last), 11, 29, 13), c.shown);
        EXPECT_EQ(file_bytes(), c.saved) << c.typed;
    }
}

TEST_F(ScoreEntryTest, AFinishedEntryLeavesNothingForALaterQuickExitToUndo) {
    keys().type("Zed\r");
    keys().press(keys::ENTER);
    ASSERT_TRUE(enter(20));
    // Later, back in the menu, F12.
    try {
        QUICKEXIT();
    } catch (const ProgramEnded&) {
    }
    EXPECT_EQ(file_bytes(), file_of(defaults_with(13, "Zed             ", 20)));
}

TEST_F(ScoreEntryTest, ASaveWhileTheNameIsTypedKeepsTheTableAsBeforeAndTheEntryGoesOn) {
    arm_save_while_playing(save_as_quick_exit_would);
    keys().type("Ze");
    const std::int64_t saved_at = keys().next_poll();
    keys().type("d\r");
    keys().press(keys::ENTER);
    std::string saved_meanwhile;
    host_->on_present = [&](const ScreenBuffer&, std::int64_t poll) {
        if (poll == saved_at && save_while_playing()) saved_meanwhile = file_bytes();
    };
    ASSERT_TRUE(enter(20));
    EXPECT_EQ(saved_meanwhile, testing::default_file_bytes(true));
    const auto entered = defaults_with(13, "Zed             ", 20);
    EXPECT_EQ(table(), entered);
    try {
        QUICKEXIT();
    } catch (const ProgramEnded&) {
    }
    EXPECT_EQ(file_bytes(), file_of(entered));
}

} // namespace
} // namespace trevlo
