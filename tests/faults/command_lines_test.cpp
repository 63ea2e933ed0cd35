// The programs' command lines as a player or a contributor types them: an unknown option is
// refused in one line that names it, wherever it stands, and the replay's example ends by
// itself after a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "faults/run_program.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;

class CommandLinesTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_.enter("trevlo3-command-lines"); }
    void TearDown() override { fresh_.leave(); }

    testing::FreshFolder fresh_;
};

// The game refuses an unknown option in one line with status 2, before it makes any file.
TEST_F(CommandLinesTest, TheGameRefusesAnUnknownOptionInOneLine) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--here", "--bogus"}, {"--bogus", "--help"}}) {
        std::vector<std::string> words = {TREVLO3_GAME};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const auto run = testing::run_program(words, fs::current_path());
        EXPECT_TRUE(run.exited(2)) << "status " << run.status;
        EXPECT_EQ(run.said,
                  "trevlo3: unknown option '--bogus'; trevlo3 --help lists the options\n");
    }
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

struct ReplayLine {
    std::vector<std::string> arguments;
};

class ReplayUnknownOptionTest : public CommandLinesTest,
                                public ::testing::WithParamInterface<ReplayLine> {};

// First, between others or last (where it used to be taken for an option lacking its value).
TEST_P(ReplayUnknownOptionTest, IsNamedAsAnUnknownOption) {
    std::vector<std::string> words = {TREVLO3_REPLAY};
    words.insert(words.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto run = testing::run_program(words, fs::current_path());
    EXPECT_TRUE(run.exited(2)) << "status " << run.status;
    EXPECT_EQ(run.said.rfind("trevlo3-replay: unknown option --bogus\n", 0), 0u) << run.said;
}

INSTANTIATE_TEST_SUITE_P(Places, ReplayUnknownOptionTest,
                         ::testing::Values(ReplayLine{{"--bogus"}}, ReplayLine{{"--bogus", "1"}},
                                           ReplayLine{{"--seed", "1", "--bogus"}},
                                           ReplayLine{{"--dir", ".", "--bogus", "--passes", "3"}}));

// The example of HACKING.md and of the exactness tests: a game from the menu to its end, then
// Quit, well within the 2000 polls those tests replay, and the file saved at the end.
TEST_F(CommandLinesTest, TheReplaysExampleEndsByItselfAfterAGame) {
    fs::create_directory("run");
    const std::string trace_file = (fs::current_path() / "state.jsonl").string();
    const auto run =
        testing::run_program({TREVLO3_REPLAY, "--keys", TREVLO3_EXAMPLE_KEYS, "--seed", "1",
                              "--dir", "run", "--state", trace_file, "--max-polls", "2000"},
                             fs::current_path());
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    std::istringstream trace(testing::read_file("state.jsonl"));
    std::vector<std::string> screens;
    for (std::string line; std::getline(trace, line);) {
        const std::size_t at = line.find("\"screen\":\"");
        ASSERT_NE(at, std::string::npos) << line.substr(0, 80);
        screens.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
    }
    EXPECT_LT(screens.size(), 1000u);
    EXPECT_GT(std::count(screens.begin(), screens.end(), "game"), 600);
    EXPECT_EQ(screens.back(), "menu"); // the game over, Quit chosen in the menu
    // Quit saved the table and the speed the game was slowed to.
    const std::string file = testing::read_file("run/trevlo3.txt");
    EXPECT_NE(file.find("\r\n0,-1,-1,4000,-1\r\n"), std::string::npos) << file;
}

} // namespace
} // namespace trevlo
