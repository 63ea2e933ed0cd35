// A save keeps what the player set up: the owner, group and mode of another user's file, of a
// file shared by a group and of a hard-linked file survive a whole run of the replay (F12 a few
// polls in, which saves), run as root and as an ordinary user, and the file holds the new
// table. Where a new file could not keep them, the save writes the file in place.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "faults/run_program.h"
#include "faults/tables.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::ORDINARY_GROUP;
using testing::ORDINARY_USER;
using testing::read_file;
using testing::write_file;

constexpr uid_t ROOT = 0;
constexpr const char* SHARED_GROUP = "games";

// The file of a first start has names of nine characters, which a save fills to sixteen, so a
// save is seen in the bytes.
using testing::first_start_file;
using testing::saved_defaults;

gid_t shared_group() {
    const group* found = ::getgrnam(SHARED_GROUP);
    return found != nullptr ? found->gr_gid : ORDINARY_GROUP;
}

struct Owner {
    uid_t user;
    bool shared_group; // the group "games", else nogroup (nobody's) for nobody, root's for root
    mode_t mode;
};

struct OwnerCase {
    const char* label;
    bool ordinary_user; // the replay runs as nobody, a member of games
    Owner folder, file;
    bool hard_link;
    bool in_place; // the save can only keep them by writing the file itself
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.label;
}

const OwnerCase CASES[] = {
    {"RootSavesAnotherUsersFile",
     false,
     {ORDINARY_USER, false, 0755},
     {ORDINARY_USER, false, 0640},
     false,
     false},
    {"RootSavesASharedGroupFile",
     false,
     {ROOT, true, 0775},
     {ORDINARY_USER, true, 0664},
     false,
     false},
    {"RootSavesAHardLinkedFile",
     false,
     {ORDINARY_USER, false, 0755},
     {ORDINARY_USER, false, 0600},
     true,
     true},
    {"UserSavesAnotherUsersFile",
     true,
     {ORDINARY_USER, false, 0755},
     {ROOT, false, 0666},
     false,
     true},
    {"UserSavesAnotherMembersSharedFile",
     true,
     {ROOT, true, 0775},
     {ROOT, true, 0664},
     false,
     true},
    {"UserSavesItsOwnSharedFile",
     true,
     {ROOT, true, 0775},
     {ORDINARY_USER, true, 0664},
     false,
     false},
    {"UserSavesAHardLinkedFile",
     true,
     {ORDINARY_USER, false, 0755},
     {ORDINARY_USER, false, 0644},
     true,
     true},
};

gid_t group_of(const Owner& owner) {
    if (owner.shared_group) return shared_group();
    return owner.user == ROOT ? 0 : ORDINARY_GROUP;
}

struct stat status_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

class SaveOwnerTest : public ::testing::TestWithParam<OwnerCase> {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-owner");
        fs::permissions(fresh_.path(), fs::perms(0755));
        game_ = fresh_.path() / "game";
        fs::create_directory(game_);
    }
    void TearDown() override { fresh_.leave(); }

    void give(const fs::path& path, const Owner& owner) {
        ASSERT_EQ(::chown(path.c_str(), owner.user, group_of(owner)), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), owner.mode), 0) << path;
    }

    testing::FreshFolder fresh_;
    fs::path game_;
};

TEST_P(SaveOwnerTest, OwnerGroupModeAndLinksSurviveASave) {
    const OwnerCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the files to other users";
    std::vector<std::string> words;
    if (c.ordinary_user) {
        words = testing::as_ordinary_user(SHARED_GROUP);
        if (words.empty()) GTEST_SKIP() << "neither setpriv nor runuser is installed";
    }
    // The ordinary user may not reach the build folder: a copy where it may.
    const fs::path replay = fresh_.path() / "replay";
    fs::copy_file(TREVLO3_REPLAY, replay);
    write_file(fresh_.path() / "keys", "5 F12\n");
    const fs::path file = game_ / SETTINGS_FILE_NAME, link = game_ / "scores-link.txt";
    write_file(file, first_start_file());
    if (c.hard_link) fs::create_hard_link(file, link);
    give(game_, c.folder);
    give(file, c.file);
    const struct stat before = status_of(file);

    words.insert(words.end(), {replay.string(), "--keys", (fresh_.path() / "keys").string(),
                               "--seed", "1", "--dir", game_.string()});
    const testing::ProgramRun run = testing::run_program(words);
    ASSERT_TRUE(run.exited(0)) << "status " << run.status << ", stderr: " << run.said;
    EXPECT_EQ(run.said, "");

    EXPECT_EQ(read_file(file), saved_defaults());
    const struct stat after = status_of(file);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place) << "the save took the other way";
    if (c.hard_link) {
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(status_of(link).st_ino, after.st_ino) << "the hard link was split off";
        EXPECT_EQ(read_file(link), saved_defaults());
    }
    for (const auto& entry : fs::directory_iterator(game_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == SETTINGS_FILE_NAME || name == link.filename())
            << "left behind: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOwnerTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevlo
