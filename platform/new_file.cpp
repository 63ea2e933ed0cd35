// What making a new file is the same for on every system: the screenshot's first free name.
#include <cstdio>

#include "platform/new_file.h"

namespace trevlo {

Result<std::string> save_screenshot(int folder, std::string_view png) {
    if (png.empty()) return Fault(FaultKind::other, "libpng could not make the picture");
    for (int number = 1; number <= 9999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "trevlo3-%04d.png", number);
        // Made new: a file that exists, even one made a moment ago by another program, stays.
        const Fault fault = write_new_file(folder, candidate, png);
        if (fault == FaultKind::name_taken) continue;
        if (fault)
            return fault.told_as(std::string("cannot write ") + candidate + ": " + fault.words());
        return std::string(candidate);
    }
    return Fault(FaultKind::name_taken, "trevlo3-0001.png to trevlo3-9999.png all exist");
}

} // namespace trevlo
