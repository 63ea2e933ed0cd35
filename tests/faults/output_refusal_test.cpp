// No output over the table, and nothing that blocks: every output of the game and of the
// replay that names trevlo3.txt (directly, through a link, through ./, another path to the same
// folder, a hard link), or that is no regular file, is refused with one line and status 2
// before anything is written; so is a recording or key script that is a pipe or a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "faults/run_program.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Sixteen name and score pairs, 4999 down to 4984, then the options line, all with CRLF. The text
// is the same at each call, so the test can compare the file with a fresh copy after the run.
std::string a_table() {
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += "Player " + std::to_string(i) + "\r\n" + std::to_string(5000 - i) + "\r\n";
    return text + "0,-1,-1,4000,-1\r\n";
}

struct Aim {
    const char* label;
    const char* path; // "{}" stands for the game's folder
    // When false, neither the table nor its hard link is made, and the run must not create the
    // table either.
    bool table_there = true;
};

void PrintTo(const Aim& a, std::ostream* out) {
    *out << a.label;
}

// Each aim is tried with the four outputs, 48 cases in all.
const Aim AIMS[] = {
    {"Directly", "trevlo3.txt"},
    {"ThroughDotSlash", "./trevlo3.txt"},
    {"ByItsWholePath", "{}/trevlo3.txt"},
    {"ThroughAnotherPathToTheFolder", "../game/trevlo3.txt"},
    {"ThroughASubfolderAndBack", "sub/../trevlo3.txt"},
    {"ThroughALinkToTheFolder", "here/trevlo3.txt"},
    {"ThroughASymbolicLink", "link-to-table"},
    {"ThroughAHardLink", "hard-link"},
    {"BeforeTheFirstStartMadeIt", "./trevlo3.txt", false},
    {"APipe", "pipe"},
    {"ADevice", "/dev/null"},
    {"AFolder", "sub"},
};

// The outputs that can be aimed: the game's --record and --state, the replay's --state and --png.
enum class Output { game_record, game_state, replay_state, replay_png };
// Gives the first half of a test's name, so it must be distinct for each output and hold only
// letters and digits.
const char* name_of(Output o) {
    switch (o) {
    case Output::game_record:
        return "GameRecord";
    case Output::game_state:
        return "GameState";
    case Output::replay_state:
        return "ReplayState";
    case Output::replay_png:
        return "ReplayPng";
    }
    return "";
}

class OutputRefusalTest : public ::testing::TestWithParam<std::tuple<Output, Aim>> {
  protected:
    // "sub" serves both as an aim itself and as the step in "sub/../trevlo3.txt". The key script
    // lies outside the game's folder, so it stays out of the listing that is compared.
    void SetUp() override {
        fresh_.enter("trevlo3-outputs");
        game_ = fresh_.path() / "game";
        fs::create_directories(game_ / "sub");
        write_file(fresh_.path() / "keys", "1 Esc\n2 Esc\n");
    }
    void TearDown() override { fresh_.leave(); }

    // A set, because directory_iterator promises no order. Only names are compared; the table's
    // bytes are checked separately.
    std::set<std::string> names_in_folder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(game_))
            names.insert(entry.path().filename().string());
        return names;
    }

    testing::FreshFolder fresh_;
    fs::path game_;
};

