// The save under faults: killed at any moment, on a full disk, in a read-only folder, through
// a symbolic link, and the temporary files that killed saves leave behind.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_keeping.h"
#include "shell/program_run.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::write_file;

// Save number k: every name tells k and its rank, every score has two digits and the
// settings are the defaults, so each save is 369 bytes and no two saves are alike.
void fill_table(long k) {
    for (int i = 1; i <= S.size; ++i) {
        char name[17];
        std::snprintf(name, sizeof name, "k%07ld rank%02d", k % 10'000'000, i);
        S[i] = SCORE{static_cast<int16>(10 + (7 * k + 3 * i) % 90), name16(name)};
    }
    CHEAT = 0;
    QON = -1;
    SHAKEON = -1;
    SLOW = 2000;
    WINDOWON = -1;
}

// What a save of the table in memory writes.
std::string table_in_memory() {
    std::string bytes;
    for (int i = 1; i <= S.size; ++i)
        bytes += std::string(S[i].N.view()) + "\r\n" + std::to_string(S[i].S) + "\r\n";
    return bytes + "0,-1,-1,2000,-1\r\n";
}

std::string expected_save(long k) {
    fill_table(k);
    return table_in_memory();
}

// The save number a file holds if it is whole, or -1.
long save_number(const std::string& bytes) {
    if (bytes.size() != 369 || bytes[0] != 'k') return -1;
    const long k = std::strtol(bytes.substr(1, 7).c_str(), nullptr, 10);
    return bytes == expected_save(k) ? k : -1;
}

// What a broken file holds, shortly, for the failure message.
std::string describe(const std::string& bytes) {
    std::string shown = bytes.substr(0, 40);
    for (char& c : shown)
        if (c == '\r' || c == '\n') c = '|';
    return std::to_string(bytes.size()) + " bytes: \"" + shown + "\"";
}

bool is_temporary_name(const std::string& name) {
    return name.starts_with(std::string(SETTINGS_FILE_NAME) + ".tmp-");
}

std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (is_temporary_name(entry.path().filename().string()))
            found.push_back(entry.path().filename().string());
    return found;
}

// Each test runs in a fresh folder of its own, with the world at its program-start state.
class SaveFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-faults");
        folder_ = fresh_.path();
        reset_world();
    }
    void TearDown() override { fresh_.leave(); }

    testing::FreshFolder fresh_;
    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Killed at random moments.

