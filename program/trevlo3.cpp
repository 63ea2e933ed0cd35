// The program in a window: read the command line, open the window, hand it to the
// game (through a recorder or a playback when asked), run the game.
#define SDL_MAIN_HANDLED
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "platform/folders.h"
#include "platform/host.h"
#include "program/command_line.h"
#include "program/program_system.h"
#include "record/recording.h"
#include "record/recording_hosts.h"
#include "shell/main.h"
#include "shell/settings_file.h"

namespace {

using trevlo::record::Recording;

// The installed program (the package's build) keeps one trevlo3.txt per player; the one in
// the build tree keeps it in the current folder, so tests, replays and recordings read the
// folder they run in.
#ifdef TREVLO_INSTALLED_LAYOUT
constexpr trevlo::Layout LAYOUT = trevlo::Layout::installed;
#else
constexpr trevlo::Layout LAYOUT = trevlo::Layout::build_tree;
#endif

bool in_data_folder(const trevlo::CommandLine& line) {
    return LAYOUT == trevlo::Layout::installed && !line.here;
}

// The trevlo3.txt this run would use, made or not; "" and the reason when there is none.
std::string settings_file_path(const trevlo::CommandLine& line, std::string& error) {
    std::string folder;
    if (in_data_folder(line)) {
        const trevlo::Result<std::string> found = trevlo::player_folder(trevlo::PlayerFolder::data);
        if (found.ok())
            folder = found.value();
        else
            error = found.fault().words();
    } else {
        std::error_code failed;
        folder = std::filesystem::current_path(failed).string();
        if (failed) error = "cannot name the current folder: " + failed.message();
    }
    return folder.empty() ? "" : trevlo::path_in_folder(folder, trevlo::SETTINGS_FILE_NAME);
}

// The game reads and writes trevlo3.txt in the folder it runs in: the data folder, made
// when missing, or the current folder.
bool enter_settings_folder(const trevlo::CommandLine& line, std::string& error) {
    if (!in_data_folder(line)) return true;
    const trevlo::Result<std::string> made = trevlo::make_player_folder(trevlo::PlayerFolder::data);
    if (!made.ok()) {
        error = made.fault().words();
        return false;
    }
    const std::string& folder = made.value();
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::u8path(folder), failed);
    if (failed) {
        error = "cannot enter the folder " + folder + ": " + failed.message();
        return false;
    }
    return true;
}

