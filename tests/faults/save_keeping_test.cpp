// What a save keeps besides the table, with the real replay run as root and as nobody: the
// file's access list and extended attributes; a save in place cut off by one player, then a
// newer table saved by another, is never undone by the copy it left; the temporaries of saves
// cut off never pile up; a save in another PID namespace never takes a running save's
// temporary for abandoned.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "faults/run_program.h"
#include "faults/tables.h"
#include "shell/program_run.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

namespace fs = std::filesystem;
using testing::first_start_file;
using testing::ORDINARY_GROUP;
using testing::ORDINARY_USER;
using testing::read_file;
using testing::saved_defaults;
using testing::write_file;

constexpr const char* SHARED_GROUP = "games";

// What a command prints on stdout, and whether it ended with status 0.
struct Said {
    bool ok = false;
    std::string out;
};

Said run_shell(const std::string& command) {
    Said said;
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return said;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        said.out.append(buffer, got);
    said.ok = ::pclose(pipe) == 0;
    return said;
}

std::string quoted(const fs::path& path) {
    std::string words(1, '\'');
    words.append(path.string()).push_back('\'');
    return words;
}

class SaveKeepingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-keeping");
        fs::permissions(fresh_.path(), fs::perms(0755));
        game_ = fresh_.path() / "game";
        fs::create_directory(game_);
        file_ = game_ / SETTINGS_FILE_NAME;
        // The ordinary user may not reach the build folder: a copy where it may.
        replay_ = fresh_.path() / "replay";
        fs::copy_file(TREVLO3_REPLAY, replay_);
        write_file(fresh_.path() / "keys", "5 F12\n");
    }
    void TearDown() override { fresh_.leave(); }

    // The replay saving the file a few polls in, as `user_words` (empty: as we are), with
    // `environment` ("NAME=VALUE") set.
    testing::ProgramRun save(std::vector<std::string> words,
                             const std::vector<std::string>& environment = {},
                             const std::vector<std::string>& around = {}) {
        words.insert(words.end(), around.begin(), around.end());
        if (!environment.empty()) {
            words.push_back("/usr/bin/env");
            words.insert(words.end(), environment.begin(), environment.end());
        }
        words.insert(words.end(), {replay_.string(), "--keys", (fresh_.path() / "keys").string(),
                                   "--seed", "1", "--dir", game_.string()});
        return testing::run_program(words);
    }

    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(std::string(SETTINGS_FILE_NAME) + ".tmp-")) names.push_back(name);
        }
        return names;
    }

    testing::FreshFolder fresh_;
    fs::path game_, file_, replay_;
};

// ---------------------------------------------------------------------------------------------
// The access list and the extended attributes.

struct AttributeCase {
    const char* label;
    bool ordinary_user; // nobody saves its own file; else root saves nobody's
};

void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.label;
}

class AttributeTest : public SaveKeepingTest,
                      public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeTest, TheAccessListAndExtendedAttributesSurviveASave) {
    const AttributeCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to nobody";
    for (const char* tool : {"setfacl", "getfacl", "setfattr", "getfattr"})
        if (testing::found_on_path(tool).empty())
            GTEST_SKIP() << tool << " is missing (tools/install-deps.sh test installs acl, attr)";
    std::vector<std::string> user;
    if (c.ordinary_user) {
        user = testing::as_ordinary_user();
        if (user.empty()) GTEST_SKIP() << "neither setpriv nor runuser is installed";
    }
    write_file(file_, first_start_file());
    ASSERT_EQ(::chown(game_.c_str(), ORDINARY_USER, ORDINARY_GROUP), 0);
    ASSERT_EQ(::chown(file_.c_str(), ORDINARY_USER, ORDINARY_GROUP), 0);
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    // Another player may read and write the table through the list, not through the group.
    if (!run_shell("setfacl -m u:4242:rw " + quoted(file_)).ok)
        GTEST_SKIP() << "the file system here keeps no access lists";
    if (!run_shell("setfattr -n user.trevlo3.note -v kept " + quoted(file_)).ok)
        GTEST_SKIP() << "the file system here keeps no user attributes";
    const std::string list = run_shell("getfacl -n -c " + quoted(file_)).out;
    ASSERT_NE(list.find("user:4242:rw-"), std::string::npos) << list;
    ASSERT_NE(list.find("group::r--"), std::string::npos) << list;
    struct stat before {};
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);

    const testing::ProgramRun run = save(user);
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "");
    EXPECT_EQ(read_file(file_), saved_defaults());
    EXPECT_EQ(run_shell("getfacl -n -c " + quoted(file_)).out, list);
    EXPECT_EQ(run_shell("getfattr --only-values -n user.trevlo3.note " + quoted(file_)).out,
              "kept");
    struct stat after {};
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the group bits changed";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(temporaries().empty());
}

const AttributeCase ATTRIBUTE_CASES[] = {{"RootSavesNobodysFile", false},
                                         {"NobodySavesItsFile", true}};

