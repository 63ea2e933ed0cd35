// The replay: the whole program headless from a key script, repeatable to the
// byte, with pictures and a state trace that agree with each other.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "picture/screen.h"
#include "support/fresh_folder.h"
#include "support/headless_fixture.h"
#include "tools/replay/replay_run.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using record::ScriptedKey;
using replay::ReplayOptions;
using replay::ReplayStatus;

using testing::read_file;

// A PNG of the replay read back into colour indices.
ScreenBuffer read_png(const fs::path& p) {
    ScreenBuffer s;
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, p.string().c_str())) << p;
    // The format has to be set between the two calls: it makes libpng deliver three bytes a pixel,
    // and PNG_IMAGE_SIZE depends on it. For 640 by 480 that is 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    // Pixel i has its three bytes from i * 3 on, so pixel 5 is read from bytes 15 to 17. The
    // lowest matching index wins; a colour outside the palette leaves the pixel as ScreenBuffer
    // made it.
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        for (std::uint8_t c = 0; c < 16; ++c) {
            const Rgb& want = PALETTE[c];
            if (rgb[i * 3] == want.r && rgb[i * 3 + 1] == want.g && rgb[i * 3 + 2] == want.b) {
                s.pixels[i] = c;
                break;
            }
        }
    }
    return s;
}

// A number of the state line: "NAME":value.
long long state_value(const std::string& line, const std::string& name) {
    // The quotes and the colon are part of the search, so a name cannot match inside a longer one.
    // They are also the 3 characters added below: for Y the number starts 1 + 3 characters on, and
    // atoll stops at the first character that is no digit.
    std::size_t at = line.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name;
    return std::atoll(line.c_str() + at + name.size() + 3);
}

