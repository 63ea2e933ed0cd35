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
#include <random>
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

// A new folder of our own in the temporary folder, "PREFIX-" and six characters.
inline std::filesystem::path make_temporary_folder(const std::string& prefix) {
    namespace fs = std::filesystem;
#ifdef _WIN32
    // Windows has no mkdtemp: a random name, taken only if no folder has it yet.
    std::random_device seed;
    std::mt19937 pick(seed());
    for (;;) {
        const fs::path folder =
            fs::temp_directory_path() / (prefix + "-" + std::to_string(pick() % 1000000));
        if (fs::create_directory(folder)) return folder;
    }
#else
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

class FreshFolder {
  public:
    void enter(const char* prefix) {
        namespace fs = std::filesystem;
        previous_folder_ = fs::current_path();
        folder_ = make_temporary_folder(prefix);
        ASSERT_FALSE(folder_.empty());
        fs::current_path(folder_);
#ifndef _WIN32
        previous_umask_ = ::umask(022);
#endif
    }
    void leave() {
        namespace fs = std::filesystem;
        if (folder_.empty()) return;
#ifndef _WIN32
        ::umask(previous_umask_);
#endif
        fs::current_path(previous_folder_);
        std::error_code error;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, error);
        for (const auto& entry : fs::recursive_directory_iterator(folder_, error))
            if (!entry.is_symlink(error))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder_, error);
        folder_.clear();
    }
    const std::filesystem::path& path() const {
        return folder_;
    }

  private:
    std::filesystem::path previous_folder_;
    std::filesystem::path folder_;
    int previous_umask_ = 022;
};

} // namespace trevlo::testing
