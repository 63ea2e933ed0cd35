// The settings and high-score file: its exact bytes, how bad files read, and safe saving.
#include "shell/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/file_keeping.h"
#include "platform/system.h"
#include "shell/main.h"
#include "shell/program_run.h"
#include "shell/settings_shared.h"
#include "support/fresh_folder.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string CRLF = "\r\n";
// Where the first save keeps a file the game did not write.
const std::string OLD_NAME = "trevlo3.txt.old";

using testing::read_file;
using testing::write_file;

// The two bytes of the line end count in the sizes and offsets below: line("31") is 4 bytes, and a
// name filled to 16 characters makes a line of 18.
std::string line(const std::string& text) {
    return text + CRLF;
}

// A name as the table holds it and a save writes it: filled with blanks to 16 characters.
std::string padded(const std::string& name) {
    // The name may have at most 16 characters. With 17 the unsigned difference wraps round to a
    // huge count and the string constructor throws; with exactly 16 nothing is added.
    return name + std::string(16 - name.size(), ' ');
}

// Sixteen entries "Entry 1".."Entry 16" scoring 100 down to 85, then `rest` as line 33 on.
std::string table_then(const std::string& rest) {
    std::string text;
    // Entry i scores 101 - i: 100 for the first, 99 for the second, 85 for the last. Several tests
    // replace the first 7 bytes, "Entry 1", or cut off the first 9, that name with its line end,
    // so a change of this wording shifts their offsets.
    for (int i = 1; i <= 16; ++i)
        text += line("Entry " + std::to_string(i)) + line(std::to_string(101 - i));
    return text + rest;
}

// The same table as a save writes it, its names filled to 16 characters, then `rest`.
std::string saved_table_then(const std::string& rest) {
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += line(padded("Entry " + std::to_string(i))) + line(std::to_string(101 - i));
    return text + rest;
}

// The file of defaults, spelled out: nine-character names, scores 31 down to 16.
std::string defaults_file() {
    std::string text;
    for (int score = 31; score >= 16; --score)
        text += line("'Qorvu!!!") + line(std::to_string(score));
    return text + line("0,-1,-1,2000,-1");
}

struct SettingsValues {
    int16 cheat, qon, shakeon;
    int32 slow;
    int16 windowon;
    bool operator==(const SettingsValues&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SettingsValues& v) {
    return out << v.cheat << "," << v.qon << "," << v.shakeon << "," << v.slow << "," << v.windowon;
}
SettingsValues current_settings() {
    return {CHEAT, QON, SHAKEON, SLOW, WINDOWON};
}
void set_settings(const SettingsValues& v) {
    CHEAT = v.cheat;
    QON = v.qon;
    SHAKEON = v.shakeon;
    SLOW = v.slow;
    WINDOWON = v.windowon;
}
// What the game holds after loading `read` from the file: each non-zero flag On (-1), SLOW
// within the reach of the speed keys, -1999..501999.
SettingsValues held(SettingsValues read) {
    const auto flag = [](int16 value) { return int16(value != 0 ? -1 : 0); };
    const int32 slow = read.slow < -1999 ? -1999 : read.slow > 501999 ? 501999 : read.slow;
    return {flag(read.cheat), flag(read.qon), flag(read.shakeon), slow, flag(read.windowon)};
}
// Settings held before a load, to show which of them the load leaves alone.
constexpr SettingsValues BEFORE{5, 6, 7, 8, 9};
constexpr SettingsValues DEFAULTS{0, -1, -1, 2000, -1};

// The table and settings as readable text, so that a mismatch shows where it is.
std::string describe_state() {
    // Tests compare two of these texts to show that a save and a load, or two spellings of one
    // file, give the same state. Everything the file stores must therefore appear here, or a loss
    // would go unnoticed.
    std::string text;
    for (int i = 1; i <= 16; ++i) {
        text += std::to_string(i) + ": \"";
        for (char c : S[i].N.view()) {
            // Where char is signed, a byte such as 0x80 would be negative and print as ffffff80.
            // The cast keeps it at two hex digits.
            const auto byte = static_cast<unsigned char>(c);
            // An escape is a backslash, an x, two digits and the closing null, 5 bytes in all, so
            // 8 are enough.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            // Bytes 32 to 126 stand for themselves; control characters, 127 and the high bytes
            // become escapes, so a line feed inside a name does not break the listing.
            text += byte >= 32 && byte < 127 ? std::string(1, c) : std::string(hex);
        }
        text += "\" " + std::to_string(S[i].S) + "\n";
    }
    const SettingsValues v = current_settings();
    return text + std::to_string(v.cheat) + "," + std::to_string(v.qon) + "," +
           std::to_string(v.shakeon) + "," + std::to_string(v.slow) + "," +
           std::to_string(v.windowon) + "\n";
}

// Looks only at memory and not at the file, so it serves equally where the defaults were read from
// disk and where no file could be written.
void expect_defaults_in_memory() {
    for (int i = 1; i <= 16; ++i) {
        // The loaded name has its filling blanks even though the defaults file holds just nine
        // characters.
        EXPECT_EQ(S[i].N.view(), padded("'Qorvu!!!")) << "entry " << i;
        // Scores fall from 32 - 1 = 31 to 32 - 16 = 16, the same run that defaults_file() writes.
        EXPECT_EQ(S[i].S, 32 - i) << "entry " << i;
    }
    EXPECT_EQ(current_settings(), DEFAULTS);
}

// Each test runs in a fresh folder of its own, with the world at its program-start state.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-settings");
        folder_ = fresh_.path();
        reset_world();
    }
    void TearDown() override { fresh_.leave(); }

    // Names left in a folder by a save that did not finish.
    static std::vector<std::string> temporaries_in(const fs::path& folder) {
        // A folder that cannot be opened gives an empty list rather than an exception, because of
        // the error code handed to the iterator. An empty result therefore proves something only
        // for a folder that exists and can be listed.
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp") != std::string::npos) found.push_back(name);
        }
        return found;
    }

    // True when this process can still write into a folder whose write bits are gone (root).
    static bool permissions_are_ignored(const fs::path& folder) {
        // Tries a real write instead of looking at the mode bits, since those bits do not bind
        // root. The probe is removed again so that it does not turn up in the folder under test.
        const fs::path probe = folder / "probe";
        std::FILE* file = std::fopen(probe.string().c_str(), "w");
        if (!file) return false;
        std::fclose(file);
        fs::remove(probe);
        return true;
    }

    // The line a save that cannot happen prints: the file in the current folder and why.
    static std::string cannot_save_line(const std::string& reason,
                                        const fs::path& file = SETTINGS_FILE_NAME) {
        return "trevlo3: cannot save " + (fs::current_path() / file).string() + ": " + reason +
               "\n";
    }
    // The line of the first save that keeps a file the game did not write beside it.
    static std::string kept_old_line() {
        const fs::path file = fs::current_path() / SETTINGS_FILE_NAME;
        return "trevlo3: kept the old " + file.string() + " as " + file.string() +
               ".old: it is not a table this game wrote\n";
    }
    static std::string save_catching_stderr() {
        ::testing::internal::CaptureStderr();
        SAVEDATA();
        return ::testing::internal::GetCapturedStderr();
    }

    testing::FreshFolder fresh_;
    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// The defaults and the first start.

TEST_F(SettingsFileTest, FirstStartWritesTheDefaultsFileAndLoadsIt) {
    ASSERT_FALSE(fs::exists(SETTINGS_FILE_NAME));
    // Values unlike the defaults, so that the check at the end shows the load really set them and
    // did not merely leave the start state in place.
    set_settings(BEFORE);
    LOADDATA();

    const std::string bytes = read_file(SETTINGS_FILE_NAME);
    // The size is checked before the content: 257 bytes means names without filling blanks. The
    // two checks after the full comparison spell out both ends of the file literally, apart from
    // the helpers that built the expected text.
    EXPECT_EQ(bytes.size(), 257u);
    EXPECT_EQ(bytes, defaults_file());
    EXPECT_TRUE(bytes.starts_with("'Qorvu!!!\r\n31\r\n'Qorvu!!!\r\n30\r\n"));
    EXPECT_TRUE(bytes.ends_with("'Qorvu!!!\r\n16\r\n0,-1,-1,2000,-1\r\n"));
    expect_defaults_in_memory();
    EXPECT_TRUE(temporaries_in(".").empty());
}

TEST_F(SettingsFileTest, MissingDataAloneWritesTheDefaultsOverAnOldFile) {
    // A complete, readable table is there beforehand, which LOADDATA would have kept. MISSINGDATA
    // called directly does not look at it and overwrites.
    write_file(SETTINGS_FILE_NAME, table_then(line("1,1,1,1,1")));
    MISSINGDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), defaults_file());
}

