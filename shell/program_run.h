// One run of the program: everything that lives as long as a run does, beside the world's
// globals. run_program makes one and the routines reach it through this_run(), so a new run
// finds everything as a fresh start of the program would, because it is new.
#pragma once

#include "picture/text_cursor.h"
#include "platform/services.h"
#include "shell/score_entry.h"
#include "shell/settings_shared.h"

namespace trevlo {

class ProgramRun {
  public:
    // The run under way from here until it ends; a run made inside another (a test's
    // run_program) gives the outer one back when it ends.
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    Services services;
    TextCursor text;
    settings::FileFate settings_file;
    EntrySetAside score_entry;

  private:
    ProgramRun* outer_;
};

// The run under way. Every routine that keeps state beyond the world's globals finds it
// here; there is always one while the game's routines run.
ProgramRun& this_run();

} // namespace trevlo
