// What the services keep while the program runs: the pace of the presents, the key polls
// counted, the F12 trap, the type-ahead buffer and the generator behind RND. A run of the
// program holds one (shell/program_run.h), so a new run finds them as start-up leaves them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/system.h"

namespace trevlo {

// The schedule of the presents (FRAME_FLOOR_US) and the key polls made.
struct Pace {
    std::int64_t polls = 0;
    // The deadline of the next present, once the first picture is shown.
    std::int64_t next_present_us = 0;
    bool presented_once = false;
    // Set by a pause that slept on to the next present's deadline, so the poll after it
    // presents at once, as on time, however late that one wait woke.
    bool pause_slept_to_present = false;
};

// The F12 trap and the save while playing: what is armed, and a quick exit asked for.
struct QuickExitTrap {
    QuickExitHandler handler = nullptr;
    SaveHandler save = nullptr;
    bool pending = false;
};

// The keys waiting to be polled: a ring, oldest at `first`.
struct TypeAhead {
    std::array<KeyText, TYPE_AHEAD_SIZE> ring{};
    int first = 0;
    int count = 0;
};

struct Services {
    Pace pace;
    QuickExitTrap trap;
    TypeAhead type_ahead;
    Pcg32 generator;
};

// The services of the run under way (defined with the run, in shell/program_run.cpp).
Services& services();
// The same, or nullptr between runs: for what a host may hear at any moment (the display
// lost before the run starts), which nothing acts on outside a run.
Services* services_if_any();

} // namespace trevlo
