// The help screen and the high-score screen of the main menu.
#include "shell/help_and_scores.h"

#include <array>
#include <string_view>

#include "shell/screen_loop.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int FIRST_BODY_ROW = 11;

constexpr std::array<std::string_view, 5> HELP_LINES = {
    "Bounce off the buildings and helecopters", "while collecting points and bonuses.",
    "Get as many points as you can before", "the progress gets to 100%.",
    "You will die if you land on the ground."};

void print_help_lines() {
    for (std::size_t line = 0; line < HELP_LINES.size(); ++line)
        print_at(FIRST_BODY_ROW + static_cast<int>(line), HELP_LINES[line]);
}

// Entry i on row i + 10: its name of 16 characters, so the score fields form a column
// starting at column 46.
void print_score_rows() {
    for (A = 1; A <= S.size; A = static_cast<std::int16_t>(A + 1)) {
        print_at(A + FIRST_BODY_ROW - 1, S[A].N.view(), LineEnd::stay);
        print_text(" ", LineEnd::stay);
        print_text(score_field(S[A].S).view());
    }
}

// Everything is reprinted in every pass, mending what the rain nicked. Any key leaves
// and is used up here.
void show_until_key(std::string_view caption, void (*print_body)()) {
    do {
        begin_screen_pass(caption);
        print_body();
    } while (end_screen_pass(A).empty());
}
} // namespace

void HELP() {
    show_until_key("Trevlo 3: Help", print_help_lines);
}

void HIGHSCORES() {
    show_until_key("Trevlo 3: High Scores", print_score_rows);
}

} // namespace trevlo
