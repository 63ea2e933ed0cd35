// Keeping one file safe: its links followed only where the kernel would follow them, read
// without ever blocking, and replaced without ever losing the previous one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace trevlo {

// Whether the two names stand for one file: the same file where both exist (through links,
// hard links and other paths to the same folder), or the same name in the same folder where
// neither does yet (so an output would create the other).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The file the name finally stands for, or why it cannot be reached. A symbolic link is
// followed, through further links too, so that the link stays and its target gets the new
// text; but only where an open would follow it.
Fault resolve_links(std::filesystem::path& path);

// The file open for reading, closed however the load ends (a quick exit in a test throws).
struct ReadingFile {
    int fd = -1;
    ReadingFile() = default;
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;
    ~ReadingFile();

    // Why the file cannot be read, if it cannot (missing: it is not there; not_a_file: it is no
    // regular file). Only a regular file is read: a directory, a pipe or a device of that name
    // is not (a pipe would block start-up, a device never end). `path` has its links resolved
    // already; one planted meanwhile is not followed.
    Fault open(const std::filesystem::path& path);
    // The same, following links as any program would (for files other than the table).
    Fault open_following_links(const std::filesystem::path& path);

    // The size the file has now, in bytes.
    long long size() const;

    // Up to `most` bytes into `into`: how many came (0 at the end of the file), or why none.
    Result<std::size_t> read(char* into, std::size_t most);
    // Back to the start of the file, or why not.
    Fault rewind();
};

// Up to `most` bytes from the start of the regular file `path` (links followed), read without
// blocking: a pipe, a device or a folder is refused before a byte is read. A fault of the kind
// too_large when the file holds more than `most` bytes (`bytes` then holds the first `most`).
Fault read_regular_file(const std::filesystem::path& path, std::size_t most, std::string& bytes);

// An output file written from its start: one that does not exist yet is made, a regular file
// is emptied; anything else (a pipe, which would block without a reader, a device, a folder)
// and the file `table` (trevlo3.txt, by whatever name) are refused before a byte is written.
class WritingFile {
  public:
    WritingFile() = default;
    WritingFile(const WritingFile&) = delete;
    WritingFile& operator=(const WritingFile&) = delete;
    ~WritingFile();

    Fault open(const std::filesystem::path& name, const std::filesystem::path& table);
    bool is_open() const { return fd_ >= 0; }
    // Written in pieces as they fill; the first fault is held for finish().
    void write(std::string_view text);
    // Writes what is left and closes the file: the first fault, if there was one.
    Fault finish();

  private:
    // As a stdio stream would: a run killed midway loses no more than this.
    static constexpr std::size_t PIECE = 4096;
    void flush();
    int fd_ = -1;
    std::string pending_;
    Fault fault_;
};

// Why `name` may not be an output file: it is the file `table` (is_the_table), or it is there
// and no regular file (not_a_file). No fault when it may be written.
Fault why_not_an_output(const std::filesystem::path& name, const std::filesystem::path& table);

// A write beyond the file size limit (ulimit -f) fails with EFBIG and the program says so,
// instead of being killed by SIGXFSZ with half a file behind it.
void ignore_file_size_signal();

// The name of the whole copy an in-place save writes beside the file first: "<file>.save-copy".
std::filesystem::path copy_beside(const std::filesystem::path& target);

// The first line of a save's copy: the size and checksum of the table the copy is to replace,
// so that a later start can tell that table, or a torn one, from a table saved since.
std::string copy_header(std::string_view old_table);
// The same where the old table could not be read.
std::string copy_header_of_an_unread_table();
// The table a copy holds: what follows its first line (a copy of an older game has none).
std::string_view copy_table(std::string_view copy);
// Whether the copy's table is to be written over the file that now holds `current` (nullptr:
// it cannot be read): the copy's table is `whole`, and the file is torn or still the table the
// copy was made against. A file that is the copy's table, or a whole table saved since, keeps
// what it holds, and the copy is stale.
bool copy_wins(std::string_view copy, const std::string* current, bool (*whole)(std::string_view));

// After a save in place was cut off (a kill, a power cut): where copy_wins, the file was torn
// while being rewritten, or not yet touched, and the copy's table is written into it (in
// place again); a copy not whole was cut off before the file was touched, and one that lost
// to a table saved since is stale. Either way the copy goes. Does nothing where there is no
// copy, one that is no regular file of someone who could write the file, or one a save is
// writing now.
void take_copy_if_torn(const std::filesystem::path& target, bool (*whole)(std::string_view));

// Puts the text in place of the file `name` without ever losing the previous one: the text
// goes to a fresh file beside the target, reaches the disk, and only then takes the target's
// place, with the old file's mode, owner and group. Where the new file cannot have the old
// one's owner and group (another user's file, a group that is not ours), or the file has other
// hard links, the text is written into the file itself instead, after a whole copy of it has
// reached the disk beside it (copy_beside). Only a regular file we may write, or no file, is
// ever replaced. `target` is the file tried (the name with its links resolved).
Fault replace_file(std::string_view text, const std::filesystem::path& name,
                   std::filesystem::path& target);

// How long a save waits for another game's save into the same folder: a save takes
// milliseconds, or a second or two where its flush meets a busy disk; one that holds the
// folder longer is stuck (a game stopped in a debugger, a process frozen), and this game
// saves without it rather than not at all.
inline constexpr std::chrono::milliseconds SAVE_WAIT{3000};

// While held, no other game's save into the table's folder runs, so that a save's look at the
// file, its merge of the other games' scores and its replace are one step: two games ending
// at the same instant both keep their scores. It is a lock of the folder itself, which the
// rename that replaces the file leaves as it was (a lock of the old file would not hold: the
// next game opens the new one), and which leaves no file in the player's folder.
class SaveLock {
  public:
    SaveLock() = default;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock();

    // Waits at most `most` for the folder of `table` (its links followed as the save follows
    // them). Why it was not had: another save held it all that time, or the folder cannot be
    // locked (it cannot be opened, its file system has no locks).
    Fault take(const std::filesystem::path& table, std::chrono::milliseconds most = SAVE_WAIT);
    bool held() const { return handle_ != NONE; }

  private:
    static constexpr std::intptr_t NONE = -1;
    std::intptr_t handle_ = NONE; // POSIX: the folder's descriptor; Windows: a mutex's handle
};

// The same for a file of the program's own (window.conf): always a new file renamed over the
// old one, never through a link and never over anything but a regular file (not_a_file: the
// name is a link, a pipe, a device, a folder), which stays as it is.
Fault replace_own_file(std::string_view text, const std::filesystem::path& name);

// "trevlo3: cannot save FILE: REASON", in one write so that it stays one line.
void say_cannot_save(const std::filesystem::path& file, const Fault& reason) noexcept;

// One line (ending in a line end) about the file, where the lines of say_cannot_save go, in
// one write so that it stays one line.
void say_about_the_file(std::string_view line) noexcept;

// A line the player must see that had nowhere to go (Windows: a windowed game started
// without a console, from the Start menu or a double-click) waits to be shown in a message
// box. The window's host shows it once its window is gone (the program's ordinary end
// shows it too); elsewhere stderr always takes the line, and nothing ever waits.
bool lines_left_unsaid();
// Shows them and forgets them, waiting until the player has read them.
void show_unsaid_lines();

} // namespace trevlo