TEST_F(SettingsFileTest, LoadingAReadableFileNeverRewritesIt) {
    // From a perfect file to an empty one and one of control bytes: being short or malformed does
    // not count as missing, so the load must not put the defaults in its place.
    const std::vector<std::string> files = {defaults_file(), "", "Bo\r\n", table_then(line("0,-1")),
                                            "\x01\x02\x03garbage"};
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 20));
        write_file(SETTINGS_FILE_NAME, bytes);
        // Clears what the previous file left in memory, so that each round starts alike.
        reset_world();
        LOADDATA();
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes);
    }
}

TEST_F(SettingsFileTest, SavingTheDefaultTableFillsEveryNameTo16Characters) {
    LOADDATA();
    SAVEDATA();

    std::string expected;
    // Filling the names adds 7 blanks to each of 16 entries: 257 + 16 * 7 = 369 bytes. The load
    // took short names, and the save writes the filled form.
    for (int score = 31; score >= 16; --score)
        expected += line(padded("'Qorvu!!!")) + line(std::to_string(score));
    expected += line("0,-1,-1,2000,-1");
    const std::string bytes = read_file(SETTINGS_FILE_NAME);
    EXPECT_EQ(bytes.size(), 369u);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(temporaries_in(".").empty());
}

// ---------------------------------------------------------------------------------------------
// Writing numbers.

struct SavedLineCase {
    const char* label;
    // These are set in memory before the save; settings_line is the text they must turn into.
    SettingsValues settings;
    int16 first_score;
    const char* score_line;
    const char* settings_line;
};

// Without this GoogleTest would dump the bytes of the structure in its listing. It is found
// through the namespace of its argument, so it has to stay in the same namespace as the type.
void PrintTo(const SavedLineCase& c, std::ostream* out) {
    *out << c.label;
}

// The fixture already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SavedNumbersTest : public SettingsFileTest,
                         public ::testing::WithParamInterface<SavedLineCase> {};

TEST_P(SavedNumbersTest, NumbersAreWrittenPlainWithAMinusOnlyWhenNegative) {
    const SavedLineCase& c = GetParam();
    // Fills the whole table with scores 19 down to 4, after which the first is replaced by the
    // score of the case.
    for (int i = 1; i <= 16; ++i) S[i] = SCORE{int16(20 - i), name16("Anne")};
    S[1].S = c.first_score;
    set_settings(c.settings);
    SAVEDATA();

    const std::string bytes = read_file(SETTINGS_FILE_NAME);
    // The name line is 18 bytes and the score line its digits and 2 more. For "42" that makes 22
    // bytes, which take in the line end, so an extra digit or blank after the number would fail.
    EXPECT_EQ(bytes.substr(0, 18 + std::string(c.score_line).size() + 2),
              line(padded("Anne")) + line(c.score_line));
    // The line end in front pins the start of the settings line; without it "10,-1,-1,500000,-1"
    // would also pass for a line that should begin with 0.
    EXPECT_TRUE(bytes.ends_with(CRLF + line(c.settings_line))) << bytes;
}

