// A save's temporary names: made and read back the same way on every system.
#include "platform/temporary_names.h"

#include <charconv>

namespace trevlo {

namespace {

constexpr std::string_view TEMPORARY_MARK = ".tmp-";

// The number at the front of `text` as a save writes it (digits, no sign, no leading zero),
// taken off it; false if there is none or it is too long.
bool take_digits(std::string_view& text, long& value) {
    if (text.empty() || text.front() < '1' || text.front() > '9') return false;
    const auto done = std::from_chars(text.data(), text.data() + text.size(), value);
    if (done.ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(done.ptr - text.data()));
    return true;
}

} // namespace

std::string temporary_suffix(long process, unsigned count) {
    return std::string(TEMPORARY_MARK) + std::to_string(process) + "-" + std::to_string(count);
}

long temporary_maker(std::string_view name, std::string_view file_name) {
    if (!name.starts_with(file_name)) return 0;
    name.remove_prefix(file_name.size());
    if (!name.starts_with(TEMPORARY_MARK)) return 0;
    name.remove_prefix(TEMPORARY_MARK.size());
    long process = 0, count = 0;
    if (!take_digits(name, process) || !name.starts_with('-')) return 0;
    name.remove_prefix(1);
    if (!take_digits(name, count) || !name.empty()) return 0;
    return process;
}

void remove_stray_temporaries(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string file_name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        const long maker = temporary_maker(name, file_name);
        if (maker != 0 && entry->is_regular_file(ignored) && !entry->is_symlink(ignored))
            remove_if_abandoned(entry->path(), maker);
    }
}

} // namespace trevlo
