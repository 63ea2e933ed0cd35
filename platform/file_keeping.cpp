// What keeping a file needs that is the same on every system: reading a small file whole,
// an output's pieces, the name of a save's copy.
#include "platform/file_keeping.h"

#include <charconv>
#include <cstdint>

namespace trevlo {

Fault read_regular_file(const std::filesystem::path& path, std::size_t most, std::string& bytes) {
    bytes.clear();
    ReadingFile file;
    if (Fault refused = file.open_following_links(path)) return refused;
    char piece[1 << 16];
    for (;;) {
        // A file larger than its limit, or one that grows while it is read, is read no further
        // than the limit and a byte: that byte tells it too large.
        const std::size_t room = most - bytes.size();
        const Result<std::size_t> got = file.read(piece, std::min(sizeof piece, room + 1));
        if (!got.ok()) return got.fault();
        if (got.value() == 0) return {};
        bytes.append(piece, std::min(got.value(), room));
        if (got.value() > room) return Fault(FaultKind::too_large);
    }
}

// Written in pieces; each system writes a piece in its own way (flush).
void WritingFile::write(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= PIECE) flush();
}

std::filesystem::path copy_beside(const std::filesystem::path& target) {
    std::filesystem::path copy = target;
    copy += ".save-copy";
    return copy;
}

namespace {

constexpr std::string_view COPY_MARK = "trevlo3 save copy over ";
constexpr std::string_view UNREAD = "an unread table";
constexpr std::string_view LINE_END = "\r\n";

// FNV-1a: enough to tell one table from another, the same on every system.
std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

// What the copy's first line says of the old table: "SIZE CHECKSUM", "an unread table",
// or nothing for a copy without one.
std::string_view copy_says(std::string_view copy) {
    if (!copy.starts_with(COPY_MARK)) return {};
    const std::size_t end = copy.find(LINE_END);
    if (end == std::string_view::npos) return {};
    return copy.substr(COPY_MARK.size(), end - COPY_MARK.size());
}

} // namespace

std::string copy_header(std::string_view old_table) {
    char hex[17] = {};
    const auto done = std::to_chars(hex, hex + 16, checksum(old_table), 16);
    return std::string(COPY_MARK) + std::to_string(old_table.size()) + " " +
           std::string(hex, done.ptr) + std::string(LINE_END);
}

std::string copy_header_of_an_unread_table() {
    return std::string(COPY_MARK) + std::string(UNREAD) + std::string(LINE_END);
}

std::string_view copy_table(std::string_view copy) {
    const std::string_view says = copy_says(copy);
    if (says.empty()) return copy;
    return copy.substr(COPY_MARK.size() + says.size() + LINE_END.size());
}

bool copy_wins(std::string_view copy, const std::string* current, bool (*whole)(std::string_view)) {
    const std::string_view table = copy_table(copy);
    if (!whole(table)) return false;
    if (current == nullptr) return true;
    if (*current == table) return false;
    const std::string_view says = copy_says(copy);
    // A copy of an older game says nothing of the table it replaces: it wins, as it did then.
    if (says.empty()) return true;
    const std::string old_table = says == UNREAD ? std::string() : copy_header(*current);
    if (!old_table.empty() && copy_says(old_table) == says) return true; // not yet touched
    // A whole table that is neither was saved after the copy was made.
    return !whole(*current);
}

} // namespace trevlo
