// The settings file on Windows: a file another program holds is kept byte for byte, and a
// save that Windows refuses leaves the old file whole and no temporary beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "shell/main.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"
#include "world/world.h"

// Last: its macros would rename the game's own names.
#include <windows.h>

namespace trevlo {

using namespace world;

namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Another program's hold on the file, as long as the object lives: an editor or a backup
// that shares it only as `sharing` allows.
class HeldFile {
  public:
    HeldFile(const char* name, DWORD sharing)
        : handle_(::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() { release(); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (held()) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

class SettingsFileWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-settings-windows");
        reset_world();
        // Someone's own table, as the game writes it: names and scores the defaults do not
        // have.
        for (int i = 1; i <= 16; ++i) {
            std::string name = "Entry " + std::to_string(i);
            name.resize(16, ' ');
            old_bytes_ += name + "\r\n" + std::to_string(101 - i) + "\r\n";
        }
        old_bytes_ += "-1,-1,-1,1,-1\r\n";
        write_file(SETTINGS_FILE_NAME, old_bytes_);
    }
    void TearDown() override { fresh_.leave(); }

    static std::string save_catching_stderr() {
        ::testing::internal::CaptureStderr();
        SAVEDATA();
        return ::testing::internal::GetCapturedStderr();
    }
    static std::string cannot_save_line(const std::string& reason) {
        return "trevlo3: cannot save " + (fs::current_path() / SETTINGS_FILE_NAME).string() + ": " +
               reason + "\n";
    }
    // One line saying that the file in this folder cannot be saved, in Windows' own words.
    static bool says_cannot_save(const std::string& said) {
        const std::string front = cannot_save_line("");
        return said.starts_with(front.substr(0, front.size() - 1)) && said.size() > front.size() &&
               said.find('\n') == said.size() - 1;
    }
    static std::vector<std::string> files_here() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testing::FreshFolder fresh_;
    std::string old_bytes_;
};

TEST_F(SettingsFileWindowsTest, AFileHeldWithoutSharingIsKeptByteForByte) {
    HeldFile lock(SETTINGS_FILE_NAME, 0);
    ASSERT_TRUE(lock.held());
    LOADDATA();
    EXPECT_EQ(S[1].S, 31) << "the defaults are in memory";
    EXPECT_EQ(SLOW, 2000);
    S[1].N = name16("Changed");
    EXPECT_EQ(save_catching_stderr(),
              cannot_save_line(
                  "it could not be read at start-up (Permission denied); it is kept as it was"));
    lock.release();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes_);
    EXPECT_EQ(files_here(), std::vector<std::string>{SETTINGS_FILE_NAME});
}

// Read and written by another program that lets nobody delete or rename it meanwhile: the
// save cannot take its name, and the file stays whole.
TEST_F(SettingsFileWindowsTest, AFileThatMayNotBeReplacedNowStaysWhole) {
    LOADDATA();
    EXPECT_EQ(S[1].S, 100);
    S[1].N = name16("Changed");
    HeldFile editor(SETTINGS_FILE_NAME, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(editor.held());
    const std::string said = save_catching_stderr();
    EXPECT_TRUE(says_cannot_save(said)) << said;
    editor.release();
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes_);
    EXPECT_EQ(files_here(), std::vector<std::string>{SETTINGS_FILE_NAME});
}

TEST_F(SettingsFileWindowsTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(::SetFileAttributesA(SETTINGS_FILE_NAME, FILE_ATTRIBUTE_READONLY));
    LOADDATA();
    EXPECT_EQ(S[1].S, 100) << "a read-only file reads";
    S[1].N = name16("Changed");
    const std::string said = save_catching_stderr();
    EXPECT_TRUE(says_cannot_save(said)) << said;
    ::SetFileAttributesA(SETTINGS_FILE_NAME, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_file(SETTINGS_FILE_NAME), old_bytes_);
    EXPECT_EQ(files_here(), std::vector<std::string>{SETTINGS_FILE_NAME});
}

TEST_F(SettingsFileWindowsTest, ASaveKeepsTheFileHidden) {
    ASSERT_TRUE(::SetFileAttributesA(SETTINGS_FILE_NAME, FILE_ATTRIBUTE_HIDDEN));
    LOADDATA();
    S[1].N = name16("Changed");
    EXPECT_EQ(save_catching_stderr(), "");
    EXPECT_TRUE(::GetFileAttributesA(SETTINGS_FILE_NAME) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(read_file(SETTINGS_FILE_NAME).starts_with("Changed         \r\n100\r\n"));
    EXPECT_EQ(files_here(), std::vector<std::string>{SETTINGS_FILE_NAME});
}

// A save cut off by a kill leaves its temporary file; the next save clears it away, but not
// the one of a copy of the game still saving.
TEST_F(SettingsFileWindowsTest, TemporariesOfEndedSavesAreClearedAway) {
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION running{};
    char command[] = "cmd.exe /c exit";
    ASSERT_TRUE(::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                 nullptr, nullptr, &start, &running));
    const std::string alive =
        std::string(SETTINGS_FILE_NAME) + ".tmp-" + std::to_string(running.dwProcessId) + "-1";
    const std::string mine =
        std::string(SETTINGS_FILE_NAME) + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-7";
    write_file(alive, "half");
    write_file(mine, "half");
    LOADDATA();
    SAVEDATA();
    ::TerminateProcess(running.hProcess, 0);
    ::CloseHandle(running.hThread);
    ::CloseHandle(running.hProcess);
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_FALSE(fs::exists(mine));
    fs::remove(alive);
}

} // namespace
} // namespace trevlo
