// The desktop program's options, one table row each: the parser and the usage text
// both read the table.
#include "program/command_line.h"

#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/file_keeping.h"

#ifndef TREVLO_VERSION
#error "TREVLO_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace trevlo {

namespace {
// A row is plain data plus one function, so the parser needs no knowledge of any single option.
// The views must point at text that lasts as long as the table, as the string literals do.
struct OptionRow {
    std::string_view name;       // "--help"
    std::string_view short_name; // "-h", or empty
    // This decides how the parser reads the argument: empty means that a value is refused,
    // anything else that one is required. The same word appears in the help column and in the
    // message "option '--record' needs FILE".
    std::string_view value_name; // empty for an option without a value
    // Line breaks are put in by hand as '\n'; usage_text indents the lines that follow but never
    // wraps a long one.
    std::string_view help;
    // The help on Windows where its places differ, or empty for the same words.
    std::string_view windows_help;
    // Sets the option; false (with the reason in `error`) when it was already given.
    bool (*apply)(CommandLine&, std::string_view value, std::string& error);
};

// For the options that keep a file name. An empty field stands for "not given yet", which holds
// only because an empty value is refused below: were "--record=" accepted, a second --record would
// pass unnoticed and the first would count as absent.
bool set_once(std::string& field, std::string_view value, std::string_view option,
              std::string& error) {
    if (!field.empty()) {
        error = "option '" + std::string(option) + "' is given twice";
        return false;
    }
    if (value.empty()) {
        error = "option '" + std::string(option) + "' needs a file name";
        return false;
    }
    // The copy into a string matters: `value` is only a view of the argument.
    field = value;
    return true;
}

// Zero is a valid limit, so the number cannot tell whether the option was given; state_limit_given
// keeps that apart and catches a second use.
bool set_state_limit(CommandLine& c, std::string_view value, std::string& error) {
    if (c.state_limit_given) {
        error = "option '--state-limit' is given twice";
        return false;
    }
    std::int64_t bytes = 0;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), bytes);
    // All three tests are needed. from_chars reports an empty text, one without a number at its
    // front, and a number too big for 64 bits; it stops quietly at the first character that does
    // not fit, so "12k" reads as 12 with `end` before the k; and it accepts a minus sign, so "-5"
    // has to be refused by its value.
    if (failed != std::errc() || end != value.data() + value.size() || bytes < 0) {
        error = "option '--state-limit' takes a whole number of bytes, not '" + std::string(value) +
                "'";
        return false;
    }
    c.state_limit = bytes;
    c.state_limit_given = true;
    return true;
}

// The field has three states: unset, fullscreen and window. Only a contradiction is refused, so
// "--window --window" passes while "--window --fullscreen" fails, in either order.
bool set_fullscreen(CommandLine& c, bool fullscreen, std::string& error) {
    if (c.fullscreen && *c.fullscreen != fullscreen) {
        error = "options '--fullscreen' and '--window' exclude each other";
        return false;
    }
    c.fullscreen = fullscreen;
    return true;
}

