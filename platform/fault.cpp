// The game's own words for its faults, and the C library's faults as the system says them.
#include "platform/fault.h"

#include <cerrno>
#include <cstring>

namespace trevlo {

namespace {
constexpr std::string_view NOT_A_FILE = "it is not a regular file";
constexpr std::string_view IS_THE_TABLE = "it is the file of the high scores and settings";
constexpr std::string_view TOO_LARGE = "it is larger than the program reads";
constexpr std::string_view LINK_NOT_FOLLOWED =
    "it is a link made by another user in a shared folder, and such links are not followed";

// Kinds without a fixed phrase, such as missing or other, give an empty text, so a fault of those
// kinds needs the constructor that takes words.
std::string_view usual_words(FaultKind kind) {
    switch (kind) {
    case FaultKind::not_a_file:
        return NOT_A_FILE;
    case FaultKind::is_the_table:
        return IS_THE_TABLE;
    case FaultKind::too_large:
        return TOO_LARGE;
    case FaultKind::link_not_followed:
        return LINK_NOT_FOLLOWED;
    default:
        return "";
    }
}
} // namespace

// The words are copied into the fault's own string; the system number stays 0.
Fault::Fault(FaultKind kind) : kind_(kind), words_(usual_words(kind)) {}

Fault errno_fault(int error) {
    // EACCES, for example, becomes system_error, and its number still tells it apart.
    const FaultKind kind = error == ENOENT   ? FaultKind::missing
                           : error == EEXIST ? FaultKind::name_taken
                                             : FaultKind::system_error;
    // The text is copied at once, since a later strerror call may overwrite its buffer.
    return Fault::of_system(kind, error, std::strerror(error));
}

Fault out_of_memory() {
    // Passes ENOMEM itself, so the result doesn't depend on what errno holds; its kind is
    // system_error.
    return errno_fault(ENOMEM);
}

} // namespace trevlo