std::string screen_of(const std::string& line) {
    // 10 is the length of the searched text, so at is the first character of the value, which runs
    // to the next quote.
    std::size_t at = line.find("\"screen\":\"") + 10;
    return line.substr(at, line.find('"', at) - at);
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = testing::make_temporary_folder("trevlo3-replay");
    }
    void TearDown() override {
        // The working folder is put back before the removal, since some platforms refuse to delete
        // a folder that a process is standing in.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static ScriptedKey key(std::int64_t poll, const char* name) {
        ScriptedKey k;
        EXPECT_TRUE(record::parse_key_name(name, k)) << name;
        // Set after the name is parsed, so that nothing the parser writes into the key can replace
        // it.
        k.poll = poll;
        return k;
    }
    // Enter plays a game; Space every 40 polls keeps it going after each landing.
    static std::vector<ScriptedKey> play_until_the_lives_are_gone(std::int64_t until) {
        std::vector<ScriptedKey> keys{key(1, "Enter")};
        // The polls are 3, 43, 83 and so on, all below until; for 30000 that makes 750 presses,
        // the last at 29963.
        for (std::int64_t p = 3; p < until; p += 40) keys.push_back(key(p, "Space"));
        return keys;
    }
    // The options are a copy, so a test can pass the same ones to several runs, each with its own
    // subfolder. The folder and the state file set here replace whatever the caller had put there.
    replay::ReplayResult run(ReplayOptions o, const std::string& sub) {
        fs::create_directories(dir_ / sub);
        o.folder = (dir_ / sub).string();
        o.state_file = (dir_ / sub / "state.jsonl").string();
        auto r = replay::run_replay(o);
        // Undoes any change of working folder made by the run, before the next one starts.
        fs::current_path(old_);
        return r;
    }
    // The tests count on one line a poll, with poll p at index p - 1. A file that cannot be opened
    // gives an empty list.
    std::vector<std::string> state_lines(const std::string& sub) {
        std::ifstream in(dir_ / sub / "state.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    fs::path dir_, old_;
};

TEST_F(ReplayTest, TheSameArgumentsGiveTheSameBytes) {
    ReplayOptions o;
    o.keys = {key(1, "Enter"), key(3, "Space"), key(60, "Right"), key(200, "Esc"),
              key(201, "Esc"), key(202, "Esc"), key(400, "Esc"),  key(401, "Esc")};
    o.seed = 42;
    o.clock = 43210.5;
    for (const char* sub : {"one", "two"}) {
        // The picture's path differs between the two runs; without the clear, the second would
        // also write over the first one's picture.
        o.pngs.clear();
        o.pngs[150].push_back((dir_ / sub / "shot.png").string());
        auto r = run(o, sub);
        EXPECT_EQ(r.end.status, ReplayStatus::quick_exit) << r.end.message;
    }
    for (const char* file : {"state.jsonl", "shot.png", "trevlo3.txt"}) {
        std::string a = read_file(dir_ / "one" / file), b = read_file(dir_ / "two" / file);
        // Two missing files could compare as equal, so each must hold something first.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, b) << file;
    }
}

TEST_F(ReplayTest, TheClockSeedsTheRunWithoutASeed) {
    ReplayOptions o;
    o.keys = {key(1, "Enter"), key(3, "Space")};
    o.passes = 100;
    // No seed is set, so the clock is the only option that differs between the first two runs and
    // the third.
    o.clock = 1000;
    run(o, "a");
    run(o, "b");
    o.clock = 2000;
    run(o, "c");
    EXPECT_EQ(read_file(dir_ / "a" / "state.jsonl"), read_file(dir_ / "b" / "state.jsonl"));
    EXPECT_NE(read_file(dir_ / "a" / "state.jsonl"), read_file(dir_ / "c" / "state.jsonl"));
}

TEST_F(ReplayTest, ARunStopsAfterItsPassesWithoutSaving) {
    ReplayOptions o;
    o.passes = 25;
    auto r = run(o, "p");
    EXPECT_EQ(r.end.status, ReplayStatus::passes_done);
    EXPECT_EQ(state_lines("p").size(), 25u);
    // Start-up wrote the defaults; nothing saved them again.
    EXPECT_EQ(read_file(dir_ / "p" / "trevlo3.txt").size(), 257u);
}

TEST_F(ReplayTest, AGameEndsByLivesAndTheMenuComesBack) {
    ReplayOptions o;
    o.keys = play_until_the_lives_are_gone(30000);
    o.seed = 7;
    o.passes = 30000;
    auto r = run(o, "lives");
    auto lines = state_lines("lives");
    ASSERT_FALSE(lines.empty());
    // Find the pass where the game was over by lives, and the menu after it.
    std::int64_t over = 0, back = 0;
    for (const auto& l : lines) {
        if (!over && screen_of(l) == "game" && state_value(l, "LIVES") == 0 &&
            state_value(l, "QUIT") == -1)
            over = state_value(l, "poll");
        // This cannot take the line that has just set over, because that line's screen is still
        // the game.
        if (over && !back && screen_of(l) != "game") back = state_value(l, "poll");
    }
    // It has to stop the test here: the line below uses over - 1 as an index, which is out of
    // range when over is 0.
    ASSERT_GT(over, 0) << "no game over by lives in " << lines.size() << " polls";
    EXPECT_GT(back, over);
    EXPECT_EQ(state_value(lines[static_cast<std::size_t>(over - 1)], "Y"), -200);
    (void)r;
}

TEST_F(ReplayTest, AScoreThatBeatsTheTableIsEnteredWithItsName) {
    // Two runs are needed because the poll at which the entry screen appears is not known
    // beforehand. The first finds it and the points; the second has the same seed and the same
    // keys up to that poll, so it reaches the same screen and can type there.
    ReplayOptions o;
    o.keys = play_until_the_lives_are_gone(30000);
    o.seed = 6; // the second game of this run beats the table
    o.passes = 30000;
    run(o, "find");
    std::int64_t entry = 0;
    long long points = 0;
    for (const auto& l : state_lines("find")) {
        if (screen_of(l) == "entry") {
            entry = state_value(l, "poll");
            points = state_value(l, "POINTS");
            break;
        }
    }
    ASSERT_GT(entry, 0) << "the game's score did not beat the table";
    // The same run again, with a name typed once the entry polls.
    std::vector<ScriptedKey> keys;
    // The later Space presses are dropped, or they would fall among the keys that type the name.
    for (const auto& k : o.keys)
        if (k.poll <= entry) keys.push_back(k);
    for (auto [p, name] : std::vector<std::pair<std::int64_t, const char*>>{{entry + 1, "A"},
                                                                            {entry + 2, "n"},
                                                                            {entry + 3, "n"},
                                                                            {entry + 4, "Enter"},
                                                                            {entry + 6, "x"},
                                                                            {entry + 8, "Esc"},
                                                                            {entry + 10, "Esc"},
                                                                            {entry + 11, "Esc"}})
        keys.push_back(key(p, name));
    o.keys = keys;
    auto r = run(o, "enter");
    // The run has to leave by the quick exit: one that stops after its passes does not save, and
    // the name would be absent from the file.
    EXPECT_EQ(r.end.status, ReplayStatus::quick_exit) << r.end.message;
    std::string file = read_file(dir_ / "enter" / "trevlo3.txt");
    // The name is padded with blanks and the points follow on a line of their own, so the match
    // ties this score to this name.
    std::string line = "Ann             \r\n" + std::to_string(points) + "\r\n";
    EXPECT_NE(file.find(line), std::string::npos) << file;
}

TEST_F(ReplayTest, ARandomFileThatRunsOutStopsTheRunLoudly) {
    ReplayOptions o;
    // No limit on passes or polls is set here, so the run must end because the five numbers are
    // used up, not by starting over with the first.
    o.randoms = std::vector<float>{0.5f, 0.25f, 0.75f, 0.1f, 0.9f};
    auto r = run(o, "short");
    EXPECT_EQ(r.end.status, ReplayStatus::randoms_ran_out);
    EXPECT_NE(r.end.message.find("more random numbers"), std::string::npos) << r.end.message;
}

// How a run ends is its status, which the replay's exit status follows; the message is only
// for stderr.
struct EndCase {
    const char* label;
    // Takes the run's folder as an argument because the table is built before any test has made
    // its temporary folder.
    std::function<void(ReplayOptions&, const fs::path&)> set_up;
    ReplayStatus status;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one from ReplayTest.
class ReplayEndTest : public ReplayTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ReplayEndTest, EndsWithItsStatus) {
    ReplayOptions o;
    // The folder does not exist yet, since run creates it, so a set_up may name paths in it but
    // not write there. Both lines must use the same subfolder name.
    GetParam().set_up(o, dir_ / "end");
    const auto r = run(o, "end");
    EXPECT_EQ(r.end.status, GetParam().status) << r.end.message;
}

// A free function because the table's lambdas are outside the fixture, where its protected key
// cannot be reached.
ScriptedKey named_key(std::int64_t poll, const char* name) {
    ScriptedKey k;
    EXPECT_TRUE(record::parse_key_name(name, k)) << name;
    k.poll = poll;
    return k;
}

// The picture cases separate two outcomes: a path that is the table's own file or a folder is
// refused, while one in a folder that does not exist gives failed. Their five passes go beyond
// pass 2, where the picture is due, and bound the run, so a picture wrongly let through would show
// as passes_done.
const EndCase END_CASES[] = {
    {"TheQuickExit",
     [](ReplayOptions& o, const fs::path&) {
         o.keys = {named_key(1, "Esc"), named_key(4, "F12")};
     },
     ReplayStatus::quick_exit},
    {"ThePassesDone", [](ReplayOptions& o, const fs::path&) { o.passes = 5; },
     ReplayStatus::passes_done},
    {"ThePollLimit", [](ReplayOptions& o, const fs::path&) { o.max_polls = 5; },
     ReplayStatus::poll_limit},
    {"TheRandomsRanOut",
     [](ReplayOptions& o, const fs::path&) { o.randoms = std::vector<float>{0.5f}; },
     ReplayStatus::randoms_ran_out},
    {"APictureAimedAtTheTable",
     [](ReplayOptions& o, const fs::path& folder) {
         o.passes = 5;
         o.pngs[2].push_back((folder / "trevlo3.txt").string());
     },
     ReplayStatus::refused},
    {"APictureAimedAtAFolder",
     [](ReplayOptions& o, const fs::path& folder) {
         o.passes = 5;
         o.pngs[2].push_back(folder.string());
     },
     ReplayStatus::refused},
    {"APictureThatCannotBeWritten",
     [](ReplayOptions& o, const fs::path& folder) {
         o.passes = 5;
         o.pngs[2].push_back((folder / "no-such-folder" / "shot.png").string());
     },
     ReplayStatus::failed},
    {"APlaybackTheProgramDoesNotFollow",
     [](ReplayOptions& o, const fs::path&) {
         o.playback.emplace();
         o.playback->polls = 5; // and not one clock reading
     },
     ReplayStatus::failed},
};

INSTANTIATE_TEST_SUITE_P(Ends, ReplayEndTest, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReplayTest, TheStateLineAgreesWithTheStatusLineOnTheScreen) {
    ReplayOptions o;
    // Play a little and pause while the ball is still low on the screen: while
    // stopped the status line is written every pass.
    o.keys = {key(1, "Enter"), key(3, "Space"), key(20, "Esc")};
    o.seed = 11;
    o.passes = 60;
    fs::create_directories(dir_ / "s");
    // Starts at the poll after the Esc and goes on to the last pass, which gives 40 pictures.
    for (int poll = 21; poll <= 60; ++poll)
        o.pngs[poll].push_back((dir_ / "s" / ("shot" + std::to_string(poll) + ".png")).string());
    run(o, "s");
    auto lines = state_lines("s");
    // Guards the indexing below, which reaches up to lines[59].
    ASSERT_EQ(lines.size(), 60u);
    // The ball, the rain or a token may cover part of the line in one picture;
    // every picture whose line reads whole must agree with its state line.
    int whole = 0;
    for (int poll = 21; poll <= 60; ++poll) {
        const std::string& l = lines[static_cast<std::size_t>(poll - 1)];
        EXPECT_EQ(screen_of(l), "game");
        std::string status = testing::screen_text(
            read_png(dir_ / "s" / ("shot" + std::to_string(poll) + ".png")), 1, 15, 32);
        // The blank at the end closes the last number, so an expected 1 does not match a 12 on the
        // screen.
        std::string expected = "Points: " + std::to_string(state_value(l, "POINTS")) +
                               "  Energy: " + std::to_string(state_value(l, "BOUNCEPOWER")) +
                               "  Lives: " + std::to_string(state_value(l, "LIVES")) + " ";
        // A '?' in the text read back counts as a covered character, and the picture is passed
        // over.
        if (status.find('?') != std::string::npos) continue;
        ++whole;
        EXPECT_NE(status.find(expected), std::string::npos) << status << " / " << expected;
    }
    // Without a minimum the test would pass with every picture skipped and nothing compared.
    EXPECT_GE(whole, 15);
}

} // namespace
} // namespace trevlo
