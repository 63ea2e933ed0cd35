// The pace log's lines: what happened and when.
#include "hosts/sdl/pace_log.h"

#include <cstdlib>

namespace trevlo {

void PaceLog::open_from_environment() {
    if (const char* log = std::getenv("TREVLO3_PACE_LOG")) file_.reset(std::fopen(log, "w"));
}

void PaceLog::note(const char* what, std::int64_t now_us) {
    if (file_) std::fprintf(file_.get(), "%s %lld\n", what, static_cast<long long>(now_us));
}

void PaceLog::flush() {
    if (file_) std::fflush(file_.get());
}

} // namespace trevlo
