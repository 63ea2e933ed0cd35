// window.conf: where it lives, what it says, what a damaged one still gives, and a
// size made to fit the desktop.
#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "hosts/sdl/window_conf.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

// Checks how the window's size and full-screen choice are read from text, fitted to a desktop and
// kept in a file. A width and height of 0 mean that no usable size was found, which is how damaged
// text and a missing file show up. The pure functions are tested with tables of cases, and a
// remembered or first size passes through room_inside_frame before it is clamped or rounded to a
// whole multiple. The path and file tests touch the environment and the disk, so their fixtures
// set up and clean up around each test.
struct Read {
    const char* name;
    const char* text;
    int width, height;
    bool fullscreen;
};

class WindowConfReadTest : public ::testing::TestWithParam<Read> {};

TEST_P(WindowConfReadTest, GivesWhatItCanRead) {
    const WindowChoice c = parse_window_conf(GetParam().text);
    EXPECT_EQ(c.width, GetParam().width);
    EXPECT_EQ(c.height, GetParam().height);
    EXPECT_EQ(c.fullscreen, GetParam().fullscreen);
}

// Width and height stand or fall together: one missing or unreadable value makes both 0. The
// full-screen word is judged separately, so the negative width still leaves it true. The names
// become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowConfReadTest,
    ::testing::Values(
        Read{"Written", "# c\nwidth 900\nheight 700\nfullscreen no\n", 900, 700, false},
        Read{"Fullscreen", "width 800\nheight 600\nfullscreen yes\n", 800, 600, true},
        Read{"CrLfAndBlanks", "  width   1024 \r\nheight\t768\r\n\r\nfullscreen yes\r\n", 1024, 768,
             true},
        Read{"Empty", "", 0, 0, false}, Read{"WidthAlone", "width 900\n", 0, 0, false},
        Read{"NotANumber", "width wide\nheight 700\n", 0, 0, false},
        Read{"Negative", "width -900\nheight 700\nfullscreen yes\n", 0, 0, true},
        Read{"Huge", "width 99999999999\nheight 700\n", 0, 0, false},
        Read{"TrailingJunk", "width 900px\nheight 700\n", 0, 0, false},
        Read{"UnknownLinesPassedOver", "colour red\nwidth 900\nheight 700\n", 900, 700, false},
        Read{"FullscreenWord", "fullscreen maybe\nwidth 900\nheight 700\n", 900, 700, false},
        Read{"NoLineEnd", "width 900\nheight 700", 900, 700, false}),
    [](const ::testing::TestParamInfo<Read>& info) { return std::string(info.param.name); });

TEST(WindowConfTest, TheTextReadsBack) {
    const WindowChoice c{1111, 888, true};
    const WindowChoice back = parse_window_conf(window_conf_text(c));
    EXPECT_EQ(back.width, 1111);
    EXPECT_EQ(back.height, 888);
    EXPECT_TRUE(back.fullscreen);
}

// Each side is cut to the desktop first and then raised to 640 by 480, so the lower limit wins
// when the two conflict: a 600 by 400 desktop still gets 640 by 480.
TEST(WindowConfTest, ASizeIsMadeToFitTheDesktop) {
    const WindowChoice big = clamp_to_desktop({5000, 4000, false}, 1280, 1000);
    EXPECT_EQ(big.width, 1280);
    EXPECT_EQ(big.height, 1000);
    const WindowChoice small = clamp_to_desktop({100, 50, false}, 1280, 1000);
    EXPECT_EQ(small.width, 640);
    EXPECT_EQ(small.height, 480);
    const WindowChoice tiny_desktop = clamp_to_desktop({900, 700, false}, 600, 400);
    EXPECT_EQ(tiny_desktop.width, 640); // never below the picture
    EXPECT_EQ(tiny_desktop.height, 480);
}

struct FirstWindow {
    const char* name;
    int desktop_width, desktop_height;
    WindowFrame frame;
    int width, height;
};

class FirstWindowTest : public ::testing::TestWithParam<FirstWindow> {};