TEST_P(OutputRefusalTest, IsRefusedInOneLineBeforeAnythingIsWritten) {
    const auto& [output, aim] = GetParam();
    const fs::path table = game_ / SETTINGS_FILE_NAME;
    if (aim.table_there) write_file(table, a_table());
    // A symbolic link may dangle, so it is made even without a table. Its target is relative to
    // the folder the link is in.
    fs::create_symlink(SETTINGS_FILE_NAME, game_ / "link-to-table");
    // A link to its own folder, so "here/trevlo3.txt" leads back to the same table.
    fs::create_symlink(".", game_ / "here");
    // Made after the table is written, since a hard link needs an existing file.
    if (aim.table_there) fs::create_hard_link(table, game_ / "hard-link");
    ASSERT_EQ(::mkfifo((game_ / "pipe").c_str(), 0644), 0);
    std::string path = aim.path;
    // Drops the two braces and keeps the rest: "{}/trevlo3.txt" becomes the game folder's path
    // followed by "/trevlo3.txt".
    if (path.starts_with("{}")) path = game_.string() + path.substr(2);
    // Taken once the links and the pipe exist, so any later difference comes from the program.
    const std::set<std::string> before = names_in_folder();

    std::vector<std::string> words;
    switch (output) {
    case Output::game_record:
        words = {TREVLO3_GAME, "--record", path};
        break;
    case Output::game_state:
        words = {TREVLO3_GAME, "--state", path};
        break;
    case Output::replay_state:
    case Output::replay_png:
        words = {TREVLO3_REPLAY, "--keys", (fresh_.path() / "keys").string(), "--dir", "."};
        if (output == Output::replay_state) words.insert(words.end(), {"--state", path});
        // Here the path is only the part of the argument after "1:".
        if (output == Output::replay_png) words.insert(words.end(), {"--png", "1:" + path});
        break;
    }
    const testing::ProgramRun run = testing::run_program(words, game_);

    EXPECT_TRUE(run.exited(2)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(std::count(run.said.begin(), run.said.end(), '\n'), 1) << run.said;
    // The message has to show the path as it was given, "./trevlo3.txt" for instance, not a
    // resolved form. For the braces aim that is the expanded path, as the program never sees the
    // braces.
    EXPECT_NE(run.said.find(aim.path[0] == '{' ? path : aim.path), std::string::npos) << run.said;
    // Opening a FIFO for writing waits for a reader, and there is none here; the time limit
    // catches a program that waits before refusing.
    EXPECT_LT(run.seconds, 1.0);
    if (aim.table_there)
        EXPECT_EQ(read_file(table), a_table());
    else
        EXPECT_FALSE(fs::exists(table));
    // Catches a new output or temporary file left behind, and also a link or pipe that was
    // removed.
    EXPECT_EQ(names_in_folder(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Aims, OutputRefusalTest,
    ::testing::Combine(::testing::Values(Output::game_record, Output::game_state,
                                         Output::replay_state, Output::replay_png),
                       ::testing::ValuesIn(AIMS)),
    [](const auto& info) {
        // Joins the two labels, as in GameRecordDirectly or ReplayPngAPipe.
        return std::string(name_of(std::get<0>(info.param))) + std::get<1>(info.param).label;
    });

// Inputs that would block a plain open or never end: refused at once, in one line.
struct Input {
    const char* label;
    // Also decides the arguments: the replay is given "--dir run", the game is not.
    bool game;          // trevlo3, else the replay
    const char* option; // --play, or the replay's --keys
    const char* path;   // "pipe" is a FIFO nobody writes to
};

void PrintTo(const Input& i, std::ostream* out) {
    *out << i.label;
}

// The devices and the pagemap file open without trouble but give far more data than a recording
// could hold, so reading to the end is no way to find out.
const Input INPUTS[] = {
    {"GamePlayAPipe", true, "--play", "pipe"},
    {"GamePlayZeros", true, "--play", "/dev/zero"},
    {"GamePlayRandomBytes", true, "--play", "/dev/urandom"},
    {"GamePlayAnEndlessFile", true, "--play", "/proc/self/pagemap"},
    {"GamePlayAFolder", true, "--play", "."},
    {"ReplayPlayAPipe", false, "--play", "pipe"},
    {"ReplayPlayZeros", false, "--play", "/dev/zero"},
    {"ReplayPlayRandomBytes", false, "--play", "/dev/urandom"},
    {"ReplayPlayAnEndlessFile", false, "--play", "/proc/self/pagemap"},
    {"ReplayPlayAFolder", false, "--play", "."},
    {"ReplayKeysFromAPipe", false, "--keys", "pipe"},
    {"ReplayKeysFromADevice", false, "--keys", "/dev/zero"},
};

class InputRefusalTest : public ::testing::TestWithParam<Input> {
  protected:
    void SetUp() override { fresh_.enter("trevlo3-inputs"); }
    void TearDown() override { fresh_.leave(); }
    testing::FreshFolder fresh_;
};

TEST_P(InputRefusalTest, IsRefusedAtOnceInOneLine) {
    const Input& input = GetParam();
    // Made relative to the current directory, which has to be fresh_.path(), the folder passed to
    // run_program, for the program to meet this same pipe.
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    // An existing folder for the replay's --dir, so that a missing folder cannot be the reason for
    // the refusal.
    fs::create_directory("run");
    const std::vector<std::string> words =
        input.game
            ? std::vector<std::string>{TREVLO3_GAME, input.option, input.path}
            : std::vector<std::string>{TREVLO3_REPLAY, input.option, input.path, "--dir", "run"};
    const testing::ProgramRun run = testing::run_program(words, fresh_.path());
    // Status 2 alone could come with several messages, so the line count is checked as well.
    EXPECT_TRUE(run.exited(2)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(std::count(run.said.begin(), run.said.end(), '\n'), 1) << run.said;
    EXPECT_LT(run.seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputRefusalTest, ::testing::ValuesIn(INPUTS),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevlo
