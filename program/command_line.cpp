// The desktop program's options, one table row each: the parser and the usage text
// both read the table.
#include "program/command_line.h"

#include <array>
#include <string_view>

#ifndef TREVLO_VERSION
#error "TREVLO_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace trevlo {

namespace {
struct OptionRow {
    std::string_view name;       // "--help"
    std::string_view value_name; // empty for an option without a value
    std::string_view help;
    void (*apply)(CommandLine&, std::string_view value);
};

const std::array OPTION_TABLE = {
    OptionRow{"--help", "", "show this help and exit",
              [](CommandLine& c, std::string_view) { c.show_help = true; }},
    OptionRow{"--version", "", "show the version and exit",
              [](CommandLine& c, std::string_view) { c.show_version = true; }},
};

const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : OPTION_TABLE)
        if (row.name == name) return &row;
    return nullptr;
}
} // namespace

std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // "--record=FILE" is the same as "--record FILE".
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionRow* row = argument.starts_with("--") ? find_option(name) : nullptr;
        if (row == nullptr) {
            error = "unknown argument '" + std::string(argument) + "'";
            return std::nullopt;
        }
        std::string_view value;
        if (row->value_name.empty()) {
            if (equals != std::string_view::npos) {
                error = "option '" + std::string(name) + "' takes no value";
                return std::nullopt;
            }
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "option '" + std::string(name) + "' needs " + std::string(row->value_name);
            return std::nullopt;
        }
        row->apply(line, value);
    }
    return line;
}

std::string usage_text() {
    std::string text =
        "Usage: trevlo3 [OPTION]...\n"
        "Trevlo 3: Vembrolaxis, a bouncing-ball arcade game over a night city.\n"
        "The high scores and settings are kept in trevlo3.txt in the current folder.\n"
        "\nOptions:\n";
    for (const OptionRow& row : OPTION_TABLE) {
        std::string left = "  " + std::string(row.name);
        if (!row.value_name.empty()) left += " " + std::string(row.value_name);
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        text += left + std::string(row.help) + "\n";
    }
    return text;
}

std::string version_text() {
    return "trevlo3 " TREVLO_VERSION "\n";
}

} // namespace trevlo
