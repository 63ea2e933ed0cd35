// Keeping one file safe: its links followed only where the kernel would follow them, read
// without ever blocking, and replaced without ever losing the previous one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace trevlo {

// Why a step failed, in the words of the line on stderr; empty when it worked.
using Fault = std::string;

// The system's words for an errno value.
Fault fault_of(int error);

inline constexpr std::string_view NOT_A_FILE = "it is not a regular file";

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

    // 0, or why the file cannot be read (an errno value; -1: not a regular file). Only a regular
    // file is read: a directory, a pipe or a device of that name is not (a pipe would block
    // start-up, a device never end). `path` has its links resolved already; one planted meanwhile
    // is not followed.
    int open(const std::filesystem::path& path);

    // Up to `most` bytes into `into`: how many came (0 at the end of the file) or -errno.
    long read(char* into, std::size_t most);
    // Back to the start of the file: 0, or why not (an errno value).
    int rewind();
};

// Puts the text in place of the file `name` without ever losing the previous one: the text
// goes to a fresh file beside the target, reaches the disk, and only then takes the target's
// place. Only a regular file we may write, or no file, is ever replaced. `target` is the file
// tried (the name with its links resolved).
Fault replace_file(std::string_view text, const std::filesystem::path& name,
                   std::filesystem::path& target);

// "trevlo3: cannot save FILE: REASON", in one write so that it stays one line.
void say_cannot_save(const std::filesystem::path& file, std::string_view reason) noexcept;

} // namespace trevlo
