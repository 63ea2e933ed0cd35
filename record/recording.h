// Recorded runs: a small text file holding what a run of the program took in from
// outside (the settings file it began with, the clock readings, which seed the
// random numbers, the keys of the key polls and a quick exit), enough to play it
// back exactly, in a window or headless.
//
//   trevlo3 recording 1
//   settings "'Qorvu!!!\r\n31\r\n..."     the trevlo3.txt the run began with, or: settings none
//                                       (there was none), or: settings unusable (there was
//                                       one the game could not use: it kept it)
//   clock 36012.503881                  a clock reading, in the order they were made
//   key 14 Enter                        the key that key poll 14 returned
//   quit 120 shown                      F12, the close button or a signal, after key
//                                       poll 120 returned (and, with "shown", once the
//                                       next poll's picture was shown)
//   end 120                             the run ended after 120 key polls
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/keyboard.h"

namespace trevlo::record {

struct RecordedKey {
    std::int64_t poll = 0;
    KeyText key;
};

// Where a quick exit came: after `polls` key polls had returned, and whether the
// picture of the next poll had been shown.
struct RecordedQuit {
    std::int64_t polls = 0;
    bool shown = false;
};

struct Recording {
    std::optional<std::string> settings; // the file's bytes; none when there was none
    bool settings_unusable = false;      // there was one, which the game could not read
    std::vector<double> clocks;
    std::vector<RecordedKey> keys;
    std::optional<RecordedQuit> quit;
    std::int64_t polls = 0; // key polls the run made
};

// The lines of a recording, written as the run goes.
std::string recording_header(const std::optional<std::string>& settings, bool unusable = false);
std::string clock_line(double seconds);
std::string key_line(std::int64_t poll, const KeyText& key);
std::string quit_line(const RecordedQuit& quit);
std::string end_line(std::int64_t polls);

// Reads a whole recording; a damaged or cut-short one gives a fault that says where. Only a
// regular file is read (a pipe or a device is refused at once), and one too big for a
// recording (too_large), or not starting as one, before it is read any further.
Fault parse_recording(std::string_view text, Recording& out);
Fault read_recording(const std::string& path, Recording& out);

// trevlo3.txt in the current folder as the game's load will find it: its bytes (`settings`),
// nothing (none there), or `unusable` (there, but not a file the load can read). A fault of the
// kind too_large for a file too big to keep in a recording.
Fault current_settings_file(Recording& start);

// Puts the recording's trevlo3.txt into the current folder: its bytes, no file where the
// recorded run had none, or one the load cannot use (a folder of that name) where the recorded
// run had such a file.
Fault prepare_settings_file(const Recording& recording);

} // namespace trevlo::record
