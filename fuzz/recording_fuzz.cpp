// libFuzzer on recordings: any bytes are read without a fault, and a recording that
// reads is written again line by line into the same recording.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/recording.h"

using trevlo::record::Recording;

namespace {
// Lines go out grouped by kind, clocks before keys, with the quit line only if there is one and
// the end line last. The order may differ from the input's, so the round trip is judged by same()
// on the parsed fields, not on bytes.
std::string written(const Recording& r) {
    std::string text = trevlo::record::recording_header(r.settings, r.settings_unusable);
    for (double c : r.clocks) text += trevlo::record::clock_line(c);
    for (const auto& k : r.keys) text += trevlo::record::key_line(k.poll, k.key);
    if (r.quit) text += trevlo::record::quit_line(*r.quit);
    return text + trevlo::record::end_line(r.polls);
}

bool same(const Recording& a, const Recording& b) {
    if (a.settings != b.settings || a.settings_unusable != b.settings_unusable ||
        a.clocks != b.clocks || a.polls != b.polls)
        return false;
    // Equal sizes must be settled first, since the loop indexes b.keys by a's count.
    if (a.keys.size() != b.keys.size() || a.quit.has_value() != b.quit.has_value()) return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].poll != b.keys[i].poll || !(a.keys[i].key == b.keys[i].key)) return false;
    // Both have a quit or neither does by now, so testing a alone makes both dereferences valid.
    return !a.quit || (a.quit->polls == b.quit->polls && a.quit->shown == b.quit->shown);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Recording first;
    if (const trevlo::Fault fault = trevlo::record::parse_recording(text, first)) {
        if (fault.words().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    Recording again;
    // The parse runs first, so same() sees a second recording only if its text was accepted.
    if (trevlo::record::parse_recording(written(first), again) || !same(first, again)) std::abort();
    return 0;
}
