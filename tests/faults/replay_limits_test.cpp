// The replay bounded: a recording that names far more polls than it holds stops at the limit
// of polls with its own status, and under `ulimit -f 0` the replay ends by itself, saying why,
// never killed by SIGXFSZ, and leaves no temporary file.
#include <gtest/gtest.h>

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

TEST_F(ReplayLimitsTest, ARecordingOfAThousandMillionPollsStopsAtTheLimitWithinAMinute) {
    // The recording claims 1000000000 polls, about 463 times the default limit of 2160000, so only
    // the limit can give status 4 here.
    write_file("far.rec", "trevlo3 recording 1\nsettings none\nclock 36000.25\nend 1000000000\n");
    const auto run = testing::run_program({TREVLO3_REPLAY, "--play", "far.rec", "--dir", "run"});
    EXPECT_TRUE(run.exited(4)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "trevlo3-replay: the run went on past 2160000 key polls, the limit "
                        "(--max-polls N changes it); it was stopped\n");
    EXPECT_LT(run.seconds, 60.0);
    std::printf("the default limit of polls took %.1f s\n", run.seconds);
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
