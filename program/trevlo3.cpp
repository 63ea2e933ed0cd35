// The program in a window: read the command line, open the window, hand it to the
// game (through a recorder or a playback when asked), run the game.
#define SDL_MAIN_HANDLED
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "platform/host.h"
#include "program/command_line.h"
#include "record/recording.h"
#include "record/recording_hosts.h"
#include "shell/main.h"
#include "shell/settings_file.h"

namespace {

using trevlo::replay::Recording;

// A playback runs in a fresh folder of its own holding the recording's trevlo3.txt,
// so the player's own file is never read or written; the folder goes at the end.
class PlaybackFolder {
  public:
    ~PlaybackFolder() { remove(); }

    bool enter(const Recording& recording, std::string& error) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/trevlo3-play.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a folder for the playback: " + std::string(std::strerror(errno));
            return false;
        }
        path_ = pattern;
        if (::chdir(path_.c_str()) != 0) {
            error = "cannot enter " + path_ + ": " + std::strerror(errno);
            return false;
        }
        return trevlo::replay::prepare_settings_file(recording, error);
    }

    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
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
    // The player's table, which no output may go over (a playback runs in another folder).
    std::error_code ignored;
    const std::filesystem::path kept =
        std::filesystem::absolute(trevlo::SETTINGS_FILE_NAME, ignored);
    if (const std::string refused = trevlo::refused_output(*line, kept); !refused.empty()) {
        std::fprintf(stderr, "trevlo3: %s\n", refused.c_str());
        return 2;
    }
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
    const std::string record_file =
        line->record_file.empty() ? "" : std::filesystem::absolute(line->record_file, ignored);
    const std::string state_file =
        line->state_file.empty() ? "" : std::filesystem::absolute(line->state_file, ignored);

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
        recorder = trevlo::replay::RecordingHost::open(*host, record_file, state_file, error, kept);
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
