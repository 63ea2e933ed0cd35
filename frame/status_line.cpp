// DISPLAYTEXT: progress, points, energy and lives, and the start, continue and
// game-over prompts.
#include "frame/status_line.h"

#include "numeric/numeric.h"
#include "picture/text.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int PROMPT_ROW = 10;

void print_status_line() {
    locate(1, 1);
    print_text("Progress:", LineEnd::stay);
    // The ball's world x over 300, rounded down: up to about 102 at the end.
    print_text(number_text(INT(static_cast<float>(X) / 300.0f)).view(), LineEnd::stay);
    print_text("%  Points:", LineEnd::stay);
    print_number(POINTS, LineEnd::stay);
    print_text(" Energy:", LineEnd::stay);
    print_number(BOUNCEPOWER, LineEnd::stay);
    print_text(" Lives:", LineEnd::stay);
    print_number(LIVES);
}

void print_prompt() {
    if (QUIT != 0) {
        locate(PROMPT_ROW, 35);
        print_text("< Game  Over >");
    } else if (MINACROSS == -256) { // the game has not been started yet
        locate(PROMPT_ROW, 28);
        print_text("< Press [Space] to Start >");
    } else {
        locate(PROMPT_ROW, 26);
        print_text("< Press [Space]  to Continue >");
    }
}
} // namespace

void DISPLAYTEXT() {
    print_status_line();
    // The prompt waits for the shake to settle, so it is printed on a still picture.
    if (SHAKED < 1 && GOING == 0) print_prompt();
}

void blank_prompt_line() {
    locate(PROMPT_ROW, 26);
    print_text("                              ");
}

} // namespace trevlo
