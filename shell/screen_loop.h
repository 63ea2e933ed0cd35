// What every screen outside a game shares: the caption and rain step that open a pass, the
// pause and key poll that close it, and the score field of the high-score tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "picture/text.h"
#include "platform/keyboard.h"

namespace trevlo {

// Counting steps of the pause in every pass of a screen; it paces the rain behind the text.
constexpr std::int32_t SCREEN_PAUSE = 30000;

// The screens print everything from this column, their caption on CAPTION_ROW.
constexpr int SCREEN_COLUMN = 29;
constexpr int CAPTION_ROW = 9;

// Text from column 29 of a row.
void print_at(int row, std::string_view text, LineEnd end = LineEnd::newline);

// The start of a pass: the caption, then one step of rain. The rain may nick the caption
// until the next pass reprints it; text printed after the step covers the drops in its cells.
void begin_screen_pass(std::string_view caption);

// The end of a pass: the pause, with `counter` running from 1 to 30000 as the screen's loop
// counter does (a pending F12 acts within it), then one key poll.
KeyText end_screen_pass(std::int16_t& counter);

// A number's decimal digits, with a minus sign before them if negative and no blank.
PrintedNumber decimal_digits(std::int32_t n);

// The score as the high-score rows show it: "00" and its digits, cut to the last four
// characters, so 16 shows 0016, 5 shows 005 and 15000 shows 5000.
PrintedNumber score_field(std::int16_t score);

} // namespace trevlo
