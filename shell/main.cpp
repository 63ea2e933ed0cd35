// Start-up, the main menu with its one-line selector, and the quick exit.
#include "shell/main.h"

#include <array>
#include <string_view>

#include "game/game_loop.h"
#include "game/world.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "platform/text.h"
#include "shell/help_and_scores.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "weather/weather.h"

namespace trevlo {

namespace {
constexpr std::int32_t SCREEN_PAUSE = 30000; // counting steps per pass of every screen

// Every item is 11 characters, so each one printed covers the one before.
constexpr std::array<std::string_view, 5> MENU_ITEMS = {
    "Play Game  ", "High Scores", "Options    ", "Help       ", "Quit       "};

void run_choice() {
    switch (CHOICE) {
    case 1:
        GAME();
        QUIT = 0; // a game leaves QUIT set; the menu goes on
        break;
    case 2: HIGHSCORES(); break;
    case 3: OPTIONS(); break;
    case 4: HELP(); break;
    case 5: QUIT = -1; break;
    }
}

void act_on_menu_key() {
    if (K.empty()) {
        locate(11, 29);
        print_text("-> ", LineEnd::stay);
        print_text(MENU_ITEMS[static_cast<std::size_t>(CHOICE - 1)]);
    } else if (K.is_scan(scan::UP) || K.is_scan(scan::LEFT)) {
        CHOICE = CHOICE - 1;
        if (CHOICE == 0) CHOICE = 5;
    } else if (K.is_scan(scan::RIGHT) || K.is_scan(scan::DOWN)) {
        CHOICE = CHOICE + 1;
        if (CHOICE == 6) CHOICE = 1;
    } else if (K.is(ch::ENTER) || K.is(ch::SPACE)) {
        clear_screen();
        run_choice();
        clear_screen();
    } else if (K.is(ch::ESC)) {
        // A first Esc moves the selector to Quit, a second one quits.
        if (CHOICE == 5)
            QUIT = -1;
        else
            CHOICE = 5;
    }
}

void start_up() {
    arm_quick_exit(QUICKEXIT);
    seed_random(clock_seconds());
    open_screen();
    LOADDATA();
    CHOICE = 1;
    QUIT = 0;
}

void menu_loop() {
    // K holds the key of the previous pass: empty on the first.
    K = KeyText{};
    do {
        locate(9, 29);
        print_text("Trevlo 3: Vembrolaxis");
        WEATHER(WEATHER_RAIN);
        act_on_menu_key();
        pause_counting(A, SCREEN_PAUSE);
        K = poll_key();
    } while (QUIT == 0);
}
} // namespace

void QUICKEXIT() {
    SAVEDATA();
    end_program();
}

void run_program() {
    start_up();
    menu_loop();
    WEATHER(WEATHER_RAIN);
    QUICKEXIT();
}

} // namespace trevlo
