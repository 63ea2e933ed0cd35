// The options screen: game speed, camera shake, particles, lit windows and cheat mode.
#include "shell/options.h"

#include <array>
#include <string_view>

#include "numeric/numeric.h"
#include "shell/screen_loop.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr std::int16_t LINES = 5;
constexpr int ROW_BEFORE_FIRST_LINE = 10; // line a stands on row a + 10

// The speed is a delay after every frame: left makes the game faster, right slower.
constexpr std::int32_t SLOW_STEP = 2000;
constexpr std::int32_t SLOWEST = 500000;

constexpr int HIGHLIGHTED = 15, NEIGHBOUR = 7, DARK = 8;

constexpr std::array<std::string_view, LINES> CAPTIONS = {
    "Speed: ", "Camera Shake: ", "Particles: ", "Windows: ", "Cheat Mode: "};

// The on/off setting of lines 2 to 5.
std::int16_t& flag_of_line(int line) {
    switch (line) {
    case 2:
        return SHAKEON;
    case 3:
        return QON;
    case 4:
        return WINDOWON;
    default:
        return CHEAT;
    }
}

// Left and right both flip an on/off line; on the speed line they step the delay within
// its limits.
void change_line(std::int32_t slow_step) {
    if (O != 1) {
        std::int16_t& flag = flag_of_line(O);
        flag = NOT(flag);
    } else if (slow_step < 0 ? SLOW > 0 : SLOW < SLOWEST) {
        SLOW = SLOW + slow_step;
    }
}

void act_on_options_key() {
    if (K.is_scan(scan::UP)) {
        O = static_cast<std::int16_t>(O - 1);
        if (O == 0) O = LINES;
    } else if (K.is_scan(scan::DOWN)) {
        O = static_cast<std::int16_t>(O + 1);
        if (O > LINES) O = 1;
    } else if (K.is_scan(scan::LEFT)) {
        change_line(-SLOW_STEP);
    } else if (K.is_scan(scan::RIGHT)) {
        change_line(SLOW_STEP);
    }
}

// The highlight fades with distance; it does not wrap, so with line 1 highlighted
// line 5 stays dark.
int line_colour(int line) {
    if (line == O) return HIGHLIGHTED;
    if (line == O - 1 || line == O + 1) return NEIGHBOUR;
    return DARK;
}

// Every value leaves no trace of a longer one printed before it in the same cells: the
// blanks after the delay cover the end of "Full Speed", the blank of "On " the last "f"
// of "Off".
void print_value(int line) {
    if (line != 1) {
        print_text(flag_of_line(line) != 0 ? "On " : "Off");
    } else if (SLOW == 0) {
        print_text("Full Speed");
    } else {
        // Shown as the negated delay, by the 32-bit rule: -2147483648 stays itself.
        print_number(wrap32(-static_cast<std::int64_t>(SLOW)), LineEnd::stay);
        print_text("    ");
    }
}

void print_line(int line) {
    set_text_colour(line_colour(line));
    print_at(line + ROW_BEFORE_FIRST_LINE, CAPTIONS[static_cast<std::size_t>(line - 1)],
             LineEnd::stay);
    print_value(line);
}

bool leaves_options(const KeyText& key) {
    return key.is(ch::ENTER) || key.is(ch::ESC) || key.is(ch::SPACE);
}
} // namespace

void OPTIONS() {
    O = 1;
    // On the first pass K is the Enter or Space that chose this screen: none of its keys.
    do {
        begin_screen_pass("Trevlo 3: Options");
        act_on_options_key();
        for (A = 1; A <= LINES; A = static_cast<std::int16_t>(A + 1)) print_line(A);
        // Only this screen changes the colour; everything else is printed in white.
        set_text_colour(HIGHLIGHTED);
        K = end_screen_pass(A);
    } while (!leaves_options(K));
}

} // namespace trevlo
