// libFuzzer on the game's command line, the input split at NUL bytes into the arguments: a
// line is refused with a reason, or every option in it is one the usage text lists, given as
// that option is given (a value where it takes one, none where not), and the options it
// gave, written as a command line again, read the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "program/command_line.h"

using trevlo::CommandLine;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "command_line_fuzz: %s\n", what);
    std::abort();
}

// The options the usage text lists ("  -h, --help ...", "      --record FILE ..."): every
// name, and those of them that take a value.
struct Listed {
    std::set<std::string> names, with_value;

    Listed() {
        std::istringstream text(
            trevlo::usage_text(trevlo::Layout::installed, trevlo::System::posix));
        for (std::string line; std::getline(text, line);) {
            const std::size_t start = line.find_first_not_of(' ');
            if (start == std::string::npos || start < 2 || line[start] != '-') continue;
            std::istringstream words(line);
            std::string word, last;
            bool more = false;
            while ((more = static_cast<bool>(words >> word)) && word.starts_with("-")) {
                if (word.ends_with(",")) word.pop_back();
                names.insert(word);
                last = word;
            }
            // A value's name is in capitals (FILE, HOW); the help starts in small letters.
            if (more && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
                with_value.insert(last);
        }
        if (names.size() < 10 || !with_value.contains("--record"))
            fail("the usage text lists no options");
    }
};

const Listed& listed() {
    static const Listed options;
    return options;
}

// Every argument of an accepted line, option by option as the usage text describes them.
void check_given_as_listed(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::size_t equals = arg.find('=');
        const std::string name(arg.substr(0, equals));
        if (!listed().names.contains(name)) fail("a line with an option the usage does not list");
        const bool takes_value = listed().with_value.contains(name);
        if (!takes_value && equals != std::string_view::npos) fail("a value given to a flag");
        if (takes_value && equals == std::string_view::npos && ++i >= args.size())
            fail("an option without its value");
    }
}

std::vector<std::string> written(const CommandLine& c) {
    std::vector<std::string> args = {"trevlo3"};
    const std::pair<bool, const char*> flags[] = {{c.show_help, "--help"},
                                                  {c.show_version, "--version"},
                                                  {c.show_where, "--where"},
                                                  {c.here, "--here"},
                                                  {!c.focus_pause, "--no-focus-pause"},
                                                  {c.whole_scale_only, "--scale=whole"},
                                                  {c.fullscreen == true, "--fullscreen"},
                                                  {c.fullscreen == false, "--window"}};
    for (const auto& [given, option] : flags)
        if (given) args.push_back(option);
    const std::pair<const std::string*, const char*> files[] = {
        {&c.record_file, "--record"}, {&c.play_file, "--play"}, {&c.state_file, "--state"}};
    for (const auto& [file, option] : files) {
        if (file->empty()) continue;
        args.push_back(option);
        args.push_back(*file);
    }
    return args;
}

bool same(const CommandLine& a, const CommandLine& b) {
    return a.show_help == b.show_help && a.show_version == b.show_version &&
           a.show_where == b.show_where && a.here == b.here && a.focus_pause == b.focus_pause &&
           a.whole_scale_only == b.whole_scale_only && a.fullscreen == b.fullscreen &&
           a.record_file == b.record_file && a.play_file == b.play_file &&
           a.state_file == b.state_file;
}

std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return trevlo::parse_command_line(static_cast<int>(args.size()), argv.data(), error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = arguments_of("trevlo3", data, size);
    std::string error;
    const std::optional<CommandLine> line = parse(args, error);
    if (!line) {
        if (error.empty()) fail("a refusal without its reason");
        return 0;
    }
    check_given_as_listed(args);
    if (!line->record_file.empty() && !line->play_file.empty()) fail("both --record and --play");
    std::string again_error;
    const std::optional<CommandLine> again = parse(written(*line), again_error);
    if (!again || !same(*again, *line)) fail("the options written again read otherwise");
    return 0;
}
