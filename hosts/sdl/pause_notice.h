// What the window shows while the game is paused by the loss of the keyboard: a line over
// the picture, drawn into a copy of it (the game's own picture, and so its screenshots,
// recordings and traces, never hold it).
#pragma once

#include <string_view>

#include "picture/screen.h"

namespace trevlo {

constexpr std::string_view PAUSE_NOTICE = "Paused until this window has the keyboard again";
// The text row (1-based, as the game's own text rows) the notice is printed on, in the
// middle of the picture, and the blank rows of pixels that set it apart above and below.
constexpr int PAUSE_NOTICE_ROW = 15;
constexpr int PAUSE_NOTICE_MARGIN = 4;

// Prints the notice in white on a black band across `picture`, centred.
void draw_pause_notice(ScreenBuffer& picture);

} // namespace trevlo
