// The desktop program's command line: what it accepts, what it refuses, and that
// the usage text lists every option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/command_line.h"

namespace trevlo {
namespace {

// Builds the argument array as a program receives it: element 0 is the program name, so the
// parser's real input starts at element 1. The vector is taken by value because the name is
// inserted at its front, which shifts the other pointers. No null pointer follows the last
// argument, so the count alone marks the end.
std::optional<CommandLine> parse(std::vector<const char*> arguments, std::string& error) {
    arguments.insert(arguments.begin(), "trevlo3");
    return parse_command_line(static_cast<int>(arguments.size()), arguments.data(), error);
}

// An empty list still reaches the parser as a count of 1, the program name alone. That must give a
// filled result with both flags off, not a refusal.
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
    // The two options combine in one line, and neither cancels the other. The last check parses an
    // empty line again to show that `here` is off unless asked for.
    const auto here = parse({"--here", "--where"}, error);
    ASSERT_TRUE(here) << error;
    EXPECT_TRUE(here->here);
    EXPECT_TRUE(here->show_where);
    EXPECT_FALSE(parse({}, error)->here);
}

// One refused line and a fragment of its message. The fragment is searched for, not compared
// whole, so the wording around it may change without touching the table.
struct Refused {
    std::vector<const char*> arguments;
    const char* reason_part;
};

class CommandLineRefusalTest : public testing::TestWithParam<Refused> {};

// A refusal has two halves: the returned optional is empty and `error` holds the reason. Streaming
// `error` shows the actual message when the fragment is not found.
TEST_P(CommandLineRefusalTest, IsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().arguments, error));
    EXPECT_NE(error.find(GetParam().reason_part), std::string::npos) << error;
}

// The closing quote in a fragment matters: for `--bogus=1` the message must name '--bogus', so the
// value has to be cut off before the option is reported. A valid `--help` in front does not rescue
// a bad argument behind it. `--record` with nothing after it and `--record=` with an empty name
// are told apart by their messages.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRefusalTest,
    testing::Values(Refused{{"--bogus"}, "unknown option '--bogus'"},
                    Refused{{"--bogus=1"}, "unknown option '--bogus'"},
                    Refused{{"--help", "--bogus"}, "unknown option '--bogus'"},
                    Refused{{"-x"}, "unknown option '-x'"},
                    Refused{{"-help"}, "unknown option '-help'"},
                    Refused{{"--h"}, "unknown option '--h'"}, Refused{{"-h=1"}, "takes no value"},
                    Refused{{"trevlo3.txt"}, "unknown argument 'trevlo3.txt'"},
                    Refused{{"--help", "extra"}, "unknown argument 'extra'"},
                    Refused{{"--help=yes"}, "takes no value"}, Refused{{"--record"}, "needs FILE"},
                    Refused{{"--record="}, "needs a file name"},
                    Refused{{"--play", "a", "--play", "b"}, "given twice"},
                    Refused{{"--record", "a", "--play", "b"},
                            "'--record' and '--play' exclude each other"},
                    Refused{{"--fullscreen", "--window"}, "'--fullscreen' and '--window' exclude"},
                    Refused{{"--no-focus-pause=1"}, "takes no value"},
                    Refused{{"--state-limit", "1G"}, "takes a whole number of bytes, not '1G'"},
                    Refused{{"--state-limit=-1"}, "takes a whole number of bytes"},
                    Refused{{"--state-limit="}, "takes a whole number of bytes"},
                    Refused{{"--state-limit", "5", "--state-limit", "6"}, "given twice"}));