// The order here is the order of the help. A new option needs only its row, and the array takes
// its size from the rows. Flags that switch something on return the assignment itself, whose value
// is true and so counts as success to the parser; such a flag may be repeated without harm.
const std::array OPTION_TABLE = {
    OptionRow{"--help", "-h", "", "show this help and exit", "",
              [](CommandLine& c, std::string_view, std::string&) { return c.show_help = true; }},
    OptionRow{"--version", "", "", "show the version and exit", "",
              [](CommandLine& c, std::string_view, std::string&) { return c.show_version = true; }},
    OptionRow{"--where", "", "", "print the path of the trevlo3.txt it would use and exit", "",
              [](CommandLine& c, std::string_view, std::string&) { return c.show_where = true; }},
    OptionRow{"--here", "", "",
              "keep trevlo3.txt and write screenshots in the current\n"
              "folder this time",
              "write screenshots beside trevlo3.txt this time, not in\n"
              "Pictures\\trevlo3",
              [](CommandLine& c, std::string_view, std::string&) { return c.here = true; }},
    OptionRow{"--fullscreen", "", "", "start fullscreen this time (Alt+Enter or F11 switches)", "",
              [](CommandLine& c, std::string_view, std::string& e) {
                  return set_fullscreen(c, true, e);
              }},
    OptionRow{"--window", "", "",
              "start in a window this time (the size and fullscreen\n"
              "are remembered in $XDG_CONFIG_HOME/trevlo3/window.conf,\n"
              "else ~/.config/trevlo3/window.conf)",
              "start in a window this time (the size and fullscreen\n"
              "are remembered in %APPDATA%\\trevlo3\\window.conf)",
              [](CommandLine& c, std::string_view, std::string& e) {
                  return set_fullscreen(c, false, e);
              }},
    OptionRow{"--scale", "", "HOW",
              "sharp (the default): whole factors where they fill the\n"
              "window, else enlarged sharply to fill it; whole: whole\n"
              "factors only, black bars around",
              "",
              [](CommandLine& c, std::string_view v, std::string& e) {
                  // The value is compared exactly, so "Sharp" or an empty value is refused. A
                  // repeated --scale is no error: the last one holds.
                  if (v != "sharp" && v != "whole") {
                      e = "option '--scale' takes sharp or whole, not '" + std::string(v) + "'";
                      return false;
                  }
                  c.whole_scale_only = v == "whole";
                  return true;
              }},
    OptionRow{"--no-focus-pause", "", "", "go on playing while another window has the keyboard", "",
              [](CommandLine& c, std::string_view, std::string&) {
                  // This flag stores false, so it needs a return of its own: returning the
                  // assignment as the other flags do would tell the parser that the option failed.
                  c.focus_pause = false;
                  return true;
              }},
    OptionRow{"--record", "", "FILE", "write the run into FILE (a text file) to play it back", "",
              [](CommandLine& c, std::string_view v, std::string& e) {
                  return set_once(c.record_file, v, "--record", e);
              }},
    OptionRow{"--play", "", "FILE",
              "play back the run recorded in FILE; keys are ignored,\n"
              "but F12, Esc twice or closing the window stop it;\n"
              "trevlo3.txt is not touched",
              "",
              [](CommandLine& c, std::string_view v, std::string& e) {
                  return set_once(c.play_file, v, "--play", e);
              }},
    OptionRow{"--state", "", "FILE",
              "write the game's state at every key poll into FILE, one\n"
              "JSON object a line",
              "",
              [](CommandLine& c, std::string_view v, std::string& e) {
                  return set_once(c.state_file, v, "--state", e);
              }},
    OptionRow{"--state-limit", "", "BYTES",
              "end the run as F12 does, with status 4, before the state\n"
              "trace grows past BYTES (default 1073741824, 1 GiB)",
              "", set_state_limit},
};

// Finds a row by its full long or short name; abbreviations such as "--rec" match nothing. The
// pointer leads into the table and stays valid for the whole run; nullptr means an unknown option.
// An empty short name is skipped, so that it can never count as a match.
const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : OPTION_TABLE)
        if (row.name == name || (!row.short_name.empty() && row.short_name == name)) return &row;
    return nullptr;
}

// "  -h, --help", "      --record FILE": long names line up whether or not a short one
// stands before them.
std::string option_column(const OptionRow& row) {
    // Both beginnings are six characters wide, "  -h, " as well as the blanks, and that is what
    // lines the long names up.
    std::string left =
        row.short_name.empty() ? "      " : "  " + std::string(row.short_name) + ", ";
    left += row.name;
    if (!row.value_name.empty()) {
        left += ' ';
        left += row.value_name;
    }
    return left;
}

// The column where the help texts start. The widest left part, "      --state-limit BYTES", has 25
// characters and so keeps one blank before its help; a longer option would push its first line out
// of line with the rest.
constexpr std::size_t HELP_COLUMN = 26;