// With its frame the window stays on the usable desktop, at the largest whole multiple of
// the picture that leaves room for the frame.
TEST_P(FirstWindowTest, IsTheLargestWholeMultipleThatFitsWithItsFrame) {
    const FirstWindow& c = GetParam();
    const WindowChoice room = room_inside_frame(c.desktop_width, c.desktop_height, c.frame);
    const WindowChoice window = largest_whole_window(room);
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.height, c.height);
    // On a desktop too small for the picture and its frame the window overhangs, so the fit is
    // checked only where it can hold. At 800 by 480 the height would need 480 + 20 + 5 = 505 rows.
    if (c.desktop_width >= 640 + c.frame.left + c.frame.right &&
        c.desktop_height >= 480 + c.frame.top + c.frame.bottom) {
        EXPECT_LE(window.width + c.frame.left + c.frame.right, c.desktop_width);
        EXPECT_LE(window.height + c.frame.top + c.frame.bottom, c.desktop_height);
    }
}

// openbox's frame: a title bar of 20 rows, edges of 1 and a bottom of 5.
constexpr WindowFrame OPENBOX{20, 1, 5, 1};

// The side with the smaller whole factor decides. At 2560 by 1440 the frame leaves 2558 by 1415,
// which holds the picture three times across but only twice down, so the result is 1280 by 960.
// One row separates the two "Twice" cases: 985 - 25 = 960 is exactly two pictures high, while 959
// falls back to one.
INSTANTIATE_TEST_SUITE_P(
    Desktops, FirstWindowTest,
    ::testing::Values(
        // Three times the picture is the screen's full height: no room for the title bar.
        FirstWindow{"Wqhd", 2560, 1440, OPENBOX, 1280, 960},
        FirstWindow{"WqhdUnframed", 2560, 1440, {}, 1920, 1440},
        FirstWindow{"FullHdUnderAPanel", 1920, 1050, OPENBOX, 1280, 960},
        FirstWindow{"Laptop", 1366, 768, OPENBOX, 640, 480},
        FirstWindow{"HdPlus", 1600, 900, OPENBOX, 640, 480},
        FirstWindow{"TwiceExactly", 1282, 985, OPENBOX, 1280, 960},
        FirstWindow{"TwiceMissedByARow", 1282, 984, OPENBOX, 640, 480},
        FirstWindow{"SmallerThanThePicture", 800, 480, OPENBOX, 640, 480},
        FirstWindow{"FrameUnknown", 1400, 1000, {-1, -1, -1, -1}, 1280, 960}),
    [](const ::testing::TestParamInfo<FirstWindow>& info) { return std::string(info.param.name); });

TEST(WindowConfTest, ARememberedSizeLeavesRoomForTheFrame) {
    const WindowChoice room = room_inside_frame(1366, 768, OPENBOX);
    const WindowChoice c = clamp_to_desktop({1366, 768, false}, room.width, room.height);
    // 1366 - 2 = 1364 and 768 - 25 = 743: a remembered size is only clamped, not rounded down to a
    // whole multiple of the picture.
    EXPECT_EQ(c.width, 1364);
    EXPECT_EQ(c.height, 743);
}

#ifdef _WIN32
// The roaming application data, as the installer's shortcut and a player's backups know it.
TEST(WindowConfPathTest, IsInAppDataTrevlo3) {
    const char* app_data = std::getenv("APPDATA");
    ASSERT_NE(app_data, nullptr);
    // Compared as paths and not as strings, so the kind of slash between the folders does not
    // matter.
    EXPECT_EQ(std::filesystem::u8path(window_conf_path()),
              std::filesystem::u8path(app_data) / "trevlo3" / "window.conf");
}
#else
// These tests rewrite environment variables that the whole process shares, so the old values are
// put back afterwards, even when an assertion ends a test early.
class WindowConfPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        save("XDG_CONFIG_HOME", xdg_);
        save("HOME", home_);
    }
    void TearDown() override {
        restore("XDG_CONFIG_HOME", xdg_);
        restore("HOME", home_);
    }
    // Copies the text, because the pointer from getenv may no longer hold once setenv changes the
    // variable. A variable that is not set leaves the optional empty, which keeps it distinct from
    // one set to an empty string.
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> xdg_, home_;
};

