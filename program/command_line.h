// The desktop program's command line: each option is one row of a table, which also
// gives the usage text, so --help always lists every option there is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fault.h"
#include "record/state_trace.h"

namespace trevlo {

// Where a program keeps trevlo3.txt: the program in the build tree in the folder it is
// started in, the installed one in the player's data folder, wherever it is started.
enum class Layout { build_tree, installed };

// The system the help speaks of: its places (folders, window.conf, pictures) and the ways a
// run is ended from outside differ.
enum class System { posix, windows };

struct CommandLine {
    bool show_help = false;
    bool show_version = false;
    // Print where trevlo3.txt is kept and exit.
    bool show_where = false;
    // trevlo3.txt and screenshots in the current folder, whatever the layout.
    bool here = false;
    // Freeze the game while its window does not have the keyboard.
    bool focus_pause = true;
    // Whole factors only (--scale whole), not the sharp fractional scale.
    bool whole_scale_only = false;
    // Fullscreen (true) or in a window (false) for this run, over the remembered choice.
    std::optional<bool> fullscreen;
    std::string record_file; // "" = no recording
    std::string play_file;   // "" = play, do not play back
    std::string state_file;  // "" = no state trace
    // The state trace's bytes at most: 1 GiB unless --state-limit says otherwise.
    std::int64_t state_limit = record::DEFAULT_STATE_LIMIT;
    bool state_limit_given = false;
};

// The options in argv[1..argc-1], or nothing and the reason in `error` for an
// argument that is not an option of the table (or lacks its value).
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error);

// Why an output the line names (--record, --state) may not be written, in one line: it is
// `table` (trevlo3.txt) by some name, or there and no regular file. No fault when all may be.
Fault refused_output(const CommandLine& line, const std::filesystem::path& table);

// The one line that refuses a command line: the reason (the option it names) and where the
// options are listed.
std::string refusal_line(const std::string& error);

// "Usage: trevlo3 [OPTION]...", where the files go in that layout on that system, one line
// per option and the keys beyond the game's own.
std::string usage_text(Layout layout, System system);

// "trevlo3 VERSION".
std::string version_text();

} // namespace trevlo
