// The desktop program's command line: what it accepts, what it refuses, and that
// the usage text lists every option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/command_line.h"

namespace trevlo {
namespace {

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

TEST(CommandLineTest, HelpAndVersionAreRecognised) {
    std::string error;
    EXPECT_TRUE(parse({"--help"}, error)->show_help);
    EXPECT_TRUE(parse({"--version"}, error)->show_version);
}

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

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineRefusalTest,
                         testing::Values(Refused{{"--bogus"}, "unknown argument '--bogus'"},
                                         Refused{{"-h"}, "unknown argument '-h'"},
                                         Refused{{"trevlo3.txt"}, "unknown argument 'trevlo3.txt'"},
                                         Refused{{"--help", "extra"}, "unknown argument 'extra'"},
                                         Refused{{"--help=yes"}, "takes no value"}));

TEST(CommandLineTest, UsageListsEveryOption) {
    const std::string usage = usage_text();
    EXPECT_EQ(usage.rfind("Usage: trevlo3", 0), 0u);
    EXPECT_NE(usage.find("--help"), std::string::npos);
    EXPECT_NE(usage.find("--version"), std::string::npos);
}

TEST(CommandLineTest, VersionNamesTheProgram) {
    EXPECT_EQ(version_text().rfind("trevlo3 ", 0), 0u);
    EXPECT_EQ(version_text().back(), '\n');
}

} // namespace
} // namespace trevlo
