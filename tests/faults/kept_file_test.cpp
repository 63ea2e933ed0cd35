// The file the game cannot use is kept: whole runs of the program (the headless replay, F12 a
// few polls in) on a file that cannot be opened or read to its end, that we may not write, that
// is a link planted by another user, of bare LFs, past the file size limit, or endless. Each
// case checks the file's bytes after the run and the line on stderr.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "faults/tables.h"
#include "shell/settings_file.h"
#include "support/fresh_folder.h"

extern char** environ;

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// A second user for the cases that need one: nobody, on every Debian system.
constexpr uid_t OTHER_USER = 65534;
constexpr gid_t OTHER_GROUP = 65534;

// A table as the game writes it: a save over it keeps no old file beside it.
std::string crlf_table() {
    std::string text;
    for (int i = 1; i <= 16; ++i) {
        const std::string name = "Entry " + std::to_string(i);
        text +=
            name + std::string(16 - name.size(), ' ') + "\r\n" + std::to_string(101 - i) + "\r\n";
    }
    return text + "-1,0,0,4000,0\r\n";
}

using testing::saved_defaults;

std::string bare_lf(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct KeptCase {
    const char* label;
    // Makes the folder ready; returns "" or why the case cannot run here.
    std::function<std::string(const fs::path& folder)> prepare;
    std::vector<std::string> environment; // for the shim
    bool as_other_user = false;
    bool no_file_size = false; // ulimit -f 0, with SIGXFSZ ignored as the window's host does
    const char* file = SETTINGS_FILE_NAME; // whose bytes are checked
    std::optional<std::string> after;      // its bytes after the run; nothing: as before
    std::string said;                      // stderr, with {} for the folder
    bool endless = false;                  // its bytes cannot be compared: only the link stays
};

void PrintTo(const KeptCase& c, std::ostream* out) {
    *out << c.label;
}

std::string file_with(const fs::path& folder, const std::string& bytes) {
    write_file(folder / SETTINGS_FILE_NAME, bytes);
    return "";
}

std::string needs_root() {
    return ::geteuid() == 0 ? "" : "needs root, to make a second user's link or files";
}

std::string line(const std::string& reason, const char* file = "{}/trevlo3.txt") {
    return std::string("trevlo3: cannot save ") + file + ": " + reason + "\n";
}

// A bare-LF file is none the game writes: the save that replaces it keeps it beside it first.
const std::string KEPT_OLD = "trevlo3: kept the old {}/trevlo3.txt as {}/trevlo3.txt.old: it is "
                             "not a table this game wrote\n";

const std::string KEPT_UNREADABLE = "it could not be read at start-up (";
const std::string KEPT_SUFFIX = "); it is kept as it was";

const KeptCase CASES[] = {
    {"OpenRefusedWithEACCES",
     [](const fs::path& f) { return file_with(f, crlf_table()); },
     {"TREVLO3_FAULT_OPEN=13"},
     false,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line(KEPT_UNREADABLE + "Permission denied" + KEPT_SUFFIX)},
    {"OpenRefusedWithEMFILE",
     [](const fs::path& f) { return file_with(f, crlf_table()); },
     {"TREVLO3_FAULT_OPEN=24"},
     false,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line(KEPT_UNREADABLE + "Too many open files" + KEPT_SUFFIX)},
    {"OpenRefusedWithEIO",
     [](const fs::path& f) { return file_with(f, crlf_table()); },
     {"TREVLO3_FAULT_OPEN=5"},
     false,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line(KEPT_UNREADABLE + "Input/output error" + KEPT_SUFFIX)},
    {"ReadFailsPartWay",
     [](const fs::path& f) { return file_with(f, crlf_table()); },
     {"TREVLO3_FAULT_READ_EIO_AFTER=100"},
     false,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line("it could not be read to its end at start-up (Input/output error" + KEPT_SUFFIX)},
    {"ReadOnlyFileOfAnotherUser",
     [](const fs::path& f) {
         file_with(f, crlf_table());
         fs::permissions(f / SETTINGS_FILE_NAME, fs::perms(0444));
         return "";
     },
     {},
     true,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line("Permission denied")},
    // Root may write a 0444 file with a plain open, so root's save replaces it.
    {"ReadOnlyFileOfRoot",
     [](const fs::path& f) {
         file_with(f, bare_lf(saved_defaults()));
         fs::permissions(f / SETTINGS_FILE_NAME, fs::perms(0444));
         return needs_root();
     },
     {},
     false,
     false,
     SETTINGS_FILE_NAME,
     saved_defaults(),
     KEPT_OLD},
    {"LinkPlantedInASharedFolder",
     [](const fs::path& f) {
         if (std::string why = needs_root(); !why.empty()) return why;
         write_file(f / "config", "root's own settings\n");
         fs::create_symlink(f / "config", f / SETTINGS_FILE_NAME);
         fs::permissions(f, fs::perms(01777));
         if (::lchown((f / SETTINGS_FILE_NAME).c_str(), OTHER_USER, OTHER_GROUP) != 0)
             return std::string("lchown: ") + std::strerror(errno);
         return std::string();
     },
     {},
     false,
     false,
     "config",
     std::nullopt,
     line("it is a link made by another user in a shared folder, and such links are not "
          "followed")},
    // The same link made by the folder's owner is followed, as open follows it.
    {"LinkOfTheSharedFoldersOwner",
     [](const fs::path& f) {
         if (std::string why = needs_root(); !why.empty()) return why;
         write_file(f / "scores", bare_lf(saved_defaults()));
         fs::create_symlink(f / "scores", f / SETTINGS_FILE_NAME);
         fs::permissions(f, fs::perms(01777));
         if (::lchown((f / SETTINGS_FILE_NAME).c_str(), OTHER_USER, OTHER_GROUP) != 0 ||
             ::chown(f.c_str(), OTHER_USER, OTHER_GROUP) != 0)
             return std::string("chown: ") + std::strerror(errno);
         return std::string();
     },
     {},
     false,
     false,
     "scores",
     saved_defaults(),
     KEPT_OLD},
    {"BareLfDefaults",
     [](const fs::path& f) { return file_with(f, bare_lf(saved_defaults())); },
     {},
     false,
     false,
     SETTINGS_FILE_NAME,
     saved_defaults(),
     KEPT_OLD},
    // No file and a file size limit of 0: the defaults cannot be written at start-up, nor the
    // save at the end; each says so, and nothing is left behind.
    {"FileSizeLimitZeroAtAFirstStart",
     [](const fs::path&) { return std::string(); },
     {},
     false,
     true,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line("File too large") + line("File too large")},
    {"FileSizeLimitZeroWithAFile",
     [](const fs::path& f) { return file_with(f, crlf_table()); },
     {},
     false,
     true,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line("File too large")},
    // Endless: a name line of 256 GB. The reading stops after 64 MB.
    {"EndlessFileUnderProc",
     [](const fs::path& f) {
         fs::create_symlink("/proc/self/pagemap", f / SETTINGS_FILE_NAME);
         return std::string();
     },
     {},
     false,
     false,
     SETTINGS_FILE_NAME,
     std::nullopt,
     line("it holds a line longer than 64 MB; it is kept as it was", "/proc/self/pagemap"),
     true},
};

class KeptFileTest : public ::testing::TestWithParam<KeptCase> {
  protected:
    void SetUp() override {
        fresh_.enter("trevlo3-kept");
        game_ = fresh_.path() / "game";
        fs::create_directory(game_);
        fs::permissions(game_, fs::perms(0755));
        fs::permissions(fresh_.path(), fs::perms(0755));
    }
    void TearDown() override { fresh_.leave(); }

    // Runs the replay in the game's folder: F12 just before poll 5. Returns its status.
    int run_game(const KeptCase& c, std::string& said) {
        std::string replay = TREVLO3_REPLAY;
        if (c.as_other_user && ::geteuid() == 0) {
            // The other user may not reach the build folder: a copy where it may.
            fs::copy_file(replay, fresh_.path() / "replay");
            replay = (fresh_.path() / "replay").string();
            for (const fs::path& p : {game_, game_ / SETTINGS_FILE_NAME}) {
                if (fs::exists(p)) {
                    EXPECT_EQ(::chown(p.c_str(), OTHER_USER, OTHER_GROUP), 0);
                }
            }
        }
        write_file(fresh_.path() / "keys", "5 F12\n");
        // Through a pipe: a file would be cut off by a file size limit of 0 too.
        int pipe_ends[2];
        EXPECT_EQ(::pipe(pipe_ends), 0);
        std::vector<std::string> arguments = {
            replay,  "--keys",      (fresh_.path() / "keys").string(), "--seed", "1",
            "--dir", game_.string()};
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        for (const std::string& e : c.environment) environment.push_back(e);
        if (!c.environment.empty()) {
            environment.push_back(std::string("LD_PRELOAD=") + TREVLO3_FAULT_SHIM);
            // Under the sanitizers the shim comes first; their runtime need not.
            const char* asan = std::getenv("ASAN_OPTIONS");
            std::erase_if(environment,
                          [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
            environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                  ":verify_asan_link_order=0");
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_ends[0]);
            ::dup2(pipe_ends[1], STDERR_FILENO);
            if (c.no_file_size) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit none{0, 0};
                ::setrlimit(RLIMIT_FSIZE, &none);
            }
            if (c.as_other_user && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(OTHER_GROUP) != 0 ||
                 ::setuid(OTHER_USER) != 0))
                ::_exit(125);
            std::vector<char*> argv, envp;
            for (std::string& a : arguments) argv.push_back(a.data());
            for (std::string& e : environment) envp.push_back(e.data());
            argv.push_back(nullptr);
            envp.push_back(nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(126);
        }
        ::close(pipe_ends[1]);
        char buffer[512];
        for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(got));
        ::close(pipe_ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    testing::FreshFolder fresh_;
    fs::path game_;
};

std::string with_folder(std::string text, const fs::path& folder) {
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
        text.replace(at, 2, folder.string());
    return text;
}

TEST_P(KeptFileTest, TheFileIsKeptOrSavedAndTheReasonSaid) {
    const KeptCase& c = GetParam();
    if (const std::string why = c.prepare(game_); !why.empty()) GTEST_SKIP() << why;
    const fs::path file = game_ / c.file;
    const bool existed = !c.endless && fs::exists(file);
    const std::string before = existed ? read_file(file) : "";
    if (c.as_other_user && ::geteuid() != 0 && ::access(file.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write a 0444 file";

    std::string said;
    const auto start = std::chrono::steady_clock::now();
    const int status = run_game(c, said);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(WEXITSTATUS(status), 125) << "could not become user " << OTHER_USER;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ", stderr: " << said;
    EXPECT_LT(seconds, 10.0);

    EXPECT_EQ(said, with_folder(c.said, fs::canonical(game_)));
    if (c.endless) {
        EXPECT_EQ(fs::read_symlink(file), "/proc/self/pagemap");
    } else if (c.after) {
        EXPECT_EQ(read_file(file), *c.after);
    } else if (existed) {
        EXPECT_EQ(read_file(file), before);
    } else {
        EXPECT_FALSE(fs::exists(file));
    }
    for (const auto& entry : fs::directory_iterator(game_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
    if (std::string(c.file) != SETTINGS_FILE_NAME) {
        EXPECT_TRUE(fs::is_symlink(game_ / SETTINGS_FILE_NAME)) << "the link was replaced";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, KeptFileTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevlo
