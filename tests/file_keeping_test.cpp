// The lock that makes two games' saves into one folder take turns: what it holds, and for how
// long a save waits for it.
#include "platform/file_keeping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::read_file;
using testing::write_file;

const std::string TABLE = "trevlo3.txt";
constexpr milliseconds SHORT_WAIT{150};

class SaveLockTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_.enter("trevlo3-save-lock"); }
    void TearDown() override { fresh_.leave(); }

    // What a second save, in a thread of its own as another game's would be, finds of the
    // lock of `table` within SHORT_WAIT.
    enum class Second { waits, gets_it, fails };
    static Second second_save(const fs::path& table) {
        return std::async(std::launch::async,
                          [table] {
                              const auto start = std::chrono::steady_clock::now();
                              SaveLock second;
                              const Fault fault = second.take(table, SHORT_WAIT);
                              const auto took = std::chrono::steady_clock::now() - start;
                              if (!fault && second.held()) return Second::gets_it;
                              return took >= SHORT_WAIT && !second.held() ? Second::waits
                                                                          : Second::fails;
                          })
            .get();
    }

    testing::FreshFolder fresh_;
};

// The lock is the folder's: it still holds once a save has renamed a new file over the table
// (the next game opens the new file, so a lock of the old one would hold nothing), and by any
// name of the table; a table in another folder is another lock.
TEST_F(SaveLockTest, HeldByTheFolderThroughTheRenameAndByAnyNameOfTheTable) {
    write_file(TABLE, "old");
    SaveLock first;
    ASSERT_FALSE(first.take(TABLE));
    EXPECT_TRUE(first.held());

    fs::path target;
    ASSERT_FALSE(replace_file("new", TABLE, target));
    EXPECT_EQ(read_file(TABLE), "new");
    EXPECT_EQ(Second::waits, second_save(TABLE));
    EXPECT_EQ(Second::waits, second_save(fs::current_path() / "." / TABLE));

    fs::create_directory("elsewhere");
    EXPECT_EQ(Second::gets_it, second_save(fs::path("elsewhere") / TABLE));
}

// Let go, the lock is the next save's at once.
TEST_F(SaveLockTest, LetGoItIsTheNextSavesAtOnce) {
    std::optional<SaveLock> first;
    ASSERT_FALSE(first.emplace().take(TABLE));
    EXPECT_EQ(Second::waits, second_save(TABLE));
    first.reset();
    EXPECT_EQ(Second::gets_it, second_save(TABLE));
}

#ifndef _WIN32
// A table that is a link into another folder is saved there: that folder is the one locked.
TEST_F(SaveLockTest, ATableThatIsALinkLocksTheFolderOfItsTarget) {
    fs::create_directory("shared");
    write_file("shared/trevlo3.txt", "table");
    fs::create_symlink("shared/trevlo3.txt", TABLE);
    SaveLock first;
    ASSERT_FALSE(first.take(TABLE));
    EXPECT_EQ(Second::waits, second_save("shared/trevlo3.txt"));
    EXPECT_EQ(Second::gets_it, second_save("other.txt"));
}
#endif

} // namespace
} // namespace trevlo