// The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int, so
// a minus sign before it would not give an int constant. The label of a case becomes part of its
// test name and so must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SavedNumbersTest,
    ::testing::Values(
        SavedLineCase{"slowest", {0, -1, -1, 500000, -1}, 42, "42", "0,-1,-1,500000,-1"},
        SavedLineCase{"zeros", {0, 0, 0, 0, 0}, 0, "0", "0,0,0,0,0"},
        SavedLineCase{"negatives",
                      {-32768, 32767, -5, -2147483647 - 1, 1},
                      -123,
                      "-123",
                      "-32768,32767,-5,-2147483648,1"},
        SavedLineCase{"largest", {1, 2, 3, 2147483647, 4}, 32767, "32767", "1,2,3,2147483647,4"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Reading the settings line.

struct SettingsLineCase {
    // Becomes part of the test name, so it holds no blanks or punctuation.
    const char* label;
    std::string from_line_33; // everything after the sixteen entries
    SettingsValues expected;  // the values held before the load are BEFORE
};

void PrintTo(const SettingsLineCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsLineTest : public SettingsFileTest,
                         public ::testing::WithParamInterface<SettingsLineCase> {};

TEST_P(SettingsLineTest, ReadsUpToTheFirstFault) {
    const SettingsLineCase& c = GetParam();
    write_file(SETTINGS_FILE_NAME, table_then(c.from_line_33));
    set_settings(BEFORE);
    LOADDATA();

    EXPECT_EQ(current_settings(), held(c.expected));
    // The table above it is read whole whatever line 33 holds.
    EXPECT_EQ(S[16].N.view(), padded("Entry 16"));
    EXPECT_EQ(S[16].S, 85);
}

// A number out of range ends the reading, and that setting and the later ones keep their old
// values: "0,-1,40000,2000,-1" stores 0 and -1, then stops at 40000 and leaves 7, 8, 9. Text
// without a number is no such fault and counts as 0, so "abc,12x,-,+4,1.9" gives 0, 12, 0, 4, 1.
// Blanks separate numbers too: "2 000" fills two settings with 2 and 0, and the -1 behind it is a
// sixth value that nothing takes. An empty line gives one 0, but no line at all gives nothing.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SettingsLineTest,
    ::testing::Values(
        SettingsLineCase{"Defaults", line("0,-1,-1,2000,-1"), {0, -1, -1, 2000, -1}},
        SettingsLineCase{"ThreeValues", line("0,-1,-1"), {0, -1, -1, 8, 9}},
        SettingsLineCase{"ShakeBeyond16Bits", line("0,-1,40000,2000,-1"), {0, -1, 7, 8, 9}},
        SettingsLineCase{"SlowBeyond32Bits", line("0,-1,-1,3000000000,-1"), {0, -1, -1, 8, 9}},
        SettingsLineCase{"FirstBeyond16Bits", line("32768,0,0,0,0"), {5, 6, 7, 8, 9}},
        SettingsLineCase{"JustBelow16Bits", line("0,-32769,0,0,0"), {0, 6, 7, 8, 9}},
        SettingsLineCase{"TypeLimits",
                         line("-32768,32767,-1,-2147483648,-32768"),
                         {-32768, 32767, -1, -2147483647 - 1, -32768}},
        SettingsLineCase{"SlowAtItsTop", line("0,0,0,2147483647,1"), {0, 0, 0, 2147483647, 1}},
        SettingsLineCase{"LastBeyond16Bits", line("1,1,1,1,2147483647"), {1, 1, 1, 1, 9}},
        SettingsLineCase{
            "AThousandDigits", line(std::string(1000, '9') + ",1,1,1,1"), {5, 6, 7, 8, 9}},
        SettingsLineCase{"BlanksAroundNumbers", line("  12 , 5,  -3 ,7 ,  8  "), {12, 5, -3, 7, 8}},
        SettingsLineCase{"BlanksBetweenNumbers", line("1 2   3 4 5"), {1, 2, 3, 4, 5}},
        SettingsLineCase{"BlankInsideANumber", line("0,-1,-1,2 000,-1"), {0, -1, -1, 2, 0}},
        SettingsLineCase{"NoNumberGivesZero", line("abc,12x,-,+4,1.9"), {0, 12, 0, 4, 1}},
        SettingsLineCase{
            "LeadingZeros", line("007,-0002,+0,00000000000000000000001,-00"), {7, -2, 0, 1, 0}},
        SettingsLineCase{"EmptyFields", line(",,,,"), {0, 0, 0, 0, 0}},
        SettingsLineCase{"EmptyLine", line(""), {0, 6, 7, 8, 9}},
        SettingsLineCase{"NoLine33", "", {5, 6, 7, 8, 9}},
        SettingsLineCase{"OnlyBlanks", "   ", {5, 6, 7, 8, 9}},
        SettingsLineCase{"NoFinalCrLf", "1,2,3,4,5", {1, 2, 3, 4, 5}},
        SettingsLineCase{"BareLfIsNoLineEnd", line("1\n2,3,4,5,6"), {1, 3, 4, 5, 6}},
        SettingsLineCase{
            "SpreadOverLines", line("1") + line("2") + line("3,4") + line("5"), {1, 2, 3, 4, 5}},
        SettingsLineCase{"MoreThanFive", line("1,2,3,4,5,6,7") + line("junk"), {1, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Reading the table.

struct ScoreLineCase {
    const char* label;
    // Brings its own line end because it replaces the old score together with the end of its line.
    std::string score_line; // the second line of the file, with its end
    int16 expected;
};

void PrintTo(const ScoreLineCase& c, std::ostream* out) {
    *out << c.label;
}

class ScoreLineTest : public SettingsFileTest,
                      public ::testing::WithParamInterface<ScoreLineCase> {};

TEST_P(ScoreLineTest, ReadsTheScoreAndGoesOnWithTheNextEntry) {
    const ScoreLineCase& c = GetParam();
    std::string bytes = table_then(line("1,2,3,4,5"));
    bytes.replace(bytes.find("100\r\n"), 5, c.score_line);
    write_file(SETTINGS_FILE_NAME, bytes);
    LOADDATA();

    EXPECT_EQ(S[1].S, c.expected);
    EXPECT_EQ(S[1].N.view(), padded("Entry 1"));
    EXPECT_EQ(S[2].N.view(), padded("Entry 2"));
    EXPECT_EQ(S[2].S, 99);
    EXPECT_EQ(current_settings(), held({1, 2, 3, 4, 5}));
}

// Both ends of the 16-bit range are accepted and values past them give 0, among them one with far
// more digits than 32 bits can hold. In "77th" the digits before the text count; "lots" and an
// empty line have none and give 0.
INSTANTIATE_TEST_SUITE_P(SettingsFile, ScoreLineTest,
                         ::testing::Values(ScoreLineCase{"Plain", line("12"), 12},
                                           ScoreLineCase{"Blanks", line("  12  "), 12},
                                           ScoreLineCase{"Negative", line("-5"), -5},
                                           ScoreLineCase{"Limits", line("-32768"), -32768},
                                           ScoreLineCase{"Highest", line("32767"), 32767},
                                           ScoreLineCase{"Beyond16Bits", line("40000"), 0},
                                           ScoreLineCase{"FarBeyond", line("-99999999999999999999"),
                                                         0},
                                           ScoreLineCase{"NoNumber", line("lots"), 0},
                                           ScoreLineCase{"DigitsThenText", line("77th"), 77},
                                           ScoreLineCase{"Empty", line(""), 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsFileTest, ALongNameLoadsAsItsFirst16AndTheNextLineIsItsScore) {
    std::string bytes = table_then(line("0,0,0,0,0"));
    // The new name holds commas, quotes and a bare line feed, none of which ends it: the line runs
    // on to the CR LF that stood after "Entry 1".
    bytes.replace(0, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ, \"quoted\" and\nmore");
    write_file(SETTINGS_FILE_NAME, bytes);
    LOADDATA();

    EXPECT_EQ(S[1].N.view(), "ABCDEFGHIJKLMNOP");
    // Had the line feed in the name ended the line, "more" would have been read here as the score,
    // giving 0 instead of 100.
    EXPECT_EQ(S[1].S, 100);
    EXPECT_EQ(S[2].N.view(), padded("Entry 2"));
}

TEST_F(SettingsFileTest, AShortNameIsSavedBackFilledTo16) {
    std::string bytes = table_then(line("0,-1,-1,2000,-1"));
    // Two characters in the file become 16 in memory, and the save writes them with the 14 blanks.
    // A name keeps no record of its original length.
    bytes.replace(0, 7, "Bo");
    write_file(SETTINGS_FILE_NAME, bytes);
    LOADDATA();
    EXPECT_EQ(S[1].N.view(), padded("Bo"));
    SAVEDATA();
    EXPECT_TRUE(read_file(SETTINGS_FILE_NAME).starts_with(line(padded("Bo")) + line("100")));
}

TEST_F(SettingsFileTest, NamesWithAnyBytesButCrSurviveSaveAndLoad) {
    // The names include some that look like other parts of the file: a settings line, a negative
    // number, nothing but commas. They survive because the reader goes by the position of a line
    // and not by its content. The s suffix keeps the part of the string after the null byte, which
    // a plain literal would lose.
    const std::vector<std::string> names = {"a,b,c",
                                            "\"quoted\"",
                                            "'",
                                            "   blanks first",
                                            "tab\there",
                                            "line\nfeed",
                                            "\n",
                                            "nul\0byte"s,
                                            "\x7f\xff\x80",
                                            "\x01\x02\x1b[2J",
                                            ",,,,,,,,,,,,,,,,",
                                            "0,-1,-1,2000,-1",
                                            "-5",
                                            "sixteen chars ok",
                                            "",
                                            padded("x")};
    // The scores run from -43 to 62 in steps of 7, so both signs are covered. The table counts
    // from 1 and the list of names from 0.
    for (int i = 1; i <= 16; ++i) S[i] = SCORE{int16(i * 7 - 50), name16(names[i - 1])};
    set_settings({-1, 0, 0, 123456, 0});
    SAVEDATA();
    // Taken before the world is reset; this text is what the load has to bring back.
    const std::string saved = describe_state();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME).substr(0, 18), line(padded("a,b,c")));

    reset_world();
    LOADDATA();
    EXPECT_EQ(describe_state(), saved);
}

struct ShortFileCase {
    const char* label;
    std::string bytes;
    int entries_read;       // entries 1..n hold "Entry i" with their scores
    // With a half entry the name was read but the file ended before its score, which then has to
    // be 0.
    const char* half_entry; // the name of entry n + 1 when only it was read, else nullptr
};

void PrintTo(const ShortFileCase& c, std::ostream* out) {
    *out << c.label;
}

class ShortFileTest : public SettingsFileTest,
                      public ::testing::WithParamInterface<ShortFileCase> {};

TEST_P(ShortFileTest, EntriesNotReachedHoldBlanksAndTheSettingsStayUntouched) {
    const ShortFileCase& c = GetParam();
    write_file(SETTINGS_FILE_NAME, c.bytes);
    for (int i = 1; i <= 16; ++i) S[i] = SCORE{555, name16("left from before")};
    set_settings(BEFORE);
    LOADDATA();

    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        if (i <= c.entries_read) {
            EXPECT_EQ(S[i].N.view(), padded("Entry " + std::to_string(i)));
            EXPECT_EQ(S[i].S, 101 - i);
        } else if (i == c.entries_read + 1 && c.half_entry) {
            EXPECT_EQ(S[i].N.view(), padded(c.half_entry));
            EXPECT_EQ(S[i].S, 0);
        } else {
            EXPECT_EQ(S[i].N.view(), std::string(16, ' '));
            EXPECT_EQ(S[i].S, 0);
        }
    }
    EXPECT_EQ(current_settings(), held(BEFORE));
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), c.bytes);
}

// Takes n from 0 to 16. Beyond 16 the search finds no further line end, and adding 2 to its "not
// found" value wraps round to 1, which would cut the text in the wrong place.
std::string first_entries(int n) {
    const std::string all = table_then("");
    std::size_t end = 0;
    // An entry is two lines, so 2 * n line ends are stepped over. For n = 3 the text ends right
    // after "98" and its line end.
    for (int k = 0; k < 2 * n; ++k) end = all.find(CRLF, end) + 2;
    return all.substr(0, end);
}

// A last score without a line end still counts: "98" at the end of the file completes the third
// entry. A name alone, or a name followed by blanks, leaves its entry half read with score 0.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, ShortFileTest,
    ::testing::Values(
        ShortFileCase{"EmptyFile", "", 0, nullptr},
        ShortFileCase{"ThreeEntries", first_entries(3), 3, nullptr},
        ShortFileCase{"NameWithoutScore", line("Alpha"), 0, "Alpha"},
        ShortFileCase{"NameWithoutLineEnd", "Alpha", 0, "Alpha"},
        ShortFileCase{"ScoreWithoutLineEnd", first_entries(2) + "Entry 3\r\n98", 3, nullptr},
        ShortFileCase{"BlanksWhereTheScoreShouldBe", first_entries(1) + line("Omega") + "   ", 1,
                      "Omega"},
        ShortFileCase{"EndsInTheLastScore", first_entries(15) + line("Last"), 15, "Last"},
        ShortFileCase{"EndsAfterTheTable", first_entries(16), 16, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Files that are no settings file at all.

std::string garbage(std::size_t size, std::uint32_t seed, bool many_line_ends) {
    // A shift-and-xor generator: the same seed gives the same bytes, so a failure can be repeated.
    // The seed must not be 0, because shifting and xoring 0 gives 0 for ever.
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed);
        // About one byte in seven becomes a CR or an LF. Without this, line ends would be rare and
        // nearly the whole file would pass as one long name.
        if (many_line_ends && seed % 7 == 0) c = seed % 2 ? '\r' : '\n';
    }
    return bytes;
}

TEST_F(SettingsFileTest, BinaryGarbageLoadsWithoutHarmAndSavesAsAProperFile) {
    // The sizes run from 7 bytes to 300000, with and without extra line ends, so some files end
    // within the first lines and others fill much of the table.
    const std::vector<std::string> files = {garbage(100, 1, true), garbage(65536, 2, false),
                                            garbage(300000, 3, true), garbage(7, 4, false)};
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.size());
        write_file(SETTINGS_FILE_NAME, bytes);
        reset_world();
        LOADDATA();
        // Even a file without sense is left as it was by the load; it is the save that follows
        // which turns it into a proper one.
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes);
        const std::string loaded = describe_state();

        SAVEDATA();
        const std::string saved = read_file(SETTINGS_FILE_NAME);
        reset_world();
        LOADDATA();
        // What the load made of the garbage must survive being written and read, and a second save
        // must give the same bytes. So one save is enough to reach a stable file.
        EXPECT_EQ(describe_state(), loaded);
        SAVEDATA();
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), saved);
    }
}

