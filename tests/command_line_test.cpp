// The desktop program's command line: what it accepts, what it refuses, and that
// the usage text lists every option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/command_line.h"

namespace trevlo {
namespace {

// Prepends a program name as argv[0] and passes count and pointers to parse_command_line, so each
// test lists just what a user would type. The result is an optional: empty means the line was
// refused and error holds the reason, otherwise it carries the parsed options. No null pointer
// follows the last argument, so the count alone marks the end. The usage and version tests further
// down call their text functions directly.
std::optional<CommandLine> parse(std::vector<const char*> arguments, std::string& error) {
    arguments.insert(arguments.begin(), "trevlo3");
    return parse_command_line(static_cast<int>(arguments.size()), arguments.data(), error);
}

TEST(CommandLineTest, NoArgumentsRunsTheGame) {
    std::string error;
    const auto line = parse({}, error);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->show_help);
    EXPECT_FALSE(line->show_version);
}

TEST(CommandLineTest, HelpVersionAndFoldersAreRecognised) {
    std::string error;
    EXPECT_TRUE(parse({"--help"}, error)->show_help);
    EXPECT_TRUE(parse({"-h"}, error)->show_help);
    EXPECT_TRUE(parse({"--version"}, error)->show_version);
    EXPECT_TRUE(parse({"--where"}, error)->show_where);
    // Two flags on one line must both take effect; neither excludes the other.
    const auto here = parse({"--here", "--where"}, error);
    ASSERT_TRUE(here) << error;
    EXPECT_TRUE(here->here);
    EXPECT_TRUE(here->show_where);
    EXPECT_FALSE(parse({}, error)->here);
}

// One refused command line and a fragment its error must contain. Matching a fragment leaves the
// rest of the message free to change.
struct Refused {
    std::vector<const char*> arguments;
    const char* reason_part;
};

class CommandLineRefusalTest : public testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefusalTest, IsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().arguments, error));
    EXPECT_NE(error.find(GetParam().reason_part), std::string::npos) << error;
}

// Near misses such as -help and --h show that options are matched whole, not by prefix. An extra
// word after --help is still refused, so asking for help doesn't end the parsing. A missing value
// and an empty one after '=' give different reasons.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRefusalTest,
    testing::Values(Refused{{"--bogus"}, "unknown argument '--bogus'"},
                    Refused{{"-x"}, "unknown argument '-x'"},
                    Refused{{"-help"}, "unknown argument '-help'"},
                    Refused{{"--h"}, "unknown argument '--h'"}, Refused{{"-h=1"}, "takes no value"},
                    Refused{{"trevlo3.txt"}, "unknown argument 'trevlo3.txt'"},
                    Refused{{"--help", "extra"}, "unknown argument 'extra'"},
                    Refused{{"--help=yes"}, "takes no value"}, Refused{{"--record"}, "needs FILE"},
                    Refused{{"--record="}, "needs a file name"},
                    Refused{{"--play", "a", "--play", "b"}, "given twice"},
                    Refused{{"--record", "a", "--play", "b"},
                            "'--record' and '--play' exclude each other"},
                    Refused{{"--fullscreen", "--window"}, "'--fullscreen' and '--window' exclude"},
                    Refused{{"--no-focus-pause=1"}, "takes no value"}));

TEST(CommandLineTest, PortOptionsAreRead) {
    std::string error;
    // A file name may be the next argument or follow '='. Repeating --fullscreen is accepted,
    // whereas --play given twice is refused.
    const auto line = parse({"--no-focus-pause", "--record", "run.rec", "--state=s.jsonl",
                             "--fullscreen", "--fullscreen"},
                            error);
    ASSERT_TRUE(line) << error;
    EXPECT_FALSE(line->focus_pause);
    EXPECT_EQ(line->record_file, "run.rec");
    EXPECT_EQ(line->state_file, "s.jsonl");
    // Comparing with a filled optional also fails if no choice was stored; --window below must
    // give false, not an empty optional.
    EXPECT_EQ(line->fullscreen, std::optional<bool>(true));
    const auto plain = parse({"--play", "run.rec", "--window"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->focus_pause);
    EXPECT_EQ(plain->play_file, "run.rec");
    EXPECT_EQ(plain->fullscreen, std::optional<bool>(false));
}

class UsageTest : public testing::TestWithParam<Layout> {};

TEST_P(UsageTest, ListsEveryOptionAndNamesOnlyWhatIsInstalled) {
    const std::string usage = usage_text(GetParam());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("Usage: trevlo3", 0), 0u);
    for (const char* option :
         {"-h, --help", "--version", "--where", "--here", "--fullscreen", "--window",
          "--no-focus-pause", "--record FILE", "--play FILE", "--state FILE", "PrintScreen",
          "Scroll Lock", "XDG_PICTURES_DIR", "SIGHUP"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The package ships the game alone: the help names no tool of the source tree.
    EXPECT_EQ(usage.find("trevlo3-replay"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UsageTest,
                         testing::Values(Layout::build_tree, Layout::installed));

// The parameterised tests above run under the suite name Layouts/UsageTest, so this plain test can
// share the name UsageTest.
TEST(UsageTest, SaysWhereTrevlo3TxtIsInEachLayout) {
    EXPECT_NE(usage_text(Layout::build_tree).find("trevlo3.txt in the current folder"),
              std::string::npos);
    const std::string installed = usage_text(Layout::installed);
    EXPECT_NE(installed.find("~/.local/share/trevlo3/trevlo3.txt"), std::string::npos);
    EXPECT_NE(installed.find("$XDG_DATA_HOME/trevlo3"), std::string::npos);
}

TEST(CommandLineTest, VersionNamesTheProgram) {
    // The trailing space in the prefix makes sure that something separate follows the program
    // name.
    EXPECT_EQ(version_text().rfind("trevlo3 ", 0), 0u);
    EXPECT_EQ(version_text().back(), '\n');
}

} // namespace
} // namespace trevlo