TEST_F(WindowConfPathTest, AnAbsoluteXdgConfigHomeElseHomeDotConfig) {
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_CONFIG_HOME", "/etc/xdg-player", 1);
    EXPECT_EQ(window_conf_path(), "/etc/xdg-player/trevlo3/window.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: not used
    EXPECT_EQ(window_conf_path(), "/home/player/.config/trevlo3/window.conf");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(window_conf_path(), "/home/player/.config/trevlo3/window.conf");
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // With neither variable to build on, the path is empty and not relative to the current folder.
    EXPECT_EQ(window_conf_path(), "");
}

#endif

class WindowConfFileTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_.enter("trevlo3-window-conf"); }
    void TearDown() override { folder_.leave(); }
    testing::FreshFolder folder_;
};

TEST_F(WindowConfFileTest, WritingMakesTheFoldersAndReadsBack) {
    const std::string path =
        (std::filesystem::current_path() / "config/trevlo3/window.conf").string();
    // Neither config nor trevlo3 exists yet under the fresh folder, so the write has to make both.
    // A Fault converts to true on failure, and words() then tells what went wrong.
    const Fault fault = write_window_conf(path, {900, 700, true});
    ASSERT_FALSE(fault) << fault.words();
    const WindowChoice back = read_window_conf(path);
    EXPECT_EQ(back.width, 900);
    EXPECT_EQ(back.height, 700);
    EXPECT_TRUE(back.fullscreen);
    // The new text must not be left behind under this second name once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    const WindowChoice missing = read_window_conf(path + "-missing");
    EXPECT_EQ(missing.width, 0);
}

// A window.conf grown past the 4 KB the program reads (a long comment pasted in) still gives
// what its start holds; a folder of that name gives the defaults.
TEST_F(WindowConfFileTest, AFileTooLargeGivesWhatItsStartHolds) {
    const std::string path = (std::filesystem::current_path() / "window.conf").string();
    // The three settings fill the first 36 bytes, and the comment pushes the second width past
    // byte 8000. Reading 900 shows that nothing beyond the limit was taken.
    testing::write_file(path, "width 900\nheight 700\nfullscreen yes\n# " + std::string(8000, '-') +
                                  "\nwidth 1000\n");
    const WindowChoice start = read_window_conf(path);
    EXPECT_EQ(start.width, 900);
    EXPECT_EQ(start.height, 700);
    EXPECT_TRUE(start.fullscreen);
    // The file has to go first, since create_directory cannot make a folder where a file of that
    // name stands.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(read_window_conf(path).width, 0);
}

#ifndef _WIN32
// A window.conf another user left (a run through sudo) is the program's own file all the
// same: the player's next run replaces it with one of the player's, as any rename would.
TEST_F(WindowConfFileTest, AFileLeftByAnotherUserIsReplacedByThePlayers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    constexpr uid_t NOBODY = 65534;
    // The other user needs search permission on this folder to reach config inside it.
    std::filesystem::permissions(std::filesystem::current_path(), std::filesystem::perms(0755));
    const std::filesystem::path folder = std::filesystem::current_path() / "config";
    std::filesystem::create_directory(folder);
    // Replacing a file by rename needs write permission on its folder, not on the file. So the
    // folder goes to NOBODY, while window.conf, written next, still belongs to root.
    ASSERT_EQ(::chown(folder.c_str(), NOBODY, NOBODY), 0);
    const std::string path = (folder / "window.conf").string();
    testing::write_file(path, "width 700\nheight 500\n");
    // The group changes first, while the process is still root; after seteuid it would no longer
    // have the right to. The way back runs in the opposite order for the same reason.
    ASSERT_EQ(::setegid(NOBODY), 0);
    ASSERT_EQ(::seteuid(NOBODY), 0);
    const Fault fault = write_window_conf(path, {900, 700, true});
    // Root is restored before the fault is looked at, so a failed write cannot leave later tests
    // running as NOBODY.
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    ASSERT_FALSE(fault) << fault.words();
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Writing into the old file would have kept root as its owner, so the new owner shows that the
    // file itself was replaced.
    EXPECT_EQ(status.st_uid, NOBODY);
    EXPECT_EQ(read_window_conf(path).width, 900);
}
#endif

} // namespace
} // namespace trevlo
