// Faults: what the code acts on is the kind, never the words. The file keeping's refusals
// each have their kind, whatever words a system gives them.
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_keeping.h"
#include "platform/new_file.h"
#include "support/fresh_folder.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

TEST(FaultTest, NothingFailedIsFalseAndOfNoKind) {
    const Fault none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, FaultKind::none);
    // A kind alone, given no words, is already enough to make a fault true.
    EXPECT_TRUE(Fault(FaultKind::too_large));
}

TEST(FaultTest, OtherWordsKeepTheKindAndTheSystemsNumber) {
    const Fault missing = errno_fault(ENOENT);
    // `missing` is const, so the new words can only be in the fault returned; the last check
    // compares them with the words it still has.
    const Fault told = missing.told_as("cannot read x: " + missing.words());
    EXPECT_EQ(told, FaultKind::missing);
    EXPECT_EQ(told.system_number(), ENOENT);
    EXPECT_NE(told.words(), missing.words());
}

TEST(FaultTest, TheSameWordsOfAnotherKindAreAnotherFault) {
    // Built with the very words of a missing file but the kind `other`, so a comparison that went
    // by the words would fail here.
    const Fault game_words(FaultKind::other, errno_fault(ENOENT).words());
    EXPECT_NE(game_words, FaultKind::missing);
}

// One row of the table below: `attempt` runs inside the test body, after SetUp, so its relative
// names are found in the fresh folder.
struct Refusal {
    const char* label;
    std::function<Fault()> attempt;
    FaultKind kind;
};

class FileRefusalTest : public ::testing::TestWithParam<Refusal> {
  protected:
    void SetUp() override {
        // Entered first, because the names after it are relative and would otherwise be made in
        // whatever folder the tests were started from.
        folder_.enter("trevlo3-fault");
        fs::create_directory("a-folder");
        write_file("trevlo3.txt", "the table");
        // The limits in the tests are set around these 100 bytes: 60 and 99 are too small, 100
        // just fits.
        write_file("big", std::string(100, 'x'));
    }
    void TearDown() override { folder_.leave(); }
    testing::FreshFolder folder_;
};

// What a file too large holds up to the limit is read: window.conf gives what its start says.
TEST_F(FileRefusalTest, AFileTooLargeGivesItsFirstBytes) {
    // Run by TEST_F, this test has no parameter, so GetParam() must not be called here.
    std::string bytes;
    EXPECT_EQ(read_regular_file("big", 60, bytes), FaultKind::too_large);
    EXPECT_EQ(bytes, std::string(60, 'x'));
}

TEST_P(FileRefusalTest, HasItsKind) {
    const Fault fault = GetParam().attempt();
    // A row expecting `none` passes only if the attempt succeeds, so the table holds allowed cases
    // beside the refused ones.
    EXPECT_EQ(fault, GetParam().kind) << fault.words();
}

Fault read_up_to(const char* name, std::size_t most) {
    std::string bytes;
    return read_regular_file(name, most, bytes);
}

Fault open_for_reading(const char* name) {
    ReadingFile file;
    return file.open(name);
}

const Refusal REFUSALS[] = {
    {"AMissingFileIsMissing", [] { return read_up_to("nowhere", 10); }, FaultKind::missing},
    {"AFolderIsNoFileToRead", [] { return read_up_to("a-folder", 10); }, FaultKind::not_a_file},
    {"AFolderIsNoFileToOpen", [] { return open_for_reading("a-folder"); }, FaultKind::not_a_file},
    {"MoreThanTheLimitIsTooLarge", [] { return read_up_to("big", 99); }, FaultKind::too_large},
    {"TheLimitItselfIsRead", [] { return read_up_to("big", 100); }, FaultKind::none},
    {"AnOutputAtTheTableIsTheTable",
     [] { return why_not_an_output("./trevlo3.txt", "trevlo3.txt"); }, FaultKind::is_the_table},
    {"AnOutputAtAFolderIsNoFile", [] { return why_not_an_output("a-folder", "trevlo3.txt"); },
     FaultKind::not_a_file},
    {"AWritingFileAtTheTableIsTheTable",
     [] {
         // The output is named relatively and the table absolutely, so the two strings differ
         // though the file is one. fs::absolute is called inside the lambda to resolve against the
         // fresh folder, not the one current when the table was built.
         WritingFile file;
         return file.open("trevlo3.txt", fs::absolute("trevlo3.txt"));
     },
     FaultKind::is_the_table},
    {"ANewFileOverAnOldOneFindsTheNameTaken",
     [] { return write_new_file(CURRENT_FOLDER, "big", "new"); }, FaultKind::name_taken},
};

// The labels become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(FileKeeping, FileRefusalTest, ::testing::ValuesIn(REFUSALS),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevlo
