// The replay bounded: a recording that names far more polls than it holds stops at the limit
// of polls with its own status, its state trace (and the game's) at the limit of bytes, and under
// `ulimit -f 0` the replay ends by itself, saying why, never killed by SIGXFSZ, and leaves no
// temporary file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "faults/run_program.h"
#include "faults/tables.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Runs the replay program as a child process and judges it by its exit status, its stderr and the
// files it leaves. Each test first writes its input under relative names, then calls
// testing::run_program, which returns once the child has ended, and checks the result. Two tests
// bound the number of polls; the other two pass a file size limit of 0, which is set in the child
// alone, so the test process can still write its own files.
class ReplayLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-limits");
        fs::create_directory("run");
    }
    void TearDown() override { fresh_.leave(); }

    // Looks at the direct entries of run only, and for the mark anywhere in a name, so a temporary
    // counts whatever file it was for.
    static void expect_no_temporary() {
        for (const auto& entry : fs::directory_iterator("run"))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path();
    }

    testing::FreshFolder fresh_;
};

const std::string TABLE_FILE = testing::first_start_file();

// The processor time the children waited for so far have used, in seconds: unlike the time
// on the clock, it does not grow when a busy machine shares its cores among more programs.
double children_cpu_seconds() {
    rusage use{};
    ::getrusage(RUSAGE_CHILDREN, &use);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

TEST_F(ReplayLimitsTest, ARecordingOfAThousandMillionPollsStopsAtTheLimitWithinAMinute) {
    write_file("far.rec", "trevlo3 recording 1\nsettings none\nclock 36000.25\nend 1000000000\n");
    const double cpu_before = children_cpu_seconds();
    const auto run = testing::run_program({TREVLO3_REPLAY, "--play", "far.rec", "--dir", "run"});
    const double cpu = children_cpu_seconds() - cpu_before;
    EXPECT_TRUE(run.exited(4)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "trevlo3-replay: the run went on past 2160000 key polls, the limit "
                        "(--max-polls N changes it); it was stopped\n");
    EXPECT_LT(cpu, 60.0);
    std::printf("the default limit of polls took %.1f s (%.1f s of processor time)\n", run.seconds,
                cpu);
}

TEST_F(ReplayLimitsTest, TheLimitOfPollsIsAnOption) {
    write_file("far.rec", "trevlo3 recording 1\nsettings none\nclock 36000.25\nend 1000000000\n");
    // Same recording, but the limit is now 500: the status stays 4 and the message must name the
    // new number.
    const auto run = testing::run_program(
        {TREVLO3_REPLAY, "--play", "far.rec", "--dir", "run", "--max-polls", "500"});
    EXPECT_TRUE(run.exited(4)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_NE(run.said.find("past 500 key polls"), std::string::npos) << run.said;
    EXPECT_LT(run.seconds, 5.0);
}

// The recording of the disk filled in half a minute: 57 bytes that name a thousand million
// polls. Its state trace stops before the limit given, in whole lines, with status 4.
const std::string FAR_RECORDING = "trevlo3 recording 1\nsettings none\nclock 1\nend 1000000000\n";

// The trace holds whole lines, at most `limit` bytes, and stops only where a line more (one
// about as long as the others) would have passed it.
void expect_whole_lines_within(const std::string& trace, std::size_t limit) {
    EXPECT_LE(trace.size(), limit);
    EXPECT_TRUE(trace.ends_with("}\n"));
    std::size_t longest = 0;
    for (std::size_t at = 0, end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1)
        longest = std::max(longest, end + 1 - at);
    EXPECT_GT(trace.size() + 2 * longest, limit) << "the trace stopped long before its limit";
}

TEST_F(ReplayLimitsTest, TheStateTraceStopsAtItsLimitWithStatusFour) {
    write_file("far.rec", FAR_RECORDING);
    ASSERT_EQ(FAR_RECORDING.size(), 57u);
    const std::string trace = (fs::current_path() / "trace.jsonl").string();
    const auto run = testing::run_program({TREVLO3_REPLAY, "--play", "far.rec", "--dir", "run",
                                           "--state", trace, "--state-limit", "300000"});
    EXPECT_TRUE(run.exited(4)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "trevlo3-replay: the state trace " + trace +
                            " reached its limit of 300000 bytes (--state-limit BYTES changes "
                            "it); the run was stopped\n");
    expect_whole_lines_within(read_file("trace.jsonl"), 300000);
    EXPECT_LT(run.seconds, 10.0);
}

// The game's own trace, in a window (SDL's dummy driver): the run ends as by F12.
TEST_F(ReplayLimitsTest, TheGamesStateTraceStopsAtItsLimitWithStatusFour) {
    write_file("far.rec", FAR_RECORDING);
    const std::string trace = (fs::current_path() / "trace.jsonl").string();
    const auto run =
        testing::run_program({"/usr/bin/env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                              "HOME=" + fs::current_path().string(), "/usr/bin/timeout",
                              "--preserve-status", "-s", "TERM", "20", TREVLO3_GAME, "--play",
                              "far.rec", "--state", trace, "--state-limit", "30000"});
    EXPECT_TRUE(run.exited(4)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "trevlo3: the state trace " + trace +
                            " reached its limit of 30000 bytes (--state-limit BYTES changes "
                            "it); the run was stopped\n");
    expect_whole_lines_within(read_file("trace.jsonl"), 30000);
}

TEST_F(ReplayLimitsTest, WithoutRoomForAByteAPlaybackFailsBeforeItRuns) {
    write_file("table.rec", "trevlo3 recording 1\nsettings \"'Qorvu!!!\\r\\n\"\nclock 1\nend 0\n");
    const auto run =
        testing::run_program({TREVLO3_REPLAY, "--play", "table.rec", "--dir", "run"}, {}, 0);
    // A child killed by SIGXFSZ has not exited in the sense of WIFEXITED, so this fails for it
    // whatever the code. The messages still arrive because stderr is a pipe, which the file size
    // limit does not touch.
    EXPECT_TRUE(run.exited(1)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "trevlo3-replay: cannot write trevlo3.txt: File too large\n");
    EXPECT_FALSE(fs::exists("run/trevlo3.txt"));
    expect_no_temporary();
}

TEST_F(ReplayLimitsTest, WithoutRoomForAByteTheSaveSaysSoAndTheOldTableStays) {
    write_file("run/trevlo3.txt", TABLE_FILE);
    write_file("keys", "5 F12\n");
    const auto run = testing::run_program(
        {TREVLO3_REPLAY, "--keys", "keys", "--dir", "run", "--state", "trace.jsonl"}, {}, 0);
    // The trace cannot be written either: the run says so and fails, in one line each.
    EXPECT_TRUE(run.exited(1)) << "status " << run.status << ", stderr: " << run.said;
    // Searched for rather than compared whole, as stderr holds a second message and their order is
    // left open.
    EXPECT_NE(run.said.find("trevlo3: cannot save " + fs::absolute("run/trevlo3.txt").string() +
                            ": File too large\n"),
              std::string::npos)
        << run.said;
    EXPECT_NE(run.said.find("trevlo3-replay: cannot write trace.jsonl: File too large\n"),
              std::string::npos)
        << run.said;
    EXPECT_EQ(read_file("run/trevlo3.txt"), TABLE_FILE);
    expect_no_temporary();
}

} // namespace
} // namespace trevlo
