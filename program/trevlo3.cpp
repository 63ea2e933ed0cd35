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
#include "platform/host.h"
#include "program/command_line.h"
#include "program/program_system.h"
#include "record/recording.h"
#include "record/recording_hosts.h"
#include "shell/main.h"

namespace {

using trevlo::replay::Recording;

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
        return trevlo::replay::prepare_settings_file(recording, error);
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

int refuse(const std::string& why) {
    std::fprintf(stderr, "trevlo3: %s\n%s", why.c_str(), trevlo::usage_text().c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const bool from_console = trevlo::join_parent_console();
    std::string error;
    const std::optional<trevlo::CommandLine> line = trevlo::parse_command_line(argc, argv, error);
    if (!line) return refuse(error);
    if (line->show_help) {
        std::fputs(trevlo::usage_text().c_str(), stdout);
        return 0;
    }
    if (line->show_version) {
        std::fputs(trevlo::version_text().c_str(), stdout);
        return 0;
    }
    trevlo::settle_in_the_file_folder(from_console);
    // A recording that cannot be played is refused before any window opens.
    std::optional<Recording> recording;
    if (!line->play_file.empty()) {
        recording.emplace();
        if (!trevlo::replay::read_recording(line->play_file, *recording, error)) {
            std::fprintf(stderr, "trevlo3: %s\n", error.c_str());
            return 2;
        }
    }

    trevlo::SdlHostOptions options;
    options.focus_pause = line->focus_pause;
    options.fullscreen = line->fullscreen;
    std::unique_ptr<trevlo::SdlHost> window = trevlo::SdlHost::open(error, options);
    if (!window) {
        std::fprintf(stderr, "trevlo3: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    trevlo::Host* host = window.get();
    // Files named on the command line are where the player was, not in a playback's folder.
    std::error_code ignored;
    const std::string record_file =
        line->record_file.empty() ? ""
                                  : std::filesystem::absolute(line->record_file, ignored).string();
    const std::string state_file =
        line->state_file.empty() ? ""
                                 : std::filesystem::absolute(line->state_file, ignored).string();

    PlaybackFolder folder;
    std::optional<trevlo::replay::PlaybackHost> playback;
    if (recording) {
        if (!folder.enter(*recording, error)) {
            std::fprintf(stderr, "trevlo3: %s\n", error.c_str());
            return 1;
        }
        playback.emplace(*host, *recording, true);
        playback->before_end = [&folder] { folder.remove(); };
        host = &*playback;
    }
    std::unique_ptr<trevlo::replay::RecordingHost> recorder;
    if (!record_file.empty() || !state_file.empty()) {
        recorder = trevlo::replay::RecordingHost::open(*host, record_file, state_file, error);
        if (!recorder) {
            std::fprintf(stderr, "trevlo3: %s\n", error.c_str());
            return 1;
        }
        host = recorder.get();
    }

    trevlo::install_host(host);
    try {
        trevlo::run_program();
    } catch (const trevlo::replay::PlaybackFailed& failed) {
        std::fprintf(stderr, "trevlo3: %s: %s\n", line->play_file.c_str(), failed.message.c_str());
        if (recorder) recorder->finish();
        return 1;
    }
}