// Writes a file with one line of `megabytes` MB made of `fill`, placed after `before`.
void write_file_with_huge_line(const std::string& before, char fill, int megabytes,
                               const std::string& after) {
    // Binary mode keeps the bytes as given; in text mode Windows would add a CR before each LF.
    // ASSERT in a helper returns from the helper alone, so the calling test goes on after a
    // failure here.
    std::FILE* file = std::fopen(SETTINGS_FILE_NAME, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(before.data(), 1, before.size(), file);
    // One megabyte is built once and written again and again, so a line of 100 MB does not need
    // 100 MB of memory in the test.
    const std::string chunk(1 << 20, fill);
    for (int k = 0; k < megabytes; ++k) std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fwrite(after.data(), 1, after.size(), file);
    // Closing writes out what is still buffered, so a full disk can show up here.
    ASSERT_EQ(std::fclose(file), 0);
}

// Uses the steady clock because the time of day may be set while the load runs. It includes
// opening the file as well as reading it.
double seconds_to_load() {
    const auto start = std::chrono::steady_clock::now();
    LOADDATA();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A line up to 64 MB streams by; one longer gives nothing more (a name has its 16 characters
// long before), so the reading stops there, and the file, read only in part, is kept.
struct LongLineCase {
    const char* label;
    std::string before;
    char fill;
    int megabytes;
    std::string after;
    // True where the line passes the limit, so that a later save must refuse to replace the file.
    bool kept;
    std::string first_name;
    SettingsValues settings; // BEFORE where the settings line was not reached
};

void PrintTo(const LongLineCase& c, std::ostream* out) {
    *out << c.label;
}

class LongLineTest : public SettingsFileTest, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLineTest, ALineOfUpTo64MegabytesStreamsByAndALongerOneEndsTheReading) {
    const LongLineCase& c = GetParam();
    write_file_with_huge_line(c.before, c.fill, c.megabytes, c.after);
    const auto size = fs::file_size(SETTINGS_FILE_NAME);
    set_settings(BEFORE);
    // The best of up to three loads: a busy machine (or the sanitizers on one) may hold
    // up any one of them, while a reading that does not stream is slow every time.
    double best = seconds_to_load();
    for (int again = 0; again < 2 && best >= 1.5; ++again) {
        set_settings(BEFORE);
        best = std::min(best, seconds_to_load());
    }
    EXPECT_LT(best, 1.5);
    EXPECT_EQ(S[1].N.view(), c.first_name);
    EXPECT_EQ(current_settings(), held(c.settings));

    const std::string said = save_catching_stderr();
    if (c.kept) {
        EXPECT_EQ(said,
                  cannot_save_line("it holds a line longer than 64 MB; it is kept as it was"));
        EXPECT_EQ(fs::file_size(SETTINGS_FILE_NAME), size);
    } else {
        // No save writes a 60 MB line: the file goes beside the table first.
        EXPECT_EQ(said, kept_old_line());
        EXPECT_EQ(fs::file_size(OLD_NAME), size);
        EXPECT_TRUE(read_file(SETTINGS_FILE_NAME).ends_with("\r\n-1,-1,-1,4,-1\r\n"));
        EXPECT_LT(fs::file_size(SETTINGS_FILE_NAME), 400u);
    }
}

// Where the long line is the first name, substr(9) drops "Entry 1" and its line end so that the
// table still has 16 entries. A number that passes the limit before it ends is not stored, so
// Number100MB leaves the settings as they were. In Blanks100MB the 1 was complete before the
// blanks began, so it stays and the other four keep 6, 7, 8, 9.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, LongLineTest,
    ::testing::Values(
        LongLineCase{"Name60MB",
                     "",
                     'x',
                     60,
                     CRLF + table_then(line("1,2,3,4,5")).substr(9),
                     false,
                     std::string(16, 'x'),
                     {1, 2, 3, 4, 5}},
        // A number of sixty million leading zeros is still 1.
        LongLineCase{"Number60MB",
                     table_then(""),
                     '0',
                     60,
                     line("1,2,3,4,5"),
                     false,
                     padded("Entry 1"),
                     {1, 2, 3, 4, 5}},
        LongLineCase{"Name100MB", "", 'x', 100, CRLF + table_then(line("1,2,3,4,5")).substr(9),
                     true, std::string(16, 'x'), BEFORE},
        LongLineCase{"Number100MB", table_then(""), '0', 100, line("1,2,3,4,5"), true,
                     padded("Entry 1"), BEFORE},
        LongLineCase{"Blanks100MB",
                     table_then("1,"),
                     ' ',
                     100,
                     line("2,3,4,5"),
                     true,
                     padded("Entry 1"),
                     {1, 6, 7, 8, 9}},
        LongLineCase{"NoLineEndAtAll", "", 'x', 100, "", true, std::string(16, 'x'), BEFORE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsFileTest, ADirectoryOfThatNameGivesTheDefaultsInMemoryAndStays) {
    fs::create_directory(SETTINGS_FILE_NAME);
    // A file inside makes a removal of the folder show, and keeps a plain delete of the folder
    // from succeeding.
    write_file(fs::path(SETTINGS_FILE_NAME) / "inside", "keep me");
    LOADDATA();

    expect_defaults_in_memory();
    EXPECT_TRUE(fs::is_directory(SETTINGS_FILE_NAME));
    EXPECT_EQ(read_file(fs::path(SETTINGS_FILE_NAME) / "inside"), "keep me");
    EXPECT_TRUE(temporaries_in(".").empty());

    // The load gave usable defaults in memory, yet the save still refuses, since writing would
    // mean putting a file where the folder is.
    EXPECT_EQ(save_catching_stderr(), cannot_save_line("it is not a regular file"));
    EXPECT_TRUE(fs::is_directory(SETTINGS_FILE_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());
}

// What the load decided about a file it could not use is a fault of a kind: the folder of
// that name is no regular file, whatever words a system has for it; a file it read whole is
// replaceable and carries no fault.
TEST_F(SettingsFileTest, AFileTheLoadLeavesCarriesTheKindOfItsFault) {
    fs::create_directory(SETTINGS_FILE_NAME);
    LOADDATA();
    EXPECT_EQ(settings::file_fate().state, settings::FileState::kept);
    EXPECT_EQ(settings::file_fate().kept_because, FaultKind::not_a_file)
        << settings::file_fate().kept_because.words();

    fs::remove(SETTINGS_FILE_NAME);
    ProgramRun next_run; // a new run knows nothing of the last one's file
    LOADDATA();          // none there: the defaults are written and read back
    EXPECT_EQ(settings::file_fate().state, settings::FileState::replaceable);
    EXPECT_FALSE(settings::file_fate().kept_because);
}

TEST_F(SettingsFileTest, APipeOrADeviceOfThatNameNeitherBlocksNorIsReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no pipes or devices among a folder's files";
#else
    // A pipe would block the open, /dev/zero would never end: neither is read.
    ASSERT_EQ(::mkfifo(SETTINGS_FILE_NAME, 0644), 0);
    LOADDATA();
    expect_defaults_in_memory();
    EXPECT_TRUE(fs::is_fifo(SETTINGS_FILE_NAME));
    SAVEDATA();
    // Writing a new file and renaming it over the name would have turned the pipe into a regular
    // file.
    EXPECT_TRUE(fs::is_fifo(SETTINGS_FILE_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());

    fs::remove(SETTINGS_FILE_NAME);
    // The name is a link this time, so the kind of file has to be judged by what the link leads
    // to. The check at the end looks at the link itself.
    fs::create_symlink("/dev/zero", SETTINGS_FILE_NAME);
    reset_world();
    LOADDATA();
    expect_defaults_in_memory();
    EXPECT_TRUE(fs::is_symlink(SETTINGS_FILE_NAME));
#endif
}

// Someone's table that cannot be read for now is never replaced by the defaults: it stays as it
// is, the player gets the defaults in memory, and the quick exit says why it did not save.
TEST_F(SettingsFileTest, AFileWeMayNotReadIsKeptAsItIs) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows rights are not permission bits: a file held without sharing stands "
                    "for this (settings_file_windows_test.cpp)";
#endif
    const std::string old_bytes = table_then(line("1,1,1,1,1"));
    write_file(SETTINGS_FILE_NAME, old_bytes);
    fs::permissions(SETTINGS_FILE_NAME, fs::perms::none);
    // Root can open the file in spite of its permissions, and then the case under test cannot
    // arise; trying to open it is the direct way to find out.
    if (std::FILE* probe = std::fopen(SETTINGS_FILE_NAME, "rb")) {
        std::fclose(probe);
        GTEST_SKIP() << "this user reads files whatever their permissions (root); the fault "
                        "tests run this case as another user";
    }
    LOADDATA();
    expect_defaults_in_memory();
    // The reason comes from the load, not from the save: the message repeats the error met at
    // start-up.
    EXPECT_EQ(save_catching_stderr(),
              cannot_save_line("it could not be read at start-up (Permission denied); it is "
                               "kept as it was"));
    // Checked before the permissions are changed back, because the test must open the file to
    // itself to compare the bytes.
    EXPECT_EQ(fs::status(SETTINGS_FILE_NAME).permissions(), fs::perms::none);
    fs::permissions(SETTINGS_FILE_NAME, fs::perms::owner_read);
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes);
}

// ---------------------------------------------------------------------------------------------
// Files of bare LFs.

std::string with_bare_lfs(std::string text) {
    // Drops the CRs and keeps the rest. Text in which CR appears only before LF thus becomes the
    // same text with bare line ends.
    std::string bare;
    for (char c : text)
        if (c != '\r') bare += c;
    return bare;
}

// A file with no CR at all but with LFs reads as if each LF were CR LF; a save writes CR LF.
TEST_F(SettingsFileTest, ABareLfFileOfTheDefaultsReadsBackAsTheDefaults) {
    const std::string bare = with_bare_lfs(defaults_file());
    ASSERT_EQ(bare.size(), 257u - 33);
    write_file(SETTINGS_FILE_NAME, bare);
    LOADDATA();
    expect_defaults_in_memory();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bare);
    // No save writes bare LFs: the player's file is kept beside the table.
    EXPECT_EQ(save_catching_stderr(), kept_old_line());
    EXPECT_EQ(read_file(OLD_NAME), bare);
    std::string expected;
    for (int score = 31; score >= 16; --score)
        expected += line(padded("'Qorvu!!!")) + line(std::to_string(score));
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), expected + line("0,-1,-1,2000,-1"));
}