INSTANTIATE_TEST_SUITE_P(Saves, AttributeTest, ::testing::ValuesIn(ATTRIBUTE_CASES),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Two players of one table shared by the group games: root's file, which nobody (a member of
// games) can only save in place. Nobody's save is killed as it rewrites the file.

class SharedTableTest : public SaveKeepingTest {
  protected:
    void SetUp() override {
        SaveKeepingTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to share the file with nobody";
        const group* games = ::getgrnam(SHARED_GROUP);
        if (games == nullptr) GTEST_SKIP() << "there is no group " << SHARED_GROUP;
        nobody_ = testing::as_ordinary_user(SHARED_GROUP);
        if (nobody_.empty()) GTEST_SKIP() << "neither setpriv nor runuser is installed";
        write_file(file_, first_start_file());
        ASSERT_EQ(::chown(game_.c_str(), 0, games->gr_gid), 0);
        ASSERT_EQ(::chmod(game_.c_str(), 0775), 0);
        ASSERT_EQ(::chown(file_.c_str(), 0, games->gr_gid), 0);
        ASSERT_EQ(::chmod(file_.c_str(), 0664), 0);
        copy_ = game_ / (std::string(SETTINGS_FILE_NAME) + ".save-copy");
        // The shim that kills the save, where nobody may load it, as the replay's copy.
        shim_ = fresh_.path() / "fault_shim.so";
        fs::copy_file(TREVLO3_FAULT_SHIM, shim_);
    }

    // Nobody's save killed as the file is rewritten ("before" a byte of it, or "half" way).
    void nobodys_save_killed(const char* when) {
        // Under the sanitizers the shim comes first; their runtime need not.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const testing::ProgramRun run =
            save(nobody_, {"LD_PRELOAD=" + shim_.string(),
                           std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                               ":verify_asan_link_order=0",
                           std::string("TREVLO3_FAULT_KILL_REWRITE=") + when});
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "status " << run.status << ", stderr: " << run.said;
        ASSERT_TRUE(fs::exists(copy_)) << "the save in place left no copy";
    }

    // Root starts the game in the folder (the table loaded), as the next start would, and
    // saves it with the speed `slow` set, unless that is 0.
    void roots_run(int slow) {
        const fs::path previous = fs::current_path();
        fs::current_path(game_);
        reset_world();
        ProgramRun run;
        LOADDATA();
        if (slow != 0) {
            SLOW = slow;
            SAVEDATA();
        }
        fs::current_path(previous);
    }

    std::vector<std::string> nobody_;
    fs::path copy_;
    fs::path shim_;
};

// Root's newer table (the speed 10000) is what nobody's next start plays with: the copy of the
// save that nobody lost is older, and never taken back over it.
TEST_F(SharedTableTest, AStaleCopyNeverWinsOverANewerTable) {
    ASSERT_NO_FATAL_FAILURE(nobodys_save_killed("before"));
    roots_run(10000);
    const std::string newer = read_file(file_);
    ASSERT_TRUE(newer.ends_with("\r\n0,-1,-1,10000,-1\r\n")) << newer;

    const testing::ProgramRun run = save(nobody_);
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "");
    EXPECT_EQ(read_file(file_), newer) << "the stale copy was taken back";
    EXPECT_FALSE(fs::exists(copy_));
}

// Root's start over the file nobody's killed save tore takes nobody's whole copy: a member of
// the group that may write the file made it.
TEST_F(SharedTableTest, ATornFileTakesTheCopyOfAnotherMember) {
    ASSERT_NO_FATAL_FAILURE(nobodys_save_killed("half"));
    ASSERT_NE(read_file(file_), first_start_file());
    ASSERT_NE(read_file(file_), saved_defaults());
    roots_run(0);
    EXPECT_EQ(read_file(file_), saved_defaults());
    EXPECT_FALSE(fs::exists(copy_));
}

// The temporaries three cut-off saves left go at the next save, here one in place.
TEST_F(SharedTableTest, TemporariesGoAtASaveInPlaceToo) {
    for (int i = 1; i <= 3; ++i) {
        const fs::path stray =
            game_ / (std::string(SETTINGS_FILE_NAME) + ".tmp-99999999" + std::to_string(i) + "-1");
        write_file(stray, "cut off");
        ASSERT_EQ(::chmod(stray.c_str(), 0644), 0);
    }
    const testing::ProgramRun run = save(nobody_);
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(read_file(file_), saved_defaults());
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// ---------------------------------------------------------------------------------------------
// Another PID namespace: its processes have numbers of their own, the same as ours.

// A save in flight in a PID namespace of its own, where it is process 1: its temporary
// trevlo3.txt.tmp-1-7, held locked, while a save in another namespace (process 1 there too)
// runs to its end.
TEST_F(SaveKeepingTest, ASaveInAnotherPidNamespaceKeepsARunningSavesTemporary) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, for PID namespaces";
    const std::string unshare = testing::found_on_path("unshare");
    const std::string flock = testing::found_on_path("flock");
    if (unshare.empty() || flock.empty()) GTEST_SKIP() << "unshare or flock is missing";
    if (!run_shell(unshare + " --pid --fork true").ok) GTEST_SKIP() << "no PID namespaces here";
    write_file(file_, first_start_file());
    const fs::path in_flight = game_ / (std::string(SETTINGS_FILE_NAME) + ".tmp-1-7");
    write_file(in_flight, "being written");
    const fs::path ready = fresh_.path() / "ready";
    const std::string holder = "exec 9>>" + quoted(in_flight) + "; " + flock + " -x 9; : >" +
                               quoted(ready) + "; exec sleep 30";
    std::fflush(nullptr);
    const pid_t holding = ::fork();
    if (holding == 0) {
        ::execl(unshare.c_str(), unshare.c_str(), "--pid", "--fork", "--kill-child", "sh", "-c",
                holder.c_str(), static_cast<char*>(nullptr));
        ::_exit(126);
    }
    for (int i = 0; i < 100 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ready)) << "the holder did not start";

    const testing::ProgramRun run = save({unshare, "--pid", "--fork", "--kill-child"});
    ::kill(holding, SIGKILL); // --kill-child ends the namespace with it
    ::waitpid(holding, nullptr, 0);
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "");
    EXPECT_EQ(read_file(file_), saved_defaults());
    ASSERT_TRUE(fs::exists(in_flight)) << "the running save's temporary was removed";
    EXPECT_EQ(read_file(in_flight), "being written");
}

} // namespace
} // namespace trevlo
