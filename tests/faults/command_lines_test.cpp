// The programs' command lines as a player or a contributor types them: an unknown option is
// refused in one line that names it, wherever it stands, and the replay's example ends by
// itself after a whole game; the installed game refuses an output over its table before any
// window opens, on a first start too; the window program's status says when an output could
// not be written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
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

// The window program runs on SDL's dummy video driver: no X server is needed, and a run the
// program does not refuse opens its window and plays.
std::vector<std::string> windowless(const std::string& home, std::vector<std::string> words) {
    std::vector<std::string> all = {"/usr/bin/env",          "-u",
                                    "XDG_DATA_HOME",         "HOME=" + home,
                                    "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

struct TableAim {
    const char* label;
    const char* option;
    const char* path; // "{}" stands for the player's home folder
};

void PrintTo(const TableAim& a, std::ostream* out) {
    *out << a.label;
}

class InstalledLayoutTest : public CommandLinesTest,
                            public ::testing::WithParamInterface<TableAim> {};

// Before the first start the data folder is not there; an output aimed at the table that
// start would make is refused all the same, at once, and nothing is made, not the folder.
TEST_P(InstalledLayoutTest, AnOutputOverTheTableIsRefusedBeforeTheFirstStartMakesIt) {
    const TableAim& aim = GetParam();
    const std::string home = (fs::current_path() / "home").string();
    fs::create_directory(home);
    std::string path = aim.path;
    path.replace(path.find("{}"), 2, home);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const auto run =
            testing::run_program(windowless(home, {"/usr/bin/timeout", "-s", "TERM", "10",
                                                   TREVLO3_INSTALLED_GAME, aim.option, path}),
                                 fs::current_path());
        EXPECT_TRUE(run.exited(2)) << "status " << run.status << ", stderr: " << run.said;
        EXPECT_EQ(run.said, "trevlo3: " + std::string(aim.option) + " " + path +
                                ": it is the file of the high scores and settings; nothing "
                                "was written\n");
        EXPECT_FALSE(fs::exists(home + "/.local")) << "the data folder was made";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, InstalledLayoutTest,
    ::testing::Values(
        TableAim{"Record", "--record", "{}/.local/share/trevlo3/trevlo3.txt"},
        TableAim{"State", "--state", "{}/.local/share/trevlo3/trevlo3.txt"},
        TableAim{"ThroughDotDot", "--record", "{}/.local/share/other/../trevlo3/trevlo3.txt"},
        TableAim{"ThroughDotSlash", "--state", "{}/./.local/share/trevlo3/./trevlo3.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

// An output that could not be written whole (the file size limit, a full disk) makes the
// window program's status 1, with one line saying which; the game itself ended as asked.
struct CutOutput {
    const char* label;
    std::vector<std::string> arguments; // "{}" stands for the test's folder
};

void PrintTo(const CutOutput& c, std::ostream* out) {
    *out << c.label;
}

class CutOutputTest : public CommandLinesTest, public ::testing::WithParamInterface<CutOutput> {};

TEST_P(CutOutputTest, GivesTheWindowProgramStatusOne) {
    const std::string folder = fs::current_path().string();
    // A playback of 30 key polls that quits by itself, about half a second.
    testing::write_file("short.rec", "trevlo3 recording 1\nsettings none\nclock 1\nquit 30\n"
                                     "end 30\n");
    fs::create_directory("home");
    std::vector<std::string> words = {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "2",
                                      TREVLO3_GAME};
    for (std::string argument : GetParam().arguments) {
        if (const std::size_t at = argument.find("{}"); at != std::string::npos)
            argument.replace(at, 2, folder);
        words.push_back(argument);
    }
    const auto run = testing::run_program(windowless(folder + "/home", words), folder, 300);
    EXPECT_TRUE(run.exited(1)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_NE(run.said.find("could not be written whole: File too large\n"), std::string::npos)
        << run.said;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CutOutputTest,
    ::testing::Values(
        CutOutput{"StateOfAPlayback", {"--play", "short.rec", "--state", "{}/trace.jsonl"}},
        // A live run ended from outside after a second, as a desktop's logout ends it.
        CutOutput{"RecordingOfALiveRun", {"--here", "--record", "{}/run.rec"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The statuses the documents name (the man page's EXIT STATUS, --help's "Exit status:" line,
// the README's paragraph on how the program ends), each read as the set of numbers it lists.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<int> statuses_in(const std::string& text, const std::regex& status) {
    std::set<int> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), status);
         it != std::sregex_iterator(); ++it)
        found.insert(std::stoi((*it)[1]));
    return found;
}

std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const auto start = text.find(from);
    if (start == std::string::npos) return {};
    const auto end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string help_text() {
    std::string out;
    if (FILE* pipe = ::popen((std::string(TREVLO3_GAME) + " --help").c_str(), "r")) {
        char piece[4096];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, pipe)) > 0;)
            out.append(piece, got);
        ::pclose(pipe);
    }
    return out;
}

// Every status the window program gives is documented, and the documents name no other:
// 0 a help printed, 1 no display, 2 an unknown option, 4 the state trace at its limit.
TEST_F(CommandLinesTest, TheDocumentsNameEveryStatusTheProgramGivesAndNoOther) {
    std::set<int> given;
    const auto record_status = [&given](const testing::ProgramRun& run) {
        if (WIFEXITED(run.status)) given.insert(WEXITSTATUS(run.status));
    };
    record_status(testing::run_program({TREVLO3_GAME, "--version"}));
    record_status(testing::run_program({TREVLO3_GAME, "--bogus"}));
    record_status(testing::run_program({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                        "SDL_VIDEODRIVER=x11", TREVLO3_GAME}));
    testing::write_file("far.rec", "trevlo3 recording 1\nsettings none\nclock 1\nend 1000000000\n");
    record_status(testing::run_program(
        windowless(fs::current_path().string(),
                   {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "20", TREVLO3_GAME,
                    "--play", "far.rec", "--state", "trace.jsonl", "--state-limit", "30000"})));
    ASSERT_EQ(given, (std::set<int>{0, 1, 2, 4}));

    const std::string man =
        section(text_of(TREVLO_SOURCE_DIR "/dist/trevlo3.6.in"), ".SH EXIT STATUS", "\n.SH ");
    EXPECT_EQ(statuses_in(man, std::regex(R"(\.TP\n\.B ([0-9]+)\n)")), given) << man;

    const std::string help = section(help_text(), "Exit status:", "\n\n");
    EXPECT_EQ(statuses_in(help, std::regex(R"([:;] ([0-9]) )")), given) << help;

    const std::string readme =
        section(text_of(TREVLO_SOURCE_DIR "/README.md"), "The program ends with status", "\n\n");
    EXPECT_EQ(statuses_in(readme, std::regex(R"((?:status|,|and) ([0-9]) (?:when|for))")), given)
        << readme;
}

} // namespace
} // namespace trevlo