TEST_F(SettingsFileTest, BareLfFilesReadAsTheSameFileWithCrLf) {
    std::string long_name = table_then(line("1,2,3,4,5"));
    long_name.replace(0, 7, std::string(100000, 'L')); // the first CR lies beyond one piece
    // Short and uneven files are included, since empty lines, a missing last line end and surplus
    // lines must count the same with either ending.
    const std::vector<std::string> files = {
        table_then(line("1,2,3,4,5")),
        table_then("  7 , 8\r\n\r\n9,10 ,11"),
        first_entries(3) + line("Half"),
        line("") + line("") + line("5"),
        long_name,
        table_then(line("0,-1")) + line("more") + line("lines"),
    };
    for (const std::string& with_crlf : files) {
        SCOPED_TRACE(with_crlf.substr(0, 30));
        write_file(SETTINGS_FILE_NAME, with_crlf);
        reset_world();
        LOADDATA();
        // The CR LF form supplies the expected state, so this test checks only that both forms
        // read alike; the values themselves are checked by the tests above.
        const std::string expected = describe_state();
        write_file(SETTINGS_FILE_NAME, with_bare_lfs(with_crlf));
        // Without the reset, values left by the first load could hide something the second one
        // failed to set.
        reset_world();
        LOADDATA();
        EXPECT_EQ(describe_state(), expected);
    }
}

TEST_F(SettingsFileTest, OneCrAnywhereMakesLfAnOrdinaryByte) {
    // LF-ended lines, but one CR far on: read as the file says, its LFs part of the first name.
    std::string bytes = with_bare_lfs(table_then(line("1,2,3,4,5")));
    bytes += std::string(200000, 'z') + "\r";
    write_file(SETTINGS_FILE_NAME, bytes);
    LOADDATA();
    EXPECT_EQ(S[1].N.view(), "Entry 1\n100\nEntr");
    EXPECT_EQ(S[2].N.view(), std::string(16, ' '));
    EXPECT_EQ(save_catching_stderr(), kept_old_line());
    EXPECT_EQ(read_file(OLD_NAME), bytes);
}

// ---------------------------------------------------------------------------------------------
// A quick exit while the file is read.

// F12 during a long load acts between two pieces of the file; the file is whole and good, and
// nothing the player did is lost, so the quick exit keeps it rather than save half a table.
// The time is the best of five loads: a busy machine may hold up any one of them.
TEST_F(SettingsFileTest, AQuickExitDuringTheLoadActsAtOnceAndKeepsTheFile) {
    write_file_with_huge_line("", 'x', 40, CRLF + table_then(line("1,2,3,4,5")).substr(9));
    const auto size = fs::file_size(SETTINGS_FILE_NAME);
    double best = 1e9;
    for (int attempt = 0; attempt < 5; ++attempt) {
        HeadlessHost host;
        install_host(&host);
        arm_quick_exit(QUICKEXIT);
        host.quick_exit_at_us(0);
        S[1] = SCORE{555, name16("before the load")};
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(LOADDATA(), ProgramEnded);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        install_host(nullptr);
        EXPECT_EQ(S[1].N, name16("before the load")); // the quick exit came before any table line
    }
    EXPECT_LT(best, 0.01);
    EXPECT_EQ(fs::file_size(SETTINGS_FILE_NAME), size);
    EXPECT_TRUE(temporaries_in(".").empty());
}

// ---------------------------------------------------------------------------------------------
// Saving safely.

#ifdef _WIN32
// Windows lets only an administrator, or anyone in the developer mode, make a symbolic link.
bool symbolic_links_can_be_made() {
    std::error_code error, ignored;
    fs::create_symlink("probe-target", "probe-link", error);
    fs::remove("probe-link", ignored);
    return !error;
}
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                              \
    if (!symbolic_links_can_be_made()) GTEST_SKIP() << "this user may not make symbolic links"
#else
#define SKIP_WITHOUT_SYMBOLIC_LINKS()
#endif

TEST_F(SettingsFileTest, ASaveIntoAReadOnlyFolderFailsQuietlyAndKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder on Windows still takes new files";
#endif
    const std::string old_bytes = table_then(line("1,1,1,1,1"));
    fs::create_directory("locked");
    write_file("locked/trevlo3.txt", old_bytes);
    // Reading and entering stay allowed, so the load works; what the folder refuses is a new file,
    // be it a temporary or the settings file.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (permissions_are_ignored("locked")) GTEST_SKIP() << "this user writes anywhere (root)";
    fs::current_path("locked");

    LOADDATA();
    set_settings(DEFAULTS);
    // Memory now differs from the file, so if a save did get through, the comparison of the bytes
    // below would show it.
    S[1].N = name16("Changed");
    SAVEDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes);
    EXPECT_TRUE(temporaries_in(".").empty());

    // Without a file, the defaults cannot be written either, and come straight to memory.
    fs::current_path(folder_);
    fs::create_directory("empty_locked");
    fs::permissions("empty_locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::current_path("empty_locked");
    reset_world();
    LOADDATA();
    // Here the load has no file to read and cannot make one, so the defaults have to come from the
    // program itself.
    expect_defaults_in_memory();
    EXPECT_FALSE(fs::exists(SETTINGS_FILE_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());
    fs::current_path(folder_);
}

#ifndef _WIN32
// A write that stops part way, as on a full disk: the file size limit cuts it off.
class FileSizeLimit {
  public:
    // The limit covers the whole process, so an object of this class should live no longer than
    // the save it is meant to cut off.
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal is ignored before the limit is lowered. By default it ends the process;
        // ignored, the write fails with "File too large", which the save can report.
        previous_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered. An ordinary user may raise that again up to the hard
        // limit, but could not get back a lowered hard limit.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse: the limit is lifted while the signal is still ignored, so at no moment
    // can a write meet the low limit with the deadly default in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previous_signal_);
    }

  private:
    rlimit previous_{};
    sighandler_t previous_signal_{};
};

#endif

TEST_F(SettingsFileTest, ASaveCutShortKeepsTheOldFileAndLeavesNoTemporary) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit to cut a write short";
#else
    const std::string old_bytes = saved_table_then(line("-1,-1,-1,1,-1"));
    write_file(SETTINGS_FILE_NAME, old_bytes);
    LOADDATA();
    S[1].N = name16("Changed");
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(save_catching_stderr(), cannot_save_line("File too large"));
    }
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes);
    EXPECT_TRUE(temporaries_in(".").empty());

    fs::remove(SETTINGS_FILE_NAME);
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(save_catching_stderr(), cannot_save_line("File too large"));
    }
    EXPECT_FALSE(fs::exists(SETTINGS_FILE_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());
#endif
}

TEST_F(SettingsFileTest, ASymbolicLinkStaysAndItsTargetGetsTheSave) {
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    fs::create_directory("real");
    write_file("real/scores.txt", defaults_file());
    // The link text is relative to the folder holding the link. It is compared below, so a save
    // that recreated the link with a full path would fail too.
    fs::create_symlink("real/scores.txt", SETTINGS_FILE_NAME);
    LOADDATA();
    expect_defaults_in_memory();
    SLOW = 500000;
    SAVEDATA();

    EXPECT_TRUE(fs::is_symlink(SETTINGS_FILE_NAME));
    EXPECT_EQ(fs::read_symlink(SETTINGS_FILE_NAME), "real/scores.txt");
    const std::string bytes = read_file("real/scores.txt");
    // 369 bytes for the saved defaults and 2 more because 500000 has two digits more than 2000.
    EXPECT_EQ(bytes.size(), 371u);
    EXPECT_TRUE(bytes.ends_with("\r\n0,-1,-1,500000,-1\r\n"));
    EXPECT_TRUE(temporaries_in(".").empty());
    // Both folders are searched, since a temporary could have been made beside the link or beside
    // its target.
    EXPECT_TRUE(temporaries_in("real").empty());
}

TEST_F(SettingsFileTest, LinksAreFollowedThroughAChainAndToAMissingTarget) {
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    // trevlo3.txt -> hop -> real/scores.txt, which does not exist yet: the first start makes it.
    fs::create_directory("real");
    // The target is given by its full path because a relative one is resolved from the folder of
    // the link: "real/scores.txt" in real/hop would mean real/real/scores.txt.
    fs::create_symlink(folder_ / "real/scores.txt", "real/hop");
    fs::create_symlink("real/hop", SETTINGS_FILE_NAME);
    LOADDATA();

    expect_defaults_in_memory();
    EXPECT_TRUE(fs::is_symlink(SETTINGS_FILE_NAME));
    EXPECT_TRUE(fs::is_symlink("real/hop"));
    EXPECT_EQ(read_file("real/scores.txt"), defaults_file());
}

TEST_F(SettingsFileTest, ALoopOfLinksGivesTheDefaultsInMemoryAndStays) {
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    // The two links point at each other, so following them never reaches a file. The first can be
    // made before the second exists, as a link does not need its target.
    fs::create_symlink("other", SETTINGS_FILE_NAME);
    fs::create_symlink(SETTINGS_FILE_NAME, "other");
    LOADDATA();
    expect_defaults_in_memory();
    EXPECT_EQ(save_catching_stderr(), cannot_save_line("Too many levels of symbolic links"));
    // The links are read directly, since a check that follows them would run into the same loop.
    EXPECT_EQ(fs::read_symlink(SETTINGS_FILE_NAME), "other");
    EXPECT_EQ(fs::read_symlink("other"), SETTINGS_FILE_NAME);
    EXPECT_TRUE(temporaries_in(".").empty());
}

TEST_F(SettingsFileTest, ASaveKeepsThePermissionsOfTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no permission bits (the folder's rights are inherited)";
#else
    // Modes both tighter and wider than a new file usually gets, so a save that just creates a
    // fresh file would differ in at least one of them. The owner can read and write in all four,
    // which the load and the save need.
    for (const fs::perms mode :
         {fs::perms(0600), fs::perms(0640), fs::perms(0664), fs::perms(0604)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        write_file(SETTINGS_FILE_NAME, defaults_file());
        fs::permissions(SETTINGS_FILE_NAME, mode);
        LOADDATA();
        SAVEDATA();
        EXPECT_EQ(fs::status(SETTINGS_FILE_NAME).permissions(), mode);
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME).size(), 369u);
    }
#endif
}

TEST_F(SettingsFileTest, ANewFileGetsThePermissionsOfAPlainCreate) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no umask and no permission bits";
#else
    // 0666 less the umask, as fopen gives.
    const std::vector<std::pair<mode_t, fs::perms>> cases = {
        {022, fs::perms(0644)}, {077, fs::perms(0600)}, {002, fs::perms(0664)}};
    for (const auto& [mask, expected] : cases) {
        SCOPED_TRACE(mask);
        // An existing file would keep its own permissions, so it is removed before each of the two
        // ways of making one: the first start and a save.
        fs::remove(SETTINGS_FILE_NAME);
        ::umask(mask);
        LOADDATA();
        EXPECT_EQ(fs::status(SETTINGS_FILE_NAME).permissions(), expected);
        fs::remove(SETTINGS_FILE_NAME);
        SAVEDATA();
        EXPECT_EQ(fs::status(SETTINGS_FILE_NAME).permissions(), expected);
    }
#endif
}

// ---------------------------------------------------------------------------------------------
// Load, save and load again.

TEST_F(SettingsFileTest, LoadSaveLoadKeepsTableAndSettings) {
    std::string long_names = table_then(line("-1,0,-1,0,-1"));
    long_names.replace(0, 7, std::string(40, 'L'));
    std::string odd_scores = table_then(line(" 3 , -4 ,5,6 7"));
    odd_scores.replace(odd_scores.find("99\r\n"), 4, "99999\r\n");
    const std::vector<std::string> files = {
        defaults_file(),
        table_then(line("0,-1,-1,500000,-1")),
        table_then(line("0,-1,-1")),
        table_then(line("0,-1,40000,2000,-1")),
        long_names,
        odd_scores,
        first_entries(5) + "Half",
        "",
        garbage(5000, 9, true),
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 30));
        write_file(SETTINGS_FILE_NAME, bytes);
        reset_world();
        LOADDATA();
        const std::string loaded = describe_state();
        SAVEDATA();
        const std::string saved = read_file(SETTINGS_FILE_NAME);
        EXPECT_GE(saved.size(), 16u * 21 + 11); // the shortest table a save can make

        reset_world();
        LOADDATA();
        EXPECT_EQ(describe_state(), loaded);
        SAVEDATA();
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), saved);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings as the keys leave them.

// A flag the file holds as any non-zero value is On (-1), so the options screen's toggle
// turns it Off; SLOW is held within the reach of the speed keys; the next save writes them so.
struct NormalisedCase {
    const char* label;
    const char* line_33;
    SettingsValues held;
    const char* saved_line_33;
};

void PrintTo(const NormalisedCase& c, std::ostream* out) {
    *out << c.label;
}

class NormalisedSettingsTest : public SettingsFileTest,
                               public ::testing::WithParamInterface<NormalisedCase> {};

