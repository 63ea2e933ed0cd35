// libFuzzer on user-dirs.dirs: any text gives an absolute pictures folder of one line, without
// a slash at its end; the folder written as the file's one line reads back as itself; and a
// line added at the end wins, as a shell reading the file would keep the last.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/folders.h"

namespace {

const std::string HOME = "/home/player";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "user_dirs_fuzz: %s\n", what);
    std::abort();
}

// The file's line for `folder`, with what a shell would read otherwise escaped.
std::string line_for(const std::string& folder) {
    std::string line = "XDG_PICTURES_DIR=\"";
    for (char c : folder) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') line += '\\';
        line += c;
    }
    return line + "\"\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string folder = trevlo::pictures_folder_in_user_dirs(text, HOME);
    if (folder.empty() || folder.front() != '/') fail("a pictures folder that is not absolute");
    if (folder.size() > 1 && folder.back() == '/') fail("a pictures folder ending in a slash");
    if (folder.find('\n') != std::string::npos) fail("a pictures folder of two lines");
    if (trevlo::pictures_folder_in_user_dirs(line_for(folder), HOME) != folder)
        fail("the folder written as a line reads as another");
    if (trevlo::pictures_folder_in_user_dirs(text + "\nXDG_PICTURES_DIR=\"$HOME/Last\"\n", HOME) !=
        HOME + "/Last")
        fail("a line at the end does not win");
    return 0;
}
