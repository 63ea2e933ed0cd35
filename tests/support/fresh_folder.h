// A test's own folder for "trevlo3.txt": made fresh and entered with umask 022,
// then left and removed with everything in it, whatever permissions a test set;
// and whole files read and written as bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trevlo::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class FreshFolder {
  public:
    void enter(const char* prefix) {
        namespace fs = std::filesystem;
        previous_folder_ = fs::current_path();
        std::string pattern =
            (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::current_path(folder_);
        previous_umask_ = ::umask(022);
    }
    void leave() {
        namespace fs = std::filesystem;
        if (folder_.empty()) return;
        ::umask(previous_umask_);
        fs::current_path(previous_folder_);
        std::error_code error;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, error);
        for (const auto& entry : fs::recursive_directory_iterator(folder_, error))
            if (!entry.is_symlink(error))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder_, error);
        folder_.clear();
    }
    const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path previous_folder_;
    std::filesystem::path folder_;
    mode_t previous_umask_ = 022;
};

} // namespace trevlo::testing
