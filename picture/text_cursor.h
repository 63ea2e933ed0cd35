// Where the next character prints on the 80x30 grid, and in which colour: the run of the
// program under way keeps it (shell/program_run.h).
#pragma once

namespace trevlo {

struct TextCursor {
    int row = 1;
    int column = 1;
    int colour = 15;
};

// The text cursor of the run under way (defined with the run, in shell/program_run.cpp).
TextCursor& text_cursor();

} // namespace trevlo
