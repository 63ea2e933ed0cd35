// The status line across the top row and the prompts on row 10.
#pragma once

namespace trevlo {

// Rewrites the status line, and the prompt that fits while the world stands still
// and the shake has settled. Changes nothing but the screen.
void DISPLAYTEXT();

// Prints 30 blanks over the prompt row (columns 26..55, where every prompt stands).
void blank_prompt_line();

} // namespace trevlo