// Covers both ways to give a value: as the next argument (`--record run.rec`) and after an equals
// sign (`--state=s.jsonl`). Repeating `--fullscreen` is accepted, whereas a repeated `--play` or
// `--state-limit` is refused.
TEST(CommandLineTest, PortOptionsAreRead) {
    std::string error;
    const auto line = parse({"--no-focus-pause", "--record", "run.rec", "--state=s.jsonl",
                             "--fullscreen", "--fullscreen"},
                            error);
    ASSERT_TRUE(line) << error;
    EXPECT_FALSE(line->focus_pause);
    EXPECT_EQ(line->record_file, "run.rec");
    EXPECT_EQ(line->state_file, "s.jsonl");
    EXPECT_EQ(line->fullscreen, std::optional<bool>(true));
    const auto plain = parse({"--play", "run.rec", "--window"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->focus_pause);
    EXPECT_EQ(plain->play_file, "run.rec");
    // The comparison is with a filled optional holding false, so an empty optional would fail
    // here: `--window` has to record a choice, not merely leave fullscreen unset.
    EXPECT_EQ(plain->fullscreen, std::optional<bool>(false));
}

TEST(CommandLineTest, TheStateTraceIsLimitedToOneGibibyteUnlessTheLineSaysOtherwise) {
    std::string error;
    // The limit is counted in bytes: 1 << 30 is 1073741824, computed in 64 bits.
    EXPECT_EQ(parse({"--state", "s.jsonl"}, error)->state_limit, std::int64_t{1} << 30);
    const auto line = parse({"--state", "s.jsonl", "--state-limit", "300000"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->state_limit, 300000);
    // Zero is a valid limit and is kept as 0, unlike the empty value of `--state-limit=`, which is
    // refused. The limit is also accepted without `--state`.
    EXPECT_EQ(parse({"--state-limit=0"}, error)->state_limit, 0);
}

// A refusal is one line, however long the usage: the reason stays on the screen.
TEST(CommandLineTest, ARefusalIsOneLineThatNamesTheOptionAndPointsAtTheHelp) {
    std::string error;
    ASSERT_FALSE(parse({"--bogus"}, error));
    const std::string line = refusal_line(error);
    EXPECT_EQ(line, "trevlo3: unknown option '--bogus'; trevlo3 --help lists the options\n");
    // The first newline found is also the last character, so the text holds exactly one line break
    // and ends with it.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

struct Usage {
    Layout layout;
    System system;
};

class UsageTest : public testing::TestWithParam<Usage> {};

TEST_P(UsageTest, ListsEveryOptionAndNamesOnlyWhatIsInstalled) {
    const std::string usage = usage_text(GetParam().layout, GetParam().system);
    // A reverse search limited to position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("Usage: trevlo3", 0), 0u);
    for (const char* option :
         {"-h, --help", "--version", "--where", "--here", "--fullscreen", "--window",
          "--no-focus-pause", "--record FILE", "--play FILE", "--state FILE", "PrintScreen",
          "Scroll Lock", "F12", "Alt+Enter", "F11", "(paused)", "gamepad"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The package ships the game alone: the help names no tool of the source tree.
    EXPECT_EQ(usage.find("trevlo3-replay"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndSystems, UsageTest,
                         testing::Values(Usage{Layout::build_tree, System::posix},
                                         Usage{Layout::installed, System::posix},
                                         Usage{Layout::build_tree, System::windows}));

// The help names the places and the ends of the system it runs on, and none of the other's.
struct SystemWords {
    // The words are searched in the usage text for `system`: each entry of `named` must occur,
    // each entry of `not_named` must not.
    System system;
    std::vector<const char*> named;
    std::vector<const char*> not_named;
};

class UsageSystemTest : public testing::TestWithParam<SystemWords> {};

TEST_P(UsageSystemTest, NamesThePlacesAndEndsOfItsSystem) {
    const std::string usage = usage_text(Layout::build_tree, GetParam().system);
    for (const char* words : GetParam().named)
        EXPECT_NE(usage.find(words), std::string::npos) << words << " missing in:\n" << usage;
    for (const char* words : GetParam().not_named)
        EXPECT_EQ(usage.find(words), std::string::npos) << words << " named in:\n" << usage;
}

// The matches are exact, line breaks included: "next to\ntrevlo3.exe" needs the wrap at that very
// place, so rewrapping the Windows help means changing this table too. The lone backslash in the
// posix row bars every backslash from that text, and "/trevlo3" bars forward-slash paths to the
// program's folder from the Windows one.
INSTANTIATE_TEST_SUITE_P(
    Systems, UsageSystemTest,
    testing::Values(
        SystemWords{System::posix,
                    {"XDG_PICTURES_DIR", "~/Pictures", "$XDG_CONFIG_HOME/trevlo3/window.conf",
                     "SIGINT", "SIGTERM", "SIGHUP"},
                    {"%APPDATA%", "Pictures\\trevlo3", "Ctrl+Break", "\\"}},
        SystemWords{System::windows,
                    {"%APPDATA%\\trevlo3 from the Start menu's shortcut", "next to\ntrevlo3.exe",
                     "the current folder\nfrom a console", "%APPDATA%\\trevlo3\\window.conf",
                     "Pictures\\trevlo3", "Alt+F4", "Ctrl+C, Ctrl+Break", "closing the console",
                     "logging off or shutting down Windows"},
                    {"XDG_", "~/", "SIGINT", "SIGTERM", "SIGHUP", "/trevlo3"}}));

// A plain TEST takes no parameter, so the layout is passed by hand. The build tree's help points
// at the current folder; the installed one must name both the default data folder and the variable
// for it.
TEST(UsageTest, SaysWhereTrevlo3TxtIsInEachLayout) {
    EXPECT_NE(
        usage_text(Layout::build_tree, System::posix).find("trevlo3.txt in the current folder"),
        std::string::npos);
    const std::string installed = usage_text(Layout::installed, System::posix);
    EXPECT_NE(installed.find("~/.local/share/trevlo3/trevlo3.txt"), std::string::npos);
    EXPECT_NE(installed.find("$XDG_DATA_HOME/trevlo3"), std::string::npos);
}

TEST(CommandLineTest, VersionNamesTheProgram) {
    // The space after the name is part of the prefix, so the name must stand as a word of its own.
    EXPECT_EQ(version_text().rfind("trevlo3 ", 0), 0u);
    EXPECT_EQ(version_text().back(), '\n');
}

} // namespace
} // namespace trevlo
