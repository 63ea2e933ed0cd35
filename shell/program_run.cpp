// The run under way, and what the rooms below the shell see of it.
#include "shell/program_run.h"

#include <cstdio>
#include <cstdlib>

namespace trevlo {

namespace {
ProgramRun* run_under_way = nullptr;
} // namespace

ProgramRun::ProgramRun() : outer_(run_under_way) {
    run_under_way = this;
}

ProgramRun::~ProgramRun() {
    run_under_way = outer_;
}

ProgramRun& this_run() {
    if (run_under_way == nullptr) {
        // A routine of the game called with no run made: a fault of the caller, not the player's.
        std::fputs("trevlo3: the game's routines ran outside a run of the program\n", stderr);
        std::abort();
    }
    return *run_under_way;
}

Services& services() {
    return this_run().services;
}

Services* services_if_any() {
    return run_under_way != nullptr ? &run_under_way->services : nullptr;
}

TextCursor& text_cursor() {
    return this_run().text;
}

} // namespace trevlo
