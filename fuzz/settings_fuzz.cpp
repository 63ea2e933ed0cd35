// libFuzzer target for the settings file: any bytes as trevlo3.txt load without harm, what a
// save writes of them loads back to the same table and settings and saves to the same bytes,
// and bytes with LFs but no CR load as the same bytes with each LF made CR LF.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/program_run.h"
#include "shell/settings_file.h"
#include "world/world.h"

namespace {

using namespace trevlo;
using namespace trevlo::world;

std::string fuzz_folder;

void remove_fuzz_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(fuzz_folder, ignored);
}

void write_input(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(SETTINGS_FILE_NAME, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
}

std::string read_file() {
    std::string bytes;
    const int fd = ::open(SETTINGS_FILE_NAME, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

// Everything the file gives the game.
struct Loaded {
    SCORE table[16];
    int16 cheat, qon, shakeon, windowon;
    int32 slow;

    static Loaded now() {
        Loaded l{};
        for (int i = 1; i <= S.size; ++i) l.table[i - 1] = S[i];
        l.cheat = CHEAT;
        l.qon = QON;
        l.shakeon = SHAKEON;
        l.slow = SLOW;
        l.windowon = WINDOWON;
        return l;
    }
    bool operator==(const Loaded& o) const {
        for (int i = 0; i < 16; ++i)
            if (table[i].S != o.table[i].S || table[i].N != o.table[i].N) return false;
        return cheat == o.cheat && qon == o.qon && shakeon == o.shakeon && slow == o.slow &&
               windowon == o.windowon;
    }
};

// Names keep every byte but CR, so a save has exactly 33 CRs, each the start of a line end.
bool is_33_lines(const std::string& bytes) {
    int line_ends = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r') continue;
        if (at + 1 >= bytes.size() || bytes[at + 1] != '\n') return false;
        ++line_ends;
    }
    return line_ends == 33 && bytes.ends_with("\r\n");
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

} // namespace

// LOADDATA and SAVEDATA work in the current folder: one of our own for the whole run, in
// memory where the machine has a tmpfs for it, since every save waits for its fsync.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char in_memory[] = "/dev/shm/trevlo3-fuzz-XXXXXX";
    char on_disk[] = "/tmp/trevlo3-fuzz-XXXXXX";
    char* name = ::mkdtemp(in_memory);
    if (name == nullptr) name = ::mkdtemp(on_disk);
    if (name == nullptr || ::chdir(name) != 0) fail("no folder of its own");
    fuzz_folder = name;
    std::atexit(remove_fuzz_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input(data, size);
    // Each input a run of its own: what the load before decided about its file is not there.
    ProgramRun run;
    reset_world();
    LOADDATA();
    const Loaded first = Loaded::now();
    // A file that could be read is never written at start-up.
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (read_file() != input) fail("loading rewrote a readable file");

    SAVEDATA();
    const std::string saved = read_file();
    if (!is_33_lines(saved)) fail("a save is not 33 lines each ending in CR LF");
    reset_world();
    LOADDATA();
    if (!(Loaded::now() == first)) fail("the saved file loads to another table or settings");
    SAVEDATA();
    if (read_file() != saved) fail("the second save differs from the first");

    // A file of bare LFs reads as the file with CR LF line ends.
    if (input.find('\r') == std::string::npos && input.find('\n') != std::string::npos) {
        std::string with_crlf;
        for (char c : input) with_crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        write_input(reinterpret_cast<const std::uint8_t*>(with_crlf.data()), with_crlf.size());
        reset_world();
        LOADDATA();
        if (!(Loaded::now() == first)) fail("bare LFs load otherwise than CR LF");
    }
    return 0;
}
