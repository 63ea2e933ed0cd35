// Running one of our programs from a test: as this user or as an ordinary one (nobody, through
// setpriv or runuser, as CI runs it), with its stderr, status and time taken.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace trevlo::testing {

// The ordinary user: nobody, on every Debian system.
constexpr uid_t ORDINARY_USER = 65534;
constexpr gid_t ORDINARY_GROUP = 65534;

inline std::string found_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    folders += ":/usr/sbin:/sbin";
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string candidate = folders.substr(at, end - at) + "/" + program;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// The words that run a command as nobody with `groups` (say "games") as its only other groups,
// or nothing where this is not root or neither setpriv nor runuser is there.
inline std::vector<std::string> as_ordinary_user(const std::string& groups = "") {
    if (::geteuid() != 0) return {};
    if (const std::string setpriv = found_on_path("setpriv"); !setpriv.empty()) {
        std::vector<std::string> words = {setpriv, "--reuid=nobody", "--regid=nogroup"};
        words.push_back(groups.empty() ? "--clear-groups" : "--groups=" + groups);
        words.push_back("--");
        return words;
    }
    if (const std::string runuser = found_on_path("runuser"); !runuser.empty()) {
        std::vector<std::string> words = {runuser, "-u", "nobody", "-g", "nogroup"};
        if (!groups.empty()) words.insert(words.end(), {"-G", groups});
        words.push_back("--");
        return words;
    }
    return {};
}

struct ProgramRun {
    int status = -1;  // as waitpid gives it
    std::string said; // stderr
    double seconds = 0;
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs `words` (in `folder` when given) and waits for it; `file_size_limit` >= 0 sets
// ulimit -f with SIGXFSZ left as the program itself chooses.
inline ProgramRun run_program(const std::vector<std::string>& words,
                              const std::filesystem::path& folder = {}, long file_size_limit = -1) {
    ProgramRun run;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(124);
        std::signal(SIGXFSZ, SIG_DFL);
        if (file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(file_size_limit),
                               static_cast<rlim_t>(file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<std::string> copies = words;
        std::vector<char*> argv;
        for (std::string& w : copies) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    ::close(pipe_ends[1]);
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        run.said.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    ::waitpid(child, &run.status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace trevlo::testing