TEST_P(NormalisedSettingsTest, FlagsAreOnOrOffAndTheSpeedWithinTheKeysReach) {
    const NormalisedCase& c = GetParam();
    write_file(SETTINGS_FILE_NAME, saved_table_then(line(c.line_33)));
    LOADDATA();
    EXPECT_EQ(current_settings(), c.held);

    SAVEDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), saved_table_then(line(c.saved_line_33)));
    reset_world();
    LOADDATA();
    EXPECT_EQ(current_settings(), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, NormalisedSettingsTest,
    ::testing::Values(
        NormalisedCase{
            "HandEditedOneForCheat", "1,-1,-1,2000,-1", {-1, -1, -1, 2000, -1}, "-1,-1,-1,2000,-1"},
        NormalisedCase{"EveryFlagOddlyOn",
                       "-2,32767,-32768,2000,5",
                       {-1, -1, -1, 2000, -1},
                       "-1,-1,-1,2000,-1"},
        NormalisedCase{"OffStaysOff", "0,0,0,0,0", {0, 0, 0, 0, 0}, "0,0,0,0,0"},
        NormalisedCase{"SlowAtThe32BitTop",
                       "0,-1,-1,2147483647,-1",
                       {0, -1, -1, 501999, -1},
                       "0,-1,-1,501999,-1"},
        NormalisedCase{"SlowAtThe32BitBottom",
                       "0,-1,-1,-2147483648,-1",
                       {0, -1, -1, -1999, -1},
                       "0,-1,-1,-1999,-1"},
        NormalisedCase{
            "SlowOneBeyondTheTop", "0,0,0,502000,0", {0, 0, 0, 501999, 0}, "0,0,0,501999,0"},
        NormalisedCase{
            "SlowOneBeyondTheBottom", "0,0,0,-2000,0", {0, 0, 0, -1999, 0}, "0,0,0,-1999,0"},
        // 499999 + 2000 and 1 - 2000: the keys make these, so they stay.
        NormalisedCase{
            "SlowAtTheTopOfTheReach", "0,0,0,501999,0", {0, 0, 0, 501999, 0}, "0,0,0,501999,0"},
        NormalisedCase{
            "SlowAtTheBottomOfTheReach", "0,0,0,-1999,0", {0, 0, 0, -1999, 0}, "0,0,0,-1999,0"},
        NormalisedCase{
            "Slowest", "0,-1,-1,500000,-1", {0, -1, -1, 500000, -1}, "0,-1,-1,500000,-1"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// A file the game did not write.

// Files a save or the first start writes load to exactly what saves back to the same bytes,
// and the save keeps no old file.
TEST_F(SettingsFileTest, AFileTheGameWroteIsSavedOverWithNoOldFile) {
    std::string odd_names = saved_table_then(line("-1,0,-1,-1999,0"));
    odd_names.replace(0, 16, std::string("\x01,\"\n\xff  \t a,b   \x7f", 16));
    const std::vector<std::string> files = {
        defaults_file(),
        saved_table_then(line("0,-1,-1,2000,-1")),
        saved_table_then(line("-1,-1,-1,501999,-1")),
        saved_table_then(line("0,0,0,0,0")),
        odd_names,
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(describe_state());
        write_file(SETTINGS_FILE_NAME, bytes);
        reset_world();
        LOADDATA();
        const std::string loaded = describe_state();
        EXPECT_EQ(save_catching_stderr(), "");
        EXPECT_FALSE(fs::exists(OLD_NAME));
        const std::string saved = read_file(SETTINGS_FILE_NAME);
        if (bytes != defaults_file()) {
            EXPECT_EQ(saved, bytes);
        }
        reset_world();
        LOADDATA();
        EXPECT_EQ(describe_state(), loaded);
    }
}

// A file no save writes (another file put there, a hand edit, a table cut short) goes beside
// the table byte for byte at the first save, which then writes the table; the table it
// writes is the game's, so the next start saves over it with no old file, and leaves the
// old one alone.
TEST_F(SettingsFileTest, AFileTheGameDidNotWriteIsKeptBesideTheTableByteForByte) {
    std::string extra_byte = saved_table_then(line("0,-1,-1,2000,-1"));
    extra_byte += "x";
    std::string leading_zero = saved_table_then(line("0,-1,-1,2000,-1"));
    leading_zero.replace(leading_zero.find("\r\n100\r\n"), 7, "\r\n0100\r\n");
    const std::vector<std::string> files = {
        garbage(1 << 20, 11, true),
        garbage(1 << 20, 12, false),
        saved_table_then(line("1,-1,-1,2000,-1")),
        saved_table_then(line("0,-1,-1,2147483647,-1")),
        table_then(line("0,-1,-1,2000,-1")), // names not filled to 16
        with_bare_lfs(saved_table_then(line("0,-1,-1,2000,-1"))),
        saved_table_then(line("0,-1,-1")),      // the settings line stops at its end
        saved_table_then(line("0,-1,-1,2000")), //
        saved_table_then(""),                   // no settings line
        saved_table_then("0,-1,-1,2000,-1"),    // no line end after it
        extra_byte,
        leading_zero,
        "",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 40));
        fs::remove(OLD_NAME);
        write_file(SETTINGS_FILE_NAME, bytes);
        reset_world();
        LOADDATA();
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes);
        EXPECT_EQ(save_catching_stderr(), kept_old_line());
        EXPECT_EQ(read_file(OLD_NAME), bytes);
        const std::string saved = read_file(SETTINGS_FILE_NAME);
        EXPECT_NE(saved, bytes);
        EXPECT_TRUE(temporaries_in(".").empty());
        // A second save of the run (the web page saves while playing) keeps nothing again.
        EXPECT_EQ(save_catching_stderr(), "");

        reset_world();
        LOADDATA();
        EXPECT_EQ(save_catching_stderr(), "");
        EXPECT_EQ(read_file(SETTINGS_FILE_NAME), saved);
        EXPECT_EQ(read_file(OLD_NAME), bytes);
    }
}

// Where the old file cannot be kept, the table is not replaced either.
TEST_F(SettingsFileTest, AFileThatCannotBeKeptBesideIsNotReplaced) {
    const std::string bytes = table_then(line("1,1,1,1,1"));
    write_file(SETTINGS_FILE_NAME, bytes);
    fs::create_directory(OLD_NAME);
    LOADDATA();
    const std::string said = save_catching_stderr();
    const std::string reason =
        "it is not a table this game wrote, and it could not be kept as trevlo3.txt.old first (";
    const std::string expected = cannot_save_line(reason);
    EXPECT_TRUE(said.starts_with(expected.substr(0, expected.size() - 1))) << said;
    EXPECT_NE(said.find("); it is kept as it was\n"), std::string::npos) << said;
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), bytes);
    EXPECT_TRUE(fs::is_directory(OLD_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());
}

// ---------------------------------------------------------------------------------------------
// Two games at once.

struct Entry {
    std::string name;
    int score;
};

// A table as a save writes it, entries in the order given.
std::string saved_entries(const std::vector<Entry>& entries, const std::string& settings) {
    std::string text;
    for (const Entry& e : entries) text += line(padded(e.name)) + line(std::to_string(e.score));
    return text + line(settings);
}

// "Entry 1".."Entry 16" scoring 100 down to 85, with `inserted` put in at their places.
std::vector<Entry> entries_with(const std::vector<std::pair<int, Entry>>& inserted) {
    std::vector<Entry> entries;
    for (int i = 1; i <= 16; ++i) entries.push_back({"Entry " + std::to_string(i), 101 - i});
    for (const auto& [at, entry] : inserted) entries.insert(entries.begin() + at, entry);
    entries.resize(16);
    return entries;
}

void set_table(const std::vector<Entry>& entries) {
    for (int i = 1; i <= 16; ++i) {
        const Entry& e = entries[static_cast<std::size_t>(i - 1)];
        S[i] = SCORE{static_cast<int16>(e.score), name16(e.name)};
    }
}

// Another game saved its new score while this one ran: this game's save keeps both, each at
// its place (below the entries that score as much), and this game's settings.
TEST_F(SettingsFileTest, ASaveAfterAnotherGameSavedKeepsBothGamesScores) {
    write_file(SETTINGS_FILE_NAME, saved_entries(entries_with({}), "0,-1,-1,2000,-1"));
    LOADDATA();
    set_table(entries_with({{6, {"Mine", 95}}})); // this game's score, below Entry 6's 95
    SLOW = 6000;
    write_file(
        SETTINGS_FILE_NAME,
        saved_entries(entries_with({{4, {"Other", 97}}, {7, {"Other too", 95}}}), "-1,0,0,4000,0"));

    EXPECT_EQ(save_catching_stderr(), "");
    const std::string both =
        saved_entries(entries_with({{4, {"Other", 97}}, {7, {"Mine", 95}}, {8, {"Other too", 95}}}),
                      "0,-1,-1,6000,-1");
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), both);
    EXPECT_FALSE(fs::exists(OLD_NAME));
    // The game's own table is as it was (the web page saves while the game goes on), and a
    // second save writes the same.
    EXPECT_EQ(S[5].N.view(), padded("Entry 5"));
    EXPECT_EQ(save_catching_stderr(), "");
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), both);

    // The other game saves once more, a score of 99 on its table: it joins the others.
    write_file(SETTINGS_FILE_NAME,
               saved_entries(
                   entries_with({{1, {"Again", 99}}, {5, {"Other", 97}}, {8, {"Other too", 95}}}),
                   "-1,0,0,4000,0"));
    SAVEDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), saved_entries(entries_with({{2, {"Again", 99}},
                                                                         {5, {"Other", 97}},
                                                                         {8, {"Mine", 95}},
                                                                         {9, {"Other too", 95}}}),
                                                           "0,-1,-1,6000,-1"));
}

// Another game's save under way (it holds the folder's lock) when this game saves: this save
// waits for it, then finds its score in the file and keeps it. Without the wait this save
// would be written over by the other's, and its own score lost.
TEST_F(SettingsFileTest, ASaveWaitsForAnotherGamesSaveAndKeepsItsScore) {
    write_file(SETTINGS_FILE_NAME, saved_entries(entries_with({}), "0,-1,-1,2000,-1"));
    LOADDATA();
    set_table(entries_with({{6, {"Mine", 95}}}));
    const std::string other = saved_entries(entries_with({{4, {"Other", 97}}}), "-1,0,0,4000,0");
    const auto held_for = std::chrono::milliseconds(300);
    std::promise<bool> locked;
    // The other game's save, in a thread of its own: it holds the lock, then writes its table.
    std::thread other_game([&] {
        SaveLock lock;
        locked.set_value(!lock.take(SETTINGS_FILE_NAME));
        std::this_thread::sleep_for(held_for);
        write_file(SETTINGS_FILE_NAME, other);
    });
    ASSERT_TRUE(locked.get_future().get());
    const auto start = std::chrono::steady_clock::now();
    const std::string said = save_catching_stderr();
    const auto took = std::chrono::steady_clock::now() - start;
    other_game.join();

    EXPECT_EQ(said, "");
    EXPECT_GE(took, held_for);
    EXPECT_EQ(
        read_file(SETTINGS_FILE_NAME),
        saved_entries(entries_with({{4, {"Other", 97}}, {7, {"Mine", 95}}}), "0,-1,-1,2000,-1"));
}