// Where trevlo3.txt goes, said before the options.
std::string_view files_text(Layout layout, System system) {
    // Windows is asked first, so the layout makes no difference there.
    if (system == System::windows)
        return "The high scores and settings are kept in trevlo3.txt in the folder the game\n"
               "starts in: %APPDATA%\\trevlo3 from the Start menu's shortcut, next to\n"
               "trevlo3.exe when the zip's trevlo3.exe is double-clicked, the current folder\n"
               "from a console. Started without a console in a folder it may not write to\n"
               "(or in the installed game's own folder), it keeps them in %APPDATA%\\trevlo3.\n";
    if (layout == Layout::installed)
        return "The high scores and settings are kept in ~/.local/share/trevlo3/trevlo3.txt\n"
               "($XDG_DATA_HOME/trevlo3 when XDG_DATA_HOME is set), wherever the game is\n"
               "started; --here keeps them in the current folder instead.\n";
    return "The high scores and settings are kept in trevlo3.txt in the current folder.\n";
}
// What the help says after the options: the keys the window adds to the game's own, and
// the ways a run is ended from outside, which save as F12 does.
std::string_view keys_text(System system) {
    // The two texts differ in more than the folders: each names the ways of ending a run that its
    // system has, so a change to the keys usually belongs in both.
    if (system == System::windows)
        return "\nKeys beyond the game's own: F12 saves and ends at once, Alt+Enter or F11\n"
               "switches fullscreen, PrintScreen or Scroll Lock write the picture as\n"
               "trevlo3-0001.png (-0002, ...; never over a file) into Pictures\\trevlo3, or\n"
               "with --here beside trevlo3.txt.\n"
               "A gamepad plays too: d-pad and left stick are the arrows, A is Space, B and\n"
               "Back are Esc, Start is Enter. The game pauses while another window has the\n"
               "keyboard, and its title then ends in \"(paused)\". The close button and\n"
               "Alt+F4 save and end as F12 does, and so do Ctrl+C, Ctrl+Break and\n"
               "closing the console when it was started from one, and\n"
               "logging off or shutting down Windows.\n";
    return "\nKeys beyond the game's own: F12 saves and ends at once, Alt+Enter or F11\n"
           "switches fullscreen, PrintScreen or Scroll Lock (for desktops that take\n"
           "PrintScreen themselves) write the picture as trevlo3-0001.png (-0002, ...;\n"
           "never over a file) into the pictures folder's trevlo3 folder\n"
           "(XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures), or with --here into\n"
           "the current folder.\n"
           "A gamepad plays too: d-pad and left stick are the arrows, A is Space, B and\n"
           "Back are Esc, Start is Enter. The game pauses while another window has the\n"
           "keyboard, and its title then ends in \"(paused)\". The close button, SIGINT,\n"
           "SIGTERM and SIGHUP save and end as F12 does.\n";
}
} // namespace

// Expects a reason without a full stop or line end, as the parser writes them: "unknown option
// '--foo'" becomes "trevlo3: unknown option '--foo'; trevlo3 --help lists the options".
std::string refusal_line(const std::string& error) {
    return "trevlo3: " + error + "; trevlo3 --help lists the options\n";
}

// Reads the arguments from left to right and stops at the first one refused, giving nothing and
// the reason in `error`. Asking for --help does not end the reading, so a wrong argument after it
// is still refused.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // "--record=FILE" is the same as "--record FILE".
        const std::size_t equals = argument.find('=');
        // Without an equals sign `equals` is npos, and substr then gives the whole argument.
        const std::string_view name = argument.substr(0, equals);
        const OptionRow* row = argument.starts_with("-") ? find_option(name) : nullptr;
        if (row == nullptr) {
            error = argument.starts_with("-") ? "unknown option '" + std::string(name) + "'"
                                              : "unknown argument '" + std::string(argument) + "'";
            return std::nullopt;
        }
        std::string_view value;
        if (row->value_name.empty()) {
            // Even a bare "--help=" is refused: the sign alone counts as giving a value.
            if (equals != std::string_view::npos) {
                error = "option '" + std::string(name) + "' takes no value";
                return std::nullopt;
            }
        } else if (equals != std::string_view::npos) {
            // Only the first equals sign splits, so "--record=a=b" names the file "a=b". An empty
            // rest goes on to the row's function, which refuses it.
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next argument is the value whatever it looks like, even with a dash in front.
            // Moving `i` on keeps the loop from reading it again as an option.
            value = argv[++i];
        } else {
            error = "option '" + std::string(name) + "' needs " + std::string(row->value_name);
            return std::nullopt;
        }
        if (!row->apply(line, value, error)) return std::nullopt;
    }
    // Asked after the loop, when both fields are final, so the order of the two options does not
    // matter.
    if (!line.record_file.empty() && !line.play_file.empty()) {
        error = "options '--record' and '--play' exclude each other";
        return std::nullopt;
    }
    return line;
}

