// Start-up, the main menu with its one-line selector, and the quick exit.
#include "shell/main.h"

#include <array>
#include <string_view>

#include "game/game_loop.h"
#include "picture/text.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/help_and_scores.h"
#include "shell/options.h"
#include "shell/program_run.h"
#include "shell/score_entry.h"
#include "shell/screen_loop.h"
#include "shell/settings_file.h"
#include "weather/weather.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
// Every item is 11 characters, so each one printed covers the one before.
constexpr std::array<std::string_view, 5> MENU_ITEMS = {"Play Game  ", "High Scores", "Options    ",
                                                        "Help       ", "Quit       "};

void run_choice() {
    switch (CHOICE) {
    case 1:
        running_screen = RunningScreen::game;
        GAME();
        QUIT = 0; // a game leaves QUIT set; the menu goes on
        break;
    case 2:
        running_screen = RunningScreen::high_scores;
        HIGHSCORES();
        break;
    case 3:
        running_screen = RunningScreen::options;
        OPTIONS();
        break;
    case 4:
        running_screen = RunningScreen::help;
        HELP();
        break;
    case 5:
        QUIT = -1;
        break;
    }
    running_screen = RunningScreen::menu;
}

void act_on_menu_key() {
    if (K.empty()) {
        print_at(11, "-> ", LineEnd::stay);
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

// The run's own state is new with the run; the world's globals are the game's and start as
// a fresh start of the program finds them.
void start_up() {
    reset_world();
    running_screen = RunningScreen::menu;
    arm_quick_exit(QUICKEXIT);
    arm_save_while_playing(save_as_quick_exit_would);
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
        begin_screen_pass("Trevlo 3: Vembrolaxis");
        act_on_menu_key();
        K = end_screen_pass(A);
    } while (QUIT == 0);
}
} // namespace

void save_as_quick_exit_would() {
    with_unfinished_entry_set_aside(SAVEDATA);
}

void QUICKEXIT() {
    abandon_unfinished_score_entry();
    SAVEDATA();
    end_program();
}

void run_program() {
    ProgramRun run;
    start_up();
    menu_loop();
    WEATHER(WEATHER_RAIN);
    QUICKEXIT();
}

} // namespace trevlo