// A lock that is never let go (a game stopped in the middle of its save) holds the save up
// for SAVE_WAIT, no longer: then the save goes ahead, quietly, as a save alone would.
TEST_F(SettingsFileTest, ALockNeverLetGoHoldsTheSaveUpOnlyForTheWait) {
    write_file(SETTINGS_FILE_NAME, saved_entries(entries_with({}), "0,-1,-1,2000,-1"));
    LOADDATA();
    set_table(entries_with({{6, {"Mine", 95}}}));
    std::optional<SaveLock> stuck;
    ASSERT_FALSE(stuck.emplace().take(SETTINGS_FILE_NAME));
    const auto start = std::chrono::steady_clock::now();
    // The save in a thread, so that a save that waited for ever fails the test and does not
    // hang it: the lock is let go after the test has given up on the save.
    std::future<std::string> saved = std::async(std::launch::async, save_catching_stderr);
    const bool in_time =
        saved.wait_for(SAVE_WAIT + std::chrono::seconds(3)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - start;
    stuck.reset();
    const std::string said = saved.get();

    EXPECT_TRUE(in_time) << "the save still waited for the lock after SAVE_WAIT and 3 s";
    EXPECT_GE(took, SAVE_WAIT - std::chrono::milliseconds(50));
    EXPECT_EQ(said, "");
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME),
              saved_entries(entries_with({{6, {"Mine", 95}}}), "0,-1,-1,2000,-1"));
}

// What was put in the file meanwhile and is no table the game writes is kept beside it.
TEST_F(SettingsFileTest, AFilePutThereWhileTheGameRanIsKeptBesideTheTable) {
    const std::string table = saved_entries(entries_with({}), "0,-1,-1,2000,-1");
    write_file(SETTINGS_FILE_NAME, table);
    LOADDATA();
    const std::string other = garbage(5000, 21, true);
    write_file(SETTINGS_FILE_NAME, other);
    EXPECT_EQ(save_catching_stderr(), kept_old_line());
    EXPECT_EQ(read_file(OLD_NAME), other);
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), table);
}

// The save in place and the copy beside the file are the POSIX save's (on Windows the file
// is always replaced whole, keeping what its folder gives it).
#ifndef _WIN32
// ---------------------------------------------------------------------------------------------
// The next start after a save in place was cut off: the whole copy beside the file.

const std::string COPY_NAME = std::string(SETTINGS_FILE_NAME) + ".save-copy";

// The table a save in place was writing: Entry 1..16 with the speed 4000.
std::string new_save() {
    // The names are filled to 16 as a real save does, unlike those of table_then(). The text is
    // 353 bytes of table and 14 of settings, 367 in all.
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += line(padded("Entry " + std::to_string(i))) + line(std::to_string(101 - i));
    return text + line("1,0,0,4000,0");
}

struct TornCase {
    const char* label;
    // Two independent texts: what the interrupted save left under the settings name, and what
    // stands beside it as the copy.
    std::string file, copy; // before the start
    bool copy_is_a_link;
    std::string file_after; // after the load
    bool copy_stays;
};

void PrintTo(const TornCase& c, std::ostream* out) {
    *out << c.label;
}

// The old table, longer than the new one (five-digit scores): rewritten with the new one from
// the start but not yet cut to length, it is the new one and an old tail.
std::string old_save() {
    std::string text;
    // Five-digit scores make an entry 25 bytes, so the old table has 16 * 25 + 17 = 417 bytes.
    // Overwritten from the start with the 367 new ones it keeps a tail of 50.
    for (int i = 1; i <= 16; ++i) text += line(padded("Old")) + line(std::to_string(30000 + i));
    return text + line("0,-1,-1,2000,-1");
}

const TornCase TORN_CASES[] = {
    {"TornFileTakesTheCopy", new_save() + old_save().substr(new_save().size()), new_save(), false,
     new_save(), false},
    {"FileCutOffHalfwayTakesTheCopy", new_save().substr(0, 200), new_save(), false, new_save(),
     false},
    {"UntouchedFileTakesTheWholeCopy", old_save(), new_save(), false, new_save(), false},
    {"FinishedSaveDropsTheCopy", new_save(), new_save(), false, new_save(), false},
    {"CopyCutShortIsDropped", old_save(), new_save().substr(0, new_save().size() - 1), false,
     old_save(), false},
    {"CopyWithoutItsSettingsLineIsDropped", old_save(), table_then(""), false, old_save(), false},
    {"CopyOfBareLfsIsDropped", old_save(), "a\n1\n", false, old_save(), false},
    {"CopyThroughALinkIsLeftAlone", old_save(), new_save(), true, old_save(), true},
    // A copy of today's saves names the table it replaces in its first line.
    {"TornFileTakesItsNamedCopy", new_save() + old_save().substr(new_save().size()),
     copy_header(old_save()) + new_save(), false, new_save(), false},
    {"UntouchedFileTakesItsNamedCopy", old_save(), copy_header(old_save()) + new_save(), false,
     new_save(), false},
    {"FinishedSaveDropsItsNamedCopy", new_save(), copy_header(old_save()) + new_save(), false,
     new_save(), false},
    {"TableSavedSinceDropsTheStaleCopy", defaults_file(), copy_header(old_save()) + new_save(),
     false, defaults_file(), false},
    {"UnreadTableTornTakesTheCopy", new_save().substr(0, 200),
     copy_header_of_an_unread_table() + new_save(), false, new_save(), false},
    {"UnreadTableSavedSinceDropsTheCopy", defaults_file(),
     copy_header_of_an_unread_table() + new_save(), false, defaults_file(), false},
    {"NamedCopyCutShortIsDropped", old_save(), copy_header(old_save()) + new_save().substr(0, 300),
     false, old_save(), false},
};

class TornFileTest : public SettingsFileTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornFileTest, TheNextStartTakesOnlyAWholeCopyOverTheFile) {
    const TornCase& c = GetParam();
    write_file(SETTINGS_FILE_NAME, c.file);
    // A second name for the same file shows how the file was written: bytes rewritten in place
    // appear under both names, whereas a new file renamed over the first would leave the second
    // with the old bytes.
    fs::create_hard_link(SETTINGS_FILE_NAME, "second-name.txt");
    if (c.copy_is_a_link) {
        write_file("elsewhere.txt", c.copy);
        // The copy behind the link is complete, so the link is the one thing that can speak
        // against it.
        fs::create_symlink("elsewhere.txt", COPY_NAME);
    } else {
        write_file(COPY_NAME, c.copy);
    }
    LOADDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), c.file_after);
    EXPECT_EQ(read_file("second-name.txt"), c.file_after) << "the file was replaced, not rewritten";
    // The status of the name itself is asked for, without following it, so the link counts as
    // present in its own right and not for what it leads to.
    EXPECT_EQ(fs::exists(fs::symlink_status(COPY_NAME)), c.copy_stays);
    if (c.file_after == new_save()) {
        // The speed 4000 occurs only in the new save, so memory was filled after the copy had been
        // put in place and not from the torn file.
        EXPECT_EQ(SLOW, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, TornFileTest, ::testing::ValuesIn(TORN_CASES),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsFileTest, ACopyOfAnotherUserIsNeverTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the copy to another user";
    write_file(SETTINGS_FILE_NAME, old_save());
    write_file(COPY_NAME, new_save());
    // The same bytes under the test's own user would be taken, as the table of cases shows;
    // changing the owner is what makes the difference.
    ASSERT_EQ(::chown(COPY_NAME.c_str(), 65534, 65534), 0);
    LOADDATA();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_save());
    // The copy stays as well: a file that belongs to someone else is not cleared away.
    EXPECT_EQ(read_file(COPY_NAME), new_save());
}

// A copy beside the file once a save has renamed a newer table over it is stale: the save
// removes it, so no later start can take it back.
TEST_F(SettingsFileTest, ASaveRemovesAStaleCopy) {
    write_file(SETTINGS_FILE_NAME, defaults_file());
    LOADDATA();
    write_file(COPY_NAME, copy_header(old_save()) + new_save());
    SLOW = 10000;
    SAVEDATA();
    EXPECT_FALSE(fs::exists(COPY_NAME));
    EXPECT_TRUE(read_file(SETTINGS_FILE_NAME).ends_with("\r\n0,-1,-1,10000,-1\r\n"));
}

TEST_F(SettingsFileTest, AHardLinkedFileIsSavedInPlaceAndLeavesNoCopy) {
    write_file(SETTINGS_FILE_NAME, defaults_file());
    fs::create_hard_link(SETTINGS_FILE_NAME, "second-name.txt");
    LOADDATA();
    SLOW = 500000;
    SAVEDATA();
    // A save by rename would leave this name with a new file and a count of 1, and the other name
    // with the old settings.
    EXPECT_EQ(fs::hard_link_count(SETTINGS_FILE_NAME), 2u);
    EXPECT_TRUE(read_file("second-name.txt").ends_with("\r\n0,-1,-1,500000,-1\r\n"));
    // The copy protects the file just while it is being rewritten. One left behind would be taken
    // at the next start, over whatever had been put in the file since.
    EXPECT_FALSE(fs::exists(COPY_NAME));
    EXPECT_TRUE(temporaries_in(".").empty());
}
#endif

} // namespace
} // namespace trevlo
