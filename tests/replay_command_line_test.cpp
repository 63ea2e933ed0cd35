// The replay's command line and its numbers file, read without touching a file: what each
// accepts, and the reason it gives for what it refuses.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tools/replay/random_numbers.h"
#include "tools/replay/replay_command_line.h"

namespace trevlo::replay {
namespace {

// Puts a program name in front, so that the options start at index 1 as in a real argv. The array
// has no null pointer at its end, so the count is its only bound.
std::optional<ReplayCommandLine> parse(std::vector<const char*> arguments, std::string& error) {
    arguments.insert(arguments.begin(), "trevlo3-replay");
    return parse_replay_command_line(static_cast<int>(arguments.size()), arguments.data(), error);
}

TEST(ReplayCommandLineTest, TakesEveryOptionWithItsValueAndReadsNoFile) {
    std::string error;
    // A repeated --keys or --png adds to its list and does not replace the earlier value. --passes
    // accepts 0, which --max-polls refuses.
    const auto line = parse(
        {"--keys", "/no/a.keys",  "--keys", "/no/b.keys",  "--seed",  "7",          "--passes",
         "0",      "--max-polls", "10",     "--dir",       "/no",     "--clock",    "43200.5",
         "--png",  "3:/no/a.png", "--png",  "3:/no/b.png", "--state", "/no/s.jsonl"},
        error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->key_files, (std::vector<std::string>{"/no/a.keys", "/no/b.keys"}));
    EXPECT_EQ(line->options.seed, 7u);
    EXPECT_EQ(line->options.passes, 0);
    EXPECT_EQ(line->options.max_polls, 10);
    EXPECT_EQ(line->options.folder, "/no");
    EXPECT_TRUE(line->clock_given);
    EXPECT_EQ(line->options.clock, 43200.5);
    // Both files stay under pass 3 in the order given; at() throws if that pass has no entry.
    EXPECT_EQ(line->options.pngs.at(3), (std::vector<std::string>{"/no/a.png", "/no/b.png"}));
    EXPECT_EQ(line->options.state_file, "/no/s.jsonl");
}

TEST(ReplayCommandLineTest, APlaybackNamesItsRecordingAndHelpStopsTheReading) {
    std::string error;
    const auto line = parse({"--play", "/no/run.txt", "--dir", "/no"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->play_files, std::vector<std::string>{"/no/run.txt"});
    // Help yields a parsed line with show_help set, not a refusal.
    EXPECT_TRUE(parse({"--dir", "/no", "--help"}, error)->show_help);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct Refused {
    const char* name;
    std::vector<const char*> arguments;
    const char* error;
};

class ReplayCommandLineRefusedTest : public ::testing::TestWithParam<Refused> {};

TEST_P(ReplayCommandLineRefusedTest, SaysWhy) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().arguments, error));
    EXPECT_EQ(error, GetParam().error);
}

// Some rows sit just past a limit: 86400 is the first second outside the day, and 0 is one below
// the smallest --max-polls. In 1x the leading digit alone is not enough, and 0:/no/a.png has the
// right shape but names pass 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplayCommandLineRefusedTest,
    ::testing::Values(
        Refused{"UnknownLast", {"--seed", "1", "--bogus"}, "unknown option --bogus"},
        Refused{"NoValue", {"--keys"}, "--keys needs a value"},
        Refused{"NegativePasses", {"--passes", "-1"}, "--passes takes a whole number"},
        Refused{"NoPolls", {"--max-polls", "0"}, "--max-polls takes a whole number from 1"},
        Refused{"SeedNotANumber", {"--seed", "1x"}, "--seed takes a whole number"},
        Refused{"ClockPastMidnight",
                {"--clock", "86400"},
                "--clock takes seconds since midnight, 0 up to 86400"},
        Refused{"PngAtPollZero", {"--png", "0:/no/a.png"}, "--png takes PASS:FILE"},
        Refused{"PngWithoutFile", {"--png", "5:"}, "--png takes PASS:FILE"},
        Refused{"SeedAndRandom",
                {"--random", "/no/n", "--seed", "1"},
                "--seed and --random exclude each other"},
        Refused{"PlayWithKeys",
                {"--play", "/no/r", "--dir", "/no", "--keys", "/no/k"},
                "--play takes its keys, clock and seed from the recording: it excludes "
                "--keys, --seed, --random and --clock"},
        Refused{"PlayWithoutDir",
                {"--play", "/no/r"},
                "--play needs --dir DIR, where the recorded trevlo3.txt is written"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(RandomNumbersTest, ReadsOneNumberALinePassingOverBlankLines) {
    // The last number has no line end, yet it counts.
    const Result<std::vector<float>> numbers = parse_random_numbers("0.5\r\n\n0\n0.25", "n");
    ASSERT_TRUE(numbers.ok()) << numbers.fault().words();
    EXPECT_EQ(numbers.value(), (std::vector<float>{0.5f, 0.0f, 0.25f}));
}

TEST(RandomNumbersTest, NamesTheFirstLineThatIsNoNumberBelowOne) {
    for (const char* text : {"0.5\n1\n", "0.5\nnan\n", "0.5\n0.5 \n", "0.5\ninf\n"}) {
        const Result<std::vector<float>> numbers = parse_random_numbers(text, "n");
        ASSERT_FALSE(numbers.ok()) << text;
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // message begins with this text.
        EXPECT_EQ(numbers.fault().words().rfind("n, line 2: \"", 0), 0u) << numbers.fault().words();
    }
}

// Below the smallest normal float a number reads as the nearest float, as every other number
// does, whether it is written in hexadecimal or decimal: nine digits give any float back.
TEST(RandomNumbersTest, ATinyNumberReadsAsTheNearestFloat) {
    // 0x1p-149 is the smallest float above zero, and the nine-digit decimal rounds to the same
    // one. 1e-50 is less than half of it, so it reads as 0 and is not refused for being too small.
    const Result<std::vector<float>> numbers =
        parse_random_numbers("0x1p-149\n1.40129846e-45\n1e-40\n1e-50\n", "n");
    ASSERT_TRUE(numbers.ok()) << numbers.fault().words();
    const float smallest = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(numbers.value(), (std::vector<float>{smallest, smallest, 1e-40f, 0.0f}));
}

} // namespace
} // namespace trevlo::replay