int print_where(const trevlo::CommandLine& line) {
    std::string error;
    const std::string path = settings_file_path(line, error);
    if (path.empty()) {
        std::fprintf(stderr, "trevlo3: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

// A playback runs in a fresh folder of its own holding the recording's trevlo3.txt,
// so the player's own file is never read or written; the folder goes at the end.
class PlaybackFolder {
  public:
    ~PlaybackFolder() { remove(); }

    bool enter(const Recording& recording, std::string& error) {
        path_ = trevlo::make_private_folder("trevlo3-play", error);
        if (path_.empty()) {
            error = "cannot make a folder for the playback: " + error;
            return false;
        }
        std::error_code failed;
        std::filesystem::current_path(std::filesystem::u8path(path_), failed);
        if (failed) {
            error = "cannot enter " + path_ + ": " + failed.message();
            return false;
        }
        const trevlo::Fault fault = trevlo::record::prepare_settings_file(recording);
        if (fault) error = fault.words();
        return !fault;
    }

    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
        path_.clear();
    }

  private:
    std::string path_;
};

// A file named on the command line as a full path, or "" for none named.
std::string absolute_or_none(const std::string& name) {
    std::error_code ignored;
    return name.empty() ? "" : std::filesystem::absolute(name, ignored).string();
}

// A command line that is not the program's: one line naming what is wrong, never the whole
// usage, which would push the reason off the screen.
int refuse(const std::string& why) {
    std::fputs(trevlo::refusal_line(why).c_str(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const bool from_console = trevlo::join_parent_console();
    std::string error;
    const std::optional<trevlo::CommandLine> line = trevlo::parse_command_line(argc, argv, error);
    if (!line) return refuse(error);
    if (line->show_help) {
        std::fputs(trevlo::usage_text(LAYOUT, trevlo::this_system()).c_str(), stdout);
        return 0;
    }
    if (line->show_version) {
        std::fputs(trevlo::version_text().c_str(), stdout);
        return 0;
    }
    if (line->show_where) return print_where(*line);
    trevlo::settle_in_the_file_folder(from_console);
    // The player's table, which no output may go over (a playback runs in another folder).
    std::error_code ignored;
    std::string no_table;
    std::filesystem::path table = settings_file_path(*line, no_table);
    if (table.empty()) table = std::filesystem::absolute(trevlo::SETTINGS_FILE_NAME, ignored);
    if (const trevlo::Fault refused = trevlo::refused_output(*line, table)) {
        std::fprintf(stderr, "trevlo3: %s\n", refused.words().c_str());
        return 2;
    }
    // A recording that cannot be played is refused before any window opens.
    std::optional<Recording> recording;
    if (!line->play_file.empty()) {
        recording.emplace();
        if (const trevlo::Fault fault =
                trevlo::record::read_recording(line->play_file, *recording)) {
            std::fprintf(stderr, "trevlo3: %s\n", fault.words().c_str());
            return 2;
        }
    }

    // Files named on the command line are where the player was, not in the data folder
    // or a playback's folder.
    const std::string record_file = absolute_or_none(line->record_file);
    const std::string state_file = absolute_or_none(line->state_file);
    if (!enter_settings_folder(*line, error)) {
        std::fprintf(stderr, "trevlo3: no folder for trevlo3.txt: %s\n", error.c_str());
        return 1;
    }

    trevlo::SdlHostOptions options;
    options.focus_pause = line->focus_pause;
    options.fullscreen = line->fullscreen;
    options.screenshots_in_pictures = !line->here;
    options.scale =
        line->whole_scale_only ? trevlo::ScaleRule::whole_only : trevlo::ScaleRule::sharp;
    trevlo::Result<std::unique_ptr<trevlo::SdlHost>> window_opened = trevlo::SdlHost::open(options);
    if (!window_opened.ok()) {
        std::fprintf(stderr, "trevlo3: cannot open a window: %s\n",
                     window_opened.fault().words().c_str());
        return 1;
    }
    std::unique_ptr<trevlo::SdlHost> window = std::move(window_opened.value());
    trevlo::Host* host = window.get();

    PlaybackFolder folder;
    std::optional<trevlo::record::PlaybackHost> playback;
    if (recording) {
        if (!folder.enter(*recording, error)) {
            std::fprintf(stderr, "trevlo3: %s\n", error.c_str());
            return 1;
        }
        playback.emplace(*host, *recording, true);
        playback->before_end = [&folder] { folder.remove(); };
        host = &*playback;
    }
    std::unique_ptr<trevlo::record::RecordingHost> recorder;
    if (!record_file.empty() || !state_file.empty()) {
        auto opened = trevlo::record::RecordingHost::open(*host, record_file, state_file, table,
                                                          line->state_limit);
        if (!opened.ok()) {
            std::fprintf(stderr, "trevlo3: %s\n", opened.fault().words().c_str());
            return 1;
        }
        recorder = std::move(opened.value());
        // A file not written whole, or a trace stopped at its limit, is in the status.
        recorder->before_end = [&window](int status) { window->end_with_status(status); };
        host = recorder.get();
    }

    trevlo::install_host(host);
    try {
        trevlo::run_program();
    } catch (const trevlo::record::PlaybackFailed& failed) {
        std::fprintf(stderr, "trevlo3: %s: %s\n", line->play_file.c_str(), failed.message.c_str());
        if (recorder) recorder->finish();
        return 1;
    }
}
