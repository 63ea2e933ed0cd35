// Recording and playing back at the seam: the clock readings and the quick exit pass
// through the host; the keys are taken where a key poll returns them.
#include "record/recording_hosts.h"

#include <cstdio>
#include <cstdlib>

#include "platform/system.h"
#include "record/state_trace.h"
#include "world/running_screen.h"

namespace trevlo::record {

// Wraps a host so that a run can be written down or played back, with the program calling the same
// Host methods either way. RecordingHost lets the wrapped host act first and then writes what came
// of it, and finish adds the end line and closes the files. PlaybackHost answers key polls and
// clock readings from a Recording, each in order, and throws PlaybackFailed when the program asks
// for more than it holds. Both keep the number of the last returned poll and whether a picture was
// shown since, and this pair fixes the place of a quick exit.
std::string ended_early(std::int64_t played, std::int64_t recorded) {
    return "the playback ended after key poll " + std::to_string(played) +
           ", the recorded run after " + std::to_string(recorded) +
           ": the recording was made by another version of the game";
}

Result<std::unique_ptr<RecordingHost>> RecordingHost::open(Host& inner,
                                                           const std::string& record_file,
                                                           const std::string& state_file,
                                                           const std::filesystem::path& table) {
    std::unique_ptr<RecordingHost> host(new RecordingHost(inner));
    Recording start;
    // Done before either file is opened, so settings too big to record stop the run with no output
    // begun.
    if (!record_file.empty())
        if (Fault fault = current_settings_file(start)) return fault;
    // An empty name is no fault: the file stays closed, and the methods that write test is_open
    // first.
    auto open_file = [&table](const std::string& name, WritingFile& file) {
        const Fault fault = name.empty() ? Fault() : file.open(name, table);
        return fault ? fault.told_as("cannot write " + name + ": " + fault.words()) : fault;
    };
    if (Fault fault = open_file(record_file, host->record_)) return fault;
    if (Fault fault = open_file(state_file, host->state_)) return fault;
    host->record_name_ = record_file;
    host->state_name_ = state_file;
    if (host->record_.is_open()) {
        host->record_.write(recording_header(start.settings, start.settings_unusable));
    }
    return host;
}

RecordingHost::~RecordingHost() = default;

void RecordingHost::key_polled(KeyText& key) {
    // The wrapped host goes first because it may replace the key, as PlaybackHost does, and the
    // recording must hold the key the poll really returns.
    inner_.key_polled(key);
    if (!record_.is_open()) return;
    polls_returned_ = polls_made();
    picture_shown_since_poll_ = false;
    // Polls without a key leave no line; playback returns an empty key for any poll number it
    // finds no line for.
    if (!key.empty()) record_.write(key_line(polls_returned_, key));
}

// The trace line of a poll is the state when its picture is shown, as the
// headless replay writes it.
void RecordingHost::present(const ScreenBuffer& screen) {
    if (state_.is_open()) {
        line_.clear();
        // The poll this picture belongs to has not returned yet, hence the one added: after 14
        // polls the line says 15.
        append_state_line(line_, polls_made() + 1, running_screen_name());
        state_.write(line_);
    }
    picture_shown_since_poll_ = true;
    inner_.present(screen);
}

// A quick exit is asked for while the host takes events and acted on at the step
// right after: its place is known from the polls returned and the pictures shown.
void RecordingHost::note_quit() {
    // The request stays set once made, and a second quit line would make the recording unreadable,
    // so quit_noted_ lets one through.
    if (!record_.is_open() || quit_noted_ || !quick_exit_requested()) return;
    quit_noted_ = true;
    record_.write(quit_line({polls_returned_, picture_shown_since_poll_}));
}

void RecordingHost::pump_events() {
    inner_.pump_events();
    note_quit();
}

void RecordingHost::wait_until_us(std::int64_t t) {
    inner_.wait_until_us(t);
    note_quit();
}

double RecordingHost::seconds_since_midnight() {
    const double seconds = inner_.seconds_since_midnight();
    if (record_.is_open()) record_.write(clock_line(seconds));
    return seconds;
}

bool RecordingHost::finish() {
    bool ok = true;
    // Reports and goes on, so a recording that fails does not keep the state trace from being
    // closed.
    auto close = [&ok](WritingFile& file, const std::string& name, const char* what) {
        if (!file.is_open()) return;
        if (const Fault fault = file.finish()) {
            std::fprintf(stderr, "trevlo3: %s %s could not be written whole: %s\n", what,
                         name.c_str(), fault.words().c_str());
            ok = false;
        }
    };
    // Must come before the close; without this line parse_recording calls the recording
    // incomplete.
    if (record_.is_open()) record_.write(end_line(polls_returned_));
    close(record_, record_name_, "the recording");
    close(state_, state_name_, "the state trace");
    return ok;
}

void RecordingHost::end_program() {
    // The files have to be finished first, as the wrapped host does not come back. A failure is
    // told on stderr only.
    finish();
    inner_.end_program();
    std::abort(); // a host's end_program never returns
}

// The recording is held by reference and must outlive this host.
PlaybackHost::PlaybackHost(Host& inner, const Recording& recording, bool window)
    : inner_(inner), recording_(recording), window_(window) {}

PlaybackHost::~PlaybackHost() = default;

// Each poll returns the recorded key, whatever the type-ahead buffer holds.
void PlaybackHost::key_polled(KeyText& key) {
    inner_.key_polled(key);
    const Recording& r = recording_;
    polls_returned_ = polls_made();
    picture_shown_since_poll_ = false;
    // The last recorded poll itself is fine: with "end 120", poll 120 returns and 121 throws.
    if (polls_returned_ > r.polls)
        throw PlaybackFailed{"the program goes on past the recording's end (key poll " +
                             std::to_string(r.polls) +
                             "): the recording was made by another version of the game"};
    key = KeyText{};
    // next_key_ moves only on a match. With keys at polls 14 and 20, polls 15 to 19 return an
    // empty key while the second one waits.
    if (next_key_ < r.keys.size() && r.keys[next_key_].poll == polls_returned_)
        key = r.keys[next_key_++].key;
}

void PlaybackHost::present(const ScreenBuffer& screen) {
    picture_shown_since_poll_ = true;
    inner_.present(screen);
}

void PlaybackHost::pump_events() {
    inner_.pump_events();
    if (window_) drop_players_keys();
    const std::optional<RecordedQuit>& quit = recording_.quit;
    // Both halves must match: "quit 120" fires after poll 120 returns and before the next picture,
    // "quit 120 shown" at the first events taken after that picture.
    if (quit && quit->polls == polls_returned_ && quit->shown == picture_shown_since_poll_) {
        quit_as_recorded_ = true;
        request_quick_exit();
    }
}

void PlaybackHost::drop_players_keys() {
    KeyText key;
    while (type_ahead_pop(key)) {
        // The count is a member, so two Esc presses may arrive in different calls; another key
        // between them starts it again.
        escapes_in_a_row_ = key.is(ch::ESC) ? escapes_in_a_row_ + 1 : 0;
        if (escapes_in_a_row_ >= 2) request_quick_exit();
    }
}

double PlaybackHost::seconds_since_midnight() {
    // Running out is a failure because a made-up reading would take the run off the recorded
    // course.
    if (next_clock_ >= recording_.clocks.size())
        throw PlaybackFailed{"the program reads the clock more often than the recording holds (" +
                             std::to_string(recording_.clocks.size()) + " readings), at key poll " +
                             std::to_string(polls_made() + 1) +
                             ": the recording was made by another version of the game"};
    return recording_.clocks[next_clock_++];
}

void PlaybackHost::end_program() {
    // In a window the player may stop the playback (F12, Esc twice, the close button).
    const bool stopped_by_player = window_ && quick_exit_requested() && !quit_as_recorded_;
    // A run with too many polls has already thrown in key_polled, so a difference here means it
    // ended too soon.
    if (polls_returned_ != recording_.polls && !stopped_by_player)
        throw PlaybackFailed{ended_early(polls_returned_, recording_.polls)};
    // Calling an empty std::function throws, so a hook that was not set is skipped.
    if (before_end) before_end();
    inner_.end_program();
    std::abort();
}

} // namespace trevlo::record
