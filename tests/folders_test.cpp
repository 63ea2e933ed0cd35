// Paths the program prints: a file in a folder is joined with the system's own separator, so
// a Windows path never mixes '\' and '/' (the ways each system finds the folders are tested
// in folders_posix_test.cpp and by the Windows build).
#include <gtest/gtest.h>

#include <string>

#include "platform/folders.h"

namespace trevlo {
namespace {

struct Joined {
    const char* folder;
    const char* name;
    char separator;
    const char* path;
};

class PathInFolderTest : public testing::TestWithParam<Joined> {};

TEST_P(PathInFolderTest, UsesOneSeparator) {
    EXPECT_EQ(path_in_folder(GetParam().folder, GetParam().name, GetParam().separator),
              GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathInFolderTest,
    testing::Values(Joined{"/home/ann/games", "trevlo3.txt", '/', "/home/ann/games/trevlo3.txt"},
                    Joined{"/", "trevlo3.txt", '/', "/trevlo3.txt"},
                    Joined{"Z:\\tmp\\other", "trevlo3.txt", '\\', "Z:\\tmp\\other\\trevlo3.txt"},
                    Joined{"C:\\Users\\Ann\\Pictures\\trevlo3", "trevlo3-0001.png", '\\',
                           "C:\\Users\\Ann\\Pictures\\trevlo3\\trevlo3-0001.png"},
                    Joined{"C:\\", "trevlo3.txt", '\\', "C:\\trevlo3.txt"},
                    Joined{"", "trevlo3-0001.png", '\\', "trevlo3-0001.png"}));

TEST(PathInFolderTest, JoinsWithThisSystemsSeparator) {
#ifdef _WIN32
    EXPECT_EQ(path_separator(), '\\');
#else
    EXPECT_EQ(path_separator(), '/');
#endif
    EXPECT_EQ(path_in_folder("a", "b"), std::string("a") + path_separator() + "b");
}

} // namespace
} // namespace trevlo
