// Writing "trevlo3.txt": the file of defaults, the current table, and SAVEDATA, which the
// quick exit calls; what the load decided about the file is kept here.
#include <charconv>
#include <new>
#include <string_view>

#include "platform/file_keeping.h"
#include "shell/program_run.h"
#include "shell/settings_file.h"
#include "shell/settings_shared.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace settings {

FileFate& file_fate() {
    return this_run().settings_file;
}

void keep(const std::filesystem::path& file, Fault because) {
    FileFate& fate = file_fate();
    fate.state = FileState::kept;
    fate.kept_file = file;
    fate.kept_because = std::move(because);
}

} // namespace settings

using namespace settings;

namespace {

namespace fs = std::filesystem;

// The whole text is made in memory first; it never exceeds a few hundred bytes.
struct FileText {
    // 16 names of 16, 16 scores of at most 6, four 16-bit settings and SLOW, each with CR LF.
    static constexpr std::size_t CAPACITY = 16 * (16 + 2) + 16 * (6 + 2) + 4 * 7 + 11 + 2;
    char bytes[CAPACITY]{};
    std::size_t size = 0;

    void add(std::string_view text) {
        for (char c : text)
            if (size < CAPACITY) bytes[size++] = c;
    }
    void add_number(std::int64_t value) {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, value);
        add({digits, static_cast<std::size_t>(done.ptr - digits)});
    }
    void end_line() { add("\r\n"); }
    std::string_view view() const { return {bytes, size}; }
};

void add_settings_line(FileText& text, const Settings& settings) {
    text.add_number(settings.cheat);
    text.add(",");
    text.add_number(settings.qon);
    text.add(",");
    text.add_number(settings.shakeon);
    text.add(",");
    text.add_number(settings.slow);
    text.add(",");
    text.add_number(settings.windowon);
    text.end_line();
}

// The file of defaults keeps its names at their nine characters, not filled to 16.
FileText defaults_text() {
    FileText text;
    for (int i = 1; i <= S.size; ++i) {
        text.add(DEFAULT_NAME);
        text.end_line();
        text.add_number(default_score(i));
        text.end_line();
    }
    add_settings_line(text, DEFAULT_SETTINGS);
    return text;
}

FileText current_text() {
    FileText text;
    for (int i = 1; i <= S.size; ++i) {
        text.add(S[i].N.view());
        text.end_line();
        text.add_number(S[i].S);
        text.end_line();
    }
    add_settings_line(text, Settings{CHEAT, QON, SHAKEON, SLOW, WINDOWON});
    return text;
}

// The quick exit ends quietly whatever happens, so nothing is thrown from here; a save that
// cannot happen says so in one line on stderr and leaves the old file whole.
void replace_or_say_why_not(const FileText& text) noexcept {
    fs::path target = SETTINGS_FILE_NAME;
    Fault fault;
    try {
        fault = replace_file(text.view(), SETTINGS_FILE_NAME, target);
    } catch (const std::bad_alloc&) {
        fault = out_of_memory();
    } catch (...) {
        fault = Fault(FaultKind::other, "an unexpected error");
    }
    if (fault) say_cannot_save(target, fault);
}

} // namespace

void MISSINGDATA() {
    replace_or_say_why_not(defaults_text());
}

void SAVEDATA() {
    const FileFate& fate = file_fate();
    switch (fate.state) {
    case FileState::loading: // the player has changed nothing yet, and the file is whole
        return;
    case FileState::kept:
        say_cannot_save(fate.kept_file, fate.kept_because);
        return;
    case FileState::replaceable:
        replace_or_say_why_not(current_text());
        return;
    }
}

} // namespace trevlo