void sleep_us(long us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

double microseconds_per_save() {
    const auto start = std::chrono::steady_clock::now();
    constexpr int SAVES = 50;
    for (int n = 0; n < SAVES; ++n) {
        fill_table(0);
        SAVEDATA();
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(spent).count() / SAVES;
}

// A fresh child saving table after table from save `first` on (`fill` makes save k), killed
// with SIGKILL after `us` microseconds.
void kill_a_saving_child(long first, void (*fill)(long), long us, pid_t& child) {
    std::fflush(nullptr);
    child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        for (long k = first;; ++k) {
            fill(k);
            SAVEDATA();
        }
    }
    sleep_us(us);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child ended by itself, status " << status;
}

// A fresh child saves one changed table after another until it is killed with SIGKILL, a
// thousand times over. After each kill the file must be a whole save, the last one the
// child finished or the one before it; a kill may leave the temporary file of the save it
// cut off, and the next save that finishes clears such files away, so they never pile up.
TEST_F(SaveFaultsTest, AKillAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
    constexpr int KILLS = 1000;
    const double save_us = microseconds_per_save();
    fill_table(0);
    SAVEDATA();
    ASSERT_EQ(save_number(read_file(SETTINGS_FILE_NAME)), 0);

    std::mt19937 random(1234);
    // From the very start of the child to a few saves into it.
    std::uniform_int_distribution<long> delay(0, static_cast<long>(6 * save_us) + 300);
    long last = 0;
    std::size_t strays_before = 0;
    std::size_t most_strays = 0;
    int cut_short = 0, finished = 0;
    for (int kill = 1; kill <= KILLS; ++kill) {
        const long first = last + 1;
        pid_t child = 0;
        ASSERT_NO_FATAL_FAILURE(kill_a_saving_child(first, fill_table, delay(random), child));

        ASSERT_TRUE(fs::exists(SETTINGS_FILE_NAME)) << "kill " << kill << ": the file is gone";
        const std::string bytes = read_file(SETTINGS_FILE_NAME);
        const long k = save_number(bytes);
        ASSERT_GE(k, 0) << "kill " << kill << ": no whole save but " << describe(bytes);
        ASSERT_TRUE(k == last || k >= first)
            << "kill " << kill << ": save " << k << " after save " << last;
        // A kill adds at most the temporary of the save it cut off. A save that finished
        // cleared those before it, unless the kill came while it was clearing them.
        const std::vector<std::string> strays = temporaries_in(".");
        ASSERT_LE(strays.size(), strays_before + 1) << "kill " << kill;
        if (k >= first) {
            ASSERT_LE(strays.size(), std::max<std::size_t>(strays_before, 1))
                << "kill " << kill << ": " << strays.size() << " temporaries after a finished save";
        }
        most_strays = std::max(most_strays, strays.size());
        const std::string killed_mark = ".tmp-" + std::to_string(child) + "-";
        cut_short += std::any_of(strays.begin(), strays.end(), [&](const std::string& name) {
            return name.find(killed_mark) != std::string::npos;
        });
        finished += k >= first;
        last = k;
        strays_before = strays.size();
    }
    std::printf("%d kills: %d cut a save short, %d came after a finished save, at most %zu "
                "temporaries at once (%.0f us a save)\n",
                KILLS, cut_short, finished, most_strays, save_us);
    // Kills that hit no save in flight would prove little.
    EXPECT_GE(cut_short, KILLS / 4);
    EXPECT_GE(finished, KILLS / 4);

    // The next save that finishes leaves nothing of the killed ones.
    fill_table(last + 1);
    SAVEDATA();
    EXPECT_EQ(save_number(read_file(SETTINGS_FILE_NAME)), last + 1);
    EXPECT_TRUE(temporaries_in(".").empty()) << temporaries_in(".").front();
}

// ---------------------------------------------------------------------------------------------
// Killed at random moments while saving in place.

// Save number k, as fill_table gives it, but with scores of three digits for an odd k: saves
// of two lengths, so a rewrite cut off before the file is cut to its length leaves it torn.
void fill_table_of_its_length(long k) {
    fill_table(k);
    if (k % 2 == 1)
        for (int i = 1; i <= S.size; ++i) S[i].S = static_cast<int16>(S[i].S + 100);
}

std::string expected_save_of_its_length(long k) {
    fill_table_of_its_length(k);
    return table_in_memory();
}

long save_number_of_its_length(const std::string& bytes) {
    if (bytes.size() < 8 || bytes[0] != 'k') return -1;
    const long k = std::strtol(bytes.substr(1, 7).c_str(), nullptr, 10);
    return bytes == expected_save_of_its_length(k) ? k : -1;
}

// A file with a second hard link is saved in place, after a whole copy beside it. A fresh child
// saves one changed table after another until it is killed, at least 200 times over. After
// each kill either the file is a whole save (the last finished or the one before), or it is
// torn and its copy beside it is whole and newer; the next load takes a whole copy, and leaves
// one whole table, still under both names, and no copy.
TEST_F(SaveFaultsTest, AKillDuringASaveInPlaceNeverLeavesATornTableWithoutItsWholeCopy) {
    constexpr int KILLS = 250;
    const std::string copy = std::string(SETTINGS_FILE_NAME) + ".save-copy";
    fill_table_of_its_length(0);
    SAVEDATA();
    fs::create_hard_link(SETTINGS_FILE_NAME, "second-name.txt");
    const double save_us = microseconds_per_save(); // in place now: the link stays
    ASSERT_EQ(fs::hard_link_count(SETTINGS_FILE_NAME), 2u);
    fill_table_of_its_length(0);
    SAVEDATA();

    std::mt19937 random(4321);
    std::uniform_int_distribution<long> delay(0, static_cast<long>(4 * save_us) + 300);
    long last = 0;
    int torn = 0, copy_cut_short = 0, whole_with_copy = 0, finished = 0;
    for (int kill = 1; kill <= KILLS; ++kill) {
        const long first = last + 1;
        pid_t child = 0;
        ASSERT_NO_FATAL_FAILURE(
            kill_a_saving_child(first, fill_table_of_its_length, delay(random), child));

        const long in_file = save_number_of_its_length(read_file(SETTINGS_FILE_NAME));
        const bool has_copy = fs::exists(copy);
        // The copy's first line names the table it replaces; the table follows.
        const long in_copy =
            has_copy ? save_number_of_its_length(std::string(copy_table(read_file(copy)))) : -1;
        if (in_file < 0) {
            ASSERT_GE(in_copy, first)
                << "kill " << kill << ": the file is torn ("
                << describe(read_file(SETTINGS_FILE_NAME)) << ") and its copy is not whole";
            ++torn;
        } else {
            ASSERT_TRUE(in_file == last || in_file >= first)
                << "kill " << kill << ": save " << in_file << " after save " << last;
            copy_cut_short += has_copy && in_copy < 0;
            whole_with_copy += has_copy && in_copy >= 0;
        }
        // The next start.
        reset_world();
        ProgramRun next_start;
        LOADDATA();
        const long loaded = save_number_of_its_length(read_file(SETTINGS_FILE_NAME));
        ASSERT_GE(loaded, 0) << "kill " << kill << ": the load left no whole table";
        // A whole copy is the newer table: the file may already be torn, however it reads.
        ASSERT_EQ(loaded, in_copy >= 0 ? in_copy : in_file) << "kill " << kill;
        ASSERT_FALSE(fs::exists(copy)) << "kill " << kill << ": the copy stayed";
        ASSERT_EQ(read_file("second-name.txt"), read_file(SETTINGS_FILE_NAME)) << "kill " << kill;
        ASSERT_EQ(fs::hard_link_count(SETTINGS_FILE_NAME), 2u) << "kill " << kill;
        finished += loaded >= first;
        last = loaded;
    }
    std::printf("%d kills in place: %d tore the file (the copy was taken), %d cut the copy short, "
                "%d left a whole file and copy, %d came after a finished save (%.0f us a save)\n",
                KILLS, torn, copy_cut_short, whole_with_copy, finished, save_us);
    // Kills that never came inside a save in place would prove little. One that tears the
    // file lands in the moment between its rewrite and its cut to length: rare, so counted only
    // (TornFileTest makes such files on purpose).
    EXPECT_GE(copy_cut_short + whole_with_copy + torn, KILLS / 10);
}

// ---------------------------------------------------------------------------------------------
// The temporary files of saves that can no longer finish.

pid_t pid_of_an_ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A save of another copy of the game in flight holds its temporary locked, whatever its
// process number means here (another PID namespace has its own numbers): only files nobody
// holds go, even one named after a process that runs.
TEST_F(SaveFaultsTest, ASaveClearsAwayOnlyTheTemporariesOfSavesThatCannotFinish) {
    const std::string ended = std::to_string(pid_of_an_ended_process());
    const std::string running = std::to_string(::getppid()); // the process that runs us
    const std::string ours = std::to_string(::getpid());     // not saving: it is us saving
    const std::string file = SETTINGS_FILE_NAME;
    const std::vector<std::string> strays = {
        file + ".tmp-" + ended + "-1", file + ".tmp-" + ended + "-4711",
        file + ".tmp-" + ours + "-999", file + ".tmp-" + running + "-5"};
    const std::string in_flight = file + ".tmp-" + ended + "-3";
    const std::vector<std::string> kept = {
        in_flight,                      // a save of another copy of the game, holding its lock
        file + ".tmp-" + ended + "-1x", // names that are not of our exact pattern
        file + ".tmp-" + ended,
        file + ".tmp-" + ended + "-",
        file + ".tmp--" + ended + "-1",
        file + ".tmp-0" + ended + "-1",
        file + ".tmp-" + ended + "-01",
        file + ".tmp-" + ended + "-1.bak",
        file + ".tmp-99999999999999999999-1",
        "x" + file + ".tmp-" + ended + "-1",
        "other.txt.tmp-" + ended + "-1",
        file + ".bak"};
    for (const std::string& name : strays) write_file(name, "cut off");
    for (const std::string& name : kept) write_file(name, "keep me");
    const int held = ::open(in_flight.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Only files go: a folder or a link of the pattern stays as it is.
    fs::create_directory(file + ".tmp-" + ended + "-2");
    fs::create_symlink("link-target", file + ".tmp-" + ended + "-6");
    write_file("link-target", "keep me");

    fill_table(5);
    SAVEDATA();
    EXPECT_EQ(save_number(read_file(SETTINGS_FILE_NAME)), 5);
    for (const std::string& name : strays) EXPECT_FALSE(fs::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(read_file(name), "keep me") << name;
    EXPECT_TRUE(fs::is_directory(file + ".tmp-" + ended + "-2"));
    EXPECT_TRUE(fs::is_symlink(file + ".tmp-" + ended + "-6"));
    EXPECT_EQ(read_file("link-target"), "keep me");
    ::close(held);
}

// ---------------------------------------------------------------------------------------------
// A full disk and a read-only folder, on small file systems of their own.

constexpr const char* SKIP = "SKIP: ";

// Runs `scenario` in a child process with a mount namespace of its own, so that whatever it
// mounts vanishes with it, even if it crashes. Its verdict comes back through a pipe: empty
// when it passed, SKIP and the reason, or what went wrong.
std::string in_private_mounts(const std::function<std::string()>& scenario) {
    int verdict_pipe[2];
    if (::pipe(verdict_pipe) != 0) return std::string("pipe: ") + std::strerror(errno);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(verdict_pipe[0]);
        std::string verdict;
        if (::unshare(CLONE_NEWNS) != 0)
            verdict = std::string(SKIP) + "no mount namespace of our own (" + std::strerror(errno) +
                      "); this needs root";
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            verdict =
                std::string(SKIP) + "mounts cannot be made private (" + std::strerror(errno) + ")";
        else
            verdict = scenario();
        const ssize_t wrote = ::write(verdict_pipe[1], verdict.data(), verdict.size());
        ::_exit(wrote == static_cast<ssize_t>(verdict.size()) ? 0 : 3);
    }
    ::close(verdict_pipe[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t got; (got = ::read(verdict_pipe[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, static_cast<std::size_t>(got));
    ::close(verdict_pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the scenario's process failed, status " + std::to_string(status) + ": " + verdict;
    return verdict;
}

#define EXPECT_VERDICT(verdict)                                                                    \
    do {                                                                                           \
        const std::string said = (verdict);                                                        \
        if (said.starts_with(SKIP)) GTEST_SKIP() << said.substr(std::strlen(SKIP));                \
        EXPECT_EQ(said, "");                                                                       \
    } while (false)

// A tmpfs of `size` at `folder`; "" or why it could not be made.
std::string mount_small_disk(const fs::path& folder, const char* size) {
    fs::create_directory(folder);
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (::mount("trevlo3-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string(SKIP) + "tmpfs cannot be mounted (" + std::strerror(errno) + ")";
    return "";
}

// Fills the disk the folder is on: a file grows until no byte more fits.
std::string fill_disk(const fs::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return std::string("filler: ") + std::strerror(errno);
    const std::string chunk(512, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) continue;
    const int full = errno;
    ::close(fd);
    if (full != ENOSPC) return std::string("filling the disk: ") + std::strerror(full);
    return "";
}

std::string check(bool holds, const std::string& what) {
    return holds ? "" : what + "\n";
}

std::string defaults_in_memory() {
    std::string wrong;
    for (int i = 1; i <= S.size; ++i)
        if (S[i].N != name16("'Qorvu!!!") || S[i].S != 32 - i) wrong = "the table";
    if (CHEAT != 0 || QON != -1 || SHAKEON != -1 || SLOW != 2000 || WINDOWON != -1)
        wrong += " the settings";
    return check(wrong.empty(), "not the defaults in memory:" + wrong);
}

TEST_F(SaveFaultsTest, OnAFullDiskTheOldFileStaysWholeAndNoTemporaryIsLeft) {
    EXPECT_VERDICT(in_private_mounts([&] {
        std::string failed = mount_small_disk(folder_ / "disk", "16k");
        if (!failed.empty()) return failed;
        fs::current_path(folder_ / "disk");
        fill_table(1);
        SAVEDATA();
        const std::string old_bytes = read_file(SETTINGS_FILE_NAME);
        failed += check(save_number(old_bytes) == 1, "the first save did not reach the disk");
        failed += fill_disk("filler");
        if (!failed.empty()) return failed;

        fill_table(2);
        SAVEDATA();
        failed += check(read_file(SETTINGS_FILE_NAME) == old_bytes,
                        "a save on a full disk changed the file: " +
                            describe(read_file(SETTINGS_FILE_NAME)));
        failed += check(temporaries_in(".").empty(), "a save on a full disk left a temporary");

        // The first start on a full disk: no file can be made, the defaults come to memory.
        fs::remove(SETTINGS_FILE_NAME);
        failed += fill_disk("filler");
        reset_world();
        LOADDATA();
        failed += defaults_in_memory();
        failed += check(!fs::exists(SETTINGS_FILE_NAME), "a file was left on a full disk");
        failed += check(temporaries_in(".").empty(), "the defaults left a temporary");
        return failed;
    }));
}

TEST_F(SaveFaultsTest, InAReadOnlyFolderTheOldFileStaysWholeAndNoTemporaryIsLeft) {
    EXPECT_VERDICT(in_private_mounts([&] {
        std::string failed = mount_small_disk(folder_ / "locked", "64k");
        failed += mount_small_disk(folder_ / "empty", "64k");
        if (!failed.empty()) return failed;
        fs::current_path(folder_ / "locked");
        fill_table(1);
        SAVEDATA();
        const std::string old_bytes = read_file(SETTINGS_FILE_NAME);
        failed += check(save_number(old_bytes) == 1, "the first save did not reach the disk");
        // As root write permissions are no obstacle; a read-only mount is.
        for (const char* folder : {"../locked", "../empty"})
            if (::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return std::string(SKIP) + "no read-only remount (" + std::strerror(errno) + ")";
        failed += check(::open("probe", O_WRONLY | O_CREAT, 0644) < 0 && errno == EROFS,
                        "the folder is not read-only");
        if (!failed.empty()) return failed;

        fill_table(2);
        SAVEDATA();
        failed += check(read_file(SETTINGS_FILE_NAME) == old_bytes,
                        "a save into a read-only folder changed the file");
        failed += check(temporaries_in(".").empty(), "a save left a temporary");
        reset_world();
        LOADDATA();
        failed += check(S[1].N == name16("k0000001 rank01"), "the old file does not load");

        fs::current_path(folder_ / "empty");
        reset_world();
        LOADDATA();
        failed += defaults_in_memory();
        failed += check(!fs::exists(SETTINGS_FILE_NAME), "a file appeared in a read-only folder");
        failed += check(temporaries_in(".").empty(), "the defaults left a temporary");
        return failed;
    }));
}

// ---------------------------------------------------------------------------------------------
// Through a symbolic link.

// The link keeps pointing where it did, the file it points to gets the save and keeps its
// permission bits, and the temporaries are made and cleared beside that file.
TEST_F(SaveFaultsTest, ALinkedFileKeepsItsLinkItsPermissionsAndATidyFolder) {
    fs::create_directory("real");
    fill_table(1);
    write_file("real/scores.txt", expected_save(1));
    fs::permissions("real/scores.txt", fs::perms(0640));
    fs::create_symlink(folder_ / "real/scores.txt", SETTINGS_FILE_NAME);
    const std::string stray =
        "real/scores.txt.tmp-" + std::to_string(pid_of_an_ended_process()) + "-1";
    write_file(stray, "cut off");

    reset_world();
    LOADDATA();
    EXPECT_EQ(S[1].N, name16("k0000001 rank01"));
    fill_table(2);
    SAVEDATA();

    EXPECT_TRUE(fs::is_symlink(SETTINGS_FILE_NAME));
    EXPECT_EQ(fs::read_symlink(SETTINGS_FILE_NAME), folder_ / "real/scores.txt");
    EXPECT_EQ(save_number(read_file("real/scores.txt")), 2);
    EXPECT_EQ(fs::status("real/scores.txt").permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(stray));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("real"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"scores.txt"});
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

} // namespace
} // namespace trevlo
