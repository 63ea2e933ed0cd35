// The player's folders: the data folder from XDG_DATA_HOME (absolute only) or
// ~/.local/share, the pictures folder from user-dirs.dirs read as text (only "$HOME/..." and
// absolute paths) or ~/Pictures, each with trevlo3 inside; made with what is missing above.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// The test's own HOME and XDG variables, the old values put back afterwards.
class FoldersTest : public ::testing::Test {
  protected:
    // The process environment is shared by every test in the run, so the old values are saved
    // before anything is changed. HOME is pointed at the new folder only after the loop, which
    // would otherwise save the test's value as the player's and then unset it.
    void SetUp() override {
        folder_.enter("trevlo3-folders");
        home_ = (folder_.path() / "home").string();
        fs::create_directory(home_);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, which may leave getenv's pointer
            // dangling. nullopt keeps "was not set" apart from "was set to nothing".
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::unsetenv(name);
        }
        ::setenv("HOME", home_.c_str(), 1);
    }
    // Runs even when an ASSERT has ended the test early, so no later test inherits the temporary
    // HOME.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        folder_.leave();
    }
    // Asks for the path without making the folder. A fault is reported here and gives "", so the
    // caller's comparison fails too but the test goes on; the fault's words are read only when the
    // check fails.
    std::string folder(PlayerFolder kind) {
        const Result<std::string> path = player_folder(kind);
        EXPECT_TRUE(path.ok()) << path.fault().words();
        return path.ok() ? path.value() : "";
    }
    testing::FreshFolder folder_;
    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The variable changes between calls in one process, so the answer has to come from the
// environment as it is at each call; a remembered first answer would fail the last check.
TEST_F(FoldersTest, TheDataFolderFollowsAnAbsoluteXdgDataHomeOnly) {
    EXPECT_EQ(folder(PlayerFolder::data), home_ + "/.local/share/trevlo3");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(folder(PlayerFolder::data), home_ + "/.local/share/trevlo3");
    ::setenv("XDG_DATA_HOME", "", 1);
    // Set but empty counts as not absolute, the same as unset.
    EXPECT_EQ(folder(PlayerFolder::data), home_ + "/.local/share/trevlo3");
    ::setenv("XDG_DATA_HOME", "/elsewhere/data", 1);
    EXPECT_EQ(folder(PlayerFolder::data), "/elsewhere/data/trevlo3");
}

struct UserDirs {
    const char* text;     // user-dirs.dirs
    // The cases are built before SetUp has chosen the home folder, so they can only mark its
    // place.
    const char* expected; // the pictures folder, HOME written as ~
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from FoldersTest.
class PicturesFolderTest : public FoldersTest, public ::testing::WithParamInterface<UserDirs> {};

TEST_P(PicturesFolderTest, ComesFromUserDirsReadAsText) {
    fs::create_directories(home_ + "/.config");
    write_file(home_ + "/.config/user-dirs.dirs", GetParam().text);
    std::string expected = GetParam().expected;
    // Only the leading character is replaced: with a home of /t/home, "~/Bilder/trevlo3" becomes
    // "/t/home/Bilder/trevlo3".
    if (expected.starts_with("~")) expected.replace(0, 1, home_);
    EXPECT_EQ(folder(PlayerFolder::pictures), expected) << GetParam().text;
}

// Of two valid lines the last wins, blanks before the name are skipped, a closing slash is dropped
// and \" inside the quotes stands for a quote. $HOMEWORK and XDG_PICTURES_DIRS check that a name
// must match whole, not just by its beginning. A line that is not taken leaves the default, not a
// fault.
INSTANTIATE_TEST_SUITE_P(
    Lines, PicturesFolderTest,
    ::testing::Values(
        UserDirs{"", "~/Pictures/trevlo3"},
        UserDirs{"# made by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                 "~/Bilder/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos/trevlo3"},
        UserDirs{"  XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "~/B/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "~/My \"Pics\"/trevlo3"},
        // Never run: command substitution, other variables and relative paths are not taken.
        UserDirs{"XDG_PICTURES_DIR=\"$(touch /tmp/trevlo3-ran)\"\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"$USER/pics\"\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"$HOMEWORK/pics\"\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"pics\"\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=$HOME/unquoted\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIR=\"$HOME/unclosed\n", "~/Pictures/trevlo3"},
        UserDirs{"XDG_PICTURES_DIRS=\"$HOME/other\"\n", "~/Pictures/trevlo3"}));

TEST_F(FoldersTest, UserDirsComesFromAnAbsoluteXdgConfigHome) {
    const std::string config = (folder_.path() / "config").string();
    fs::create_directory(config);
    write_file(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // $HOME in the file still means the home folder, not the folder the file was found in.
    EXPECT_EQ(folder(PlayerFolder::pictures), home_ + "/Shots/trevlo3");
}

TEST_F(FoldersTest, MakingAFolderMakesWhatIsMissingAboveIt) {
    const Result<std::string> data = make_player_folder(PlayerFolder::data);
    // ASSERT, because value() is read next and there is none to read after a fault.
    ASSERT_TRUE(data.ok()) << data.fault().words();
    EXPECT_EQ(data.value(), home_ + "/.local/share/trevlo3");
    EXPECT_TRUE(fs::is_directory(home_ + "/.local/share/trevlo3"));
    // The data folder's base is the player's alone.
    struct stat base {};
    ASSERT_EQ(::stat((home_ + "/.local/share").c_str(), &base), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(base.st_mode & 0777, 0700u);
    for (int attempt = 1; attempt <= 2; ++attempt) { // the second time it is there: nothing to do
        const Result<std::string> pictures = make_player_folder(PlayerFolder::pictures);
        ASSERT_TRUE(pictures.ok()) << pictures.fault().words();
        EXPECT_EQ(pictures.value(), home_ + "/Pictures/trevlo3");
    }
}

TEST_F(FoldersTest, AFileInTheWayGivesTheReason) {
    write_file(home_ + "/Pictures", "not a folder");
    const Result<std::string> made = make_player_folder(PlayerFolder::pictures);
    ASSERT_FALSE(made.ok());
    const std::string& words = made.fault().words();
    // Only this part of the message is looked for, so the system's own reason may follow it in any
    // wording.
    EXPECT_NE(words.find("cannot make the folder " + home_ + "/Pictures"), std::string::npos)
        << words;
}

} // namespace
} // namespace trevlo
