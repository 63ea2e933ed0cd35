// Hosts that wrap another host: one records the run (and writes its state trace),
// one plays a recording back. Both pass pictures, events and time through to the
// host they wrap, so the same two work on a window and headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_keeping.h"
#include "platform/host.h"
#include "record/recording.h"
#include "shell/settings_file.h"

namespace trevlo::record {

// Thrown when the program asks for more than the recording holds, or runs past
// its end: the recording was made by another version of the game.
struct PlaybackFailed {
    std::string message;
};

// What a playback that ended before the recorded run did says.
std::string ended_early(std::int64_t played, std::int64_t recorded);

class RecordingHost final : public Host {
  public:
    // Either file may be "" (not wanted). Reads trevlo3.txt of the current folder
    // into the recording at once. Why not, when a file cannot be opened: it is no regular
    // file (not_a_file), or it is `table` (the player's trevlo3.txt) by whatever name
    // (is_the_table).
    static Result<std::unique_ptr<RecordingHost>>
    open(Host& inner, const std::string& record_file, const std::string& state_file,
         const std::filesystem::path& table = SETTINGS_FILE_NAME);
    ~RecordingHost() override;

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override { return inner_.now_us(); }
    void wait_until_us(std::int64_t t) override;
    double seconds_since_midnight() override;
    void key_polled(KeyText& key) override;
    [[noreturn]] void end_program() override;

    // Writes the end of the recording and closes the files; false (said on stderr)
    // when something could not be written. end_program does it itself.
    bool finish();

  private:
    explicit RecordingHost(Host& inner) : inner_(inner) {}
    void note_quit();

    Host& inner_;
    WritingFile record_, state_;
    std::string record_name_, state_name_;
    std::int64_t polls_returned_ = 0;
    bool picture_shown_since_poll_ = false;
    bool quit_noted_ = false;
    std::string line_;
};

class PlaybackHost final : public Host {
  public:
    // In a window (`window`), the player's keys are dropped, but Esc twice in a row
    // stops the playback as F12 and the close button do.
    PlaybackHost(Host& inner, const Recording& recording, bool window);
    ~PlaybackHost() override;

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override { return inner_.now_us(); }
    void wait_until_us(std::int64_t t) override { inner_.wait_until_us(t); }
    double seconds_since_midnight() override;
    void key_polled(KeyText& key) override;
    [[noreturn]] void end_program() override;

    // Key polls returned so far.
    std::int64_t polls_played() const { return polls_returned_; }

    // Runs before the wrapped host ends the program (a window's host never returns).
    std::function<void()> before_end;

    // Ends the program; a run that ends before the recorded one did (and was not stopped by
    // the player in a window) throws PlaybackFailed instead.

  private:
    void drop_players_keys();

    Host& inner_;
    const Recording& recording_;
    bool window_;
    std::size_t next_clock_ = 0, next_key_ = 0;
    std::int64_t polls_returned_ = 0;
    bool picture_shown_since_poll_ = false;
    int escapes_in_a_row_ = 0;
    bool quit_as_recorded_ = false;
};

} // namespace trevlo::record