namespace {
// Before a first start the table's folder (the data folder of the installed game) may not be
// there yet, and no file in it can be compared with the table: the names are, with the links
// of the part that exists followed, so the output is refused now rather than once the
// folder is made and the window open.
Fault why_not_an_output_before_the_folder(const std::filesystem::path& name,
                                          const std::filesystem::path& table) {
    // The ordinary check comes first, and a fault it finds is final; the comparison of names below
    // only adds to it.
    if (const Fault fault = why_not_an_output(name, table)) return fault;
    std::error_code failed;
    // With the folder in place the check above has already settled the matter. A folder that
    // cannot be examined also ends here, without a refusal.
    if (std::filesystem::exists(table.parent_path(), failed) || failed) return {};
    // weakly_canonical follows links in the part that exists and tidies the rest as text, so
    // "data/new/../new/trevlo3.txt" and "data/new/trevlo3.txt" come out equal though "new" is not
    // there yet. A path it cannot resolve is not refused here.
    const std::filesystem::path output = std::filesystem::weakly_canonical(name, failed);
    if (failed) return {};
    const std::filesystem::path the_table = std::filesystem::weakly_canonical(table, failed);
    if (!failed && output == the_table) return Fault(FaultKind::is_the_table);
    return {};
}
} // namespace

// Checks the files the run would write, --record before --state, and gives the first fault found,
// worded with the option and the file name as typed. An empty Fault means that neither is refused.
// The --play file is left out, since it is only read.
Fault refused_output(const CommandLine& line, const std::filesystem::path& table) {
    const std::pair<std::string_view, const std::string*> outputs[] = {
        {"--record", &line.record_file}, {"--state", &line.state_file}};
    for (const auto& [option, file] : outputs) {
        // An empty name means that the option was not given.
        if (file->empty()) continue;
        if (const Fault fault = why_not_an_output_before_the_folder(*file, table))
            return fault.told_as(std::string(option) + " " + *file + ": " + fault.words() +
                                 "; nothing was written");
    }
    return {};
}

// Puts the help together from the table, with the texts for the given layout and system around it.
// Both are parameters, so the help of any system can be made on any other.
std::string usage_text(Layout layout, System system) {
    std::string text = "Usage: trevlo3 [OPTION]...\n"
                       "Trevlo 3: Vembrolaxis, a bouncing-ball arcade game over a night city.\n";
    text += files_text(layout, system);
    text += "\nOptions:\n";
    for (const OptionRow& row : OPTION_TABLE) {
        std::string left = option_column(row);
        if (left.size() < HELP_COLUMN)
            left.resize(HELP_COLUMN, ' ');
        else
            left += "  ";
        // A help of several lines goes on below, under its first line.
        std::string help(system == System::windows && !row.windows_help.empty() ? row.windows_help
                                                                                : row.help);
        // Each '\n' is followed by 26 blanks, and `at` then moves 27 characters on, past the line
        // end and the blanks. Without that step the search would find the same line end again and
        // never finish.
        for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at))
            help.insert(at + 1, HELP_COLUMN, ' '), at += HELP_COLUMN + 1;
        text += left + help + "\n";
    }
    text += keys_text(system);
    text += "\nExit status: 0 the game ended; 1 no window, a lost display, a recording the\n"
            "game does not follow, or a --record or --state file that could not be opened\n"
            "or written whole; 2 a command line refused (nothing was written); 4 the state\n"
            "trace reached --state-limit.\n";
    return text;
}

// The version is joined to the words around it by the compiler, so TREVLO_VERSION has to be a
// string literal, quotes included.
std::string version_text() {
    return "trevlo3 " TREVLO_VERSION "\n";
}

} // namespace trevlo
