// What keeping a file needs that is the same on every system: reading a small file whole,
// an output's pieces, the name of a save's copy.
#include "platform/file_keeping.h"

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

} // namespace trevlo
