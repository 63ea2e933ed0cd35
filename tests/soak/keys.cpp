// The soak's keys, made as the run goes: the generator, the screens' key mixes, the pilot
// and the menu's Quit held back until the end.
#include "soak/keys.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "platform/keyboard.h"
#include "platform/random.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo::soak {

using namespace world;

namespace {

// ---------------------------------------------------------------------------------------------
// The keys: one every few polls, sometimes a burst or a key held down, some picked for the
// screen that will read them so the run gets everywhere, the rest from every key there is.

KeyText scan_key(std::uint8_t code) {
    return KeyText::scan_code(code);
}
KeyText typed(char c) {
    return KeyText::character(c);
}

const KeyText UP = scan_key(scan::UP), DOWN = scan_key(scan::DOWN), LEFT = scan_key(scan::LEFT),
              RIGHT = scan_key(scan::RIGHT), ENTER = typed(ch::ENTER), ESC = typed(ch::ESC),
              SPACE = typed(ch::SPACE);

struct Weighted {
    KeyText key;
    int weight;
};

const Weighted MENU_KEYS[] = {{UP, 20},    {DOWN, 30},  {LEFT, 5}, {RIGHT, 5},
                              {ENTER, 30}, {SPACE, 10}, {ESC, 8}};
const Weighted OPTIONS_KEYS[] = {{UP, 25},   {DOWN, 25}, {LEFT, 20}, {RIGHT, 20},
                                 {ENTER, 4}, {ESC, 3},   {SPACE, 3}};
// A player who keeps going: right mostly, steering, braking, changing the speed and the
// cheat radius, seldom pausing.
const Weighted PLAYER_KEYS[] = {{RIGHT, 40}, {LEFT, 10},      {SPACE, 14},     {ENTER, 3}, {UP, 6},
                                {DOWN, 6},   {typed('k'), 3}, {typed('K'), 1}, {ESC, 1}};
// One who pauses, gives up and hammers the keys.
const Weighted RESTLESS_KEYS[] = {{RIGHT, 20}, {LEFT, 15}, {SPACE, 15}, {ENTER, 12},
                                  {ESC, 10},   {UP, 10},   {DOWN, 10},  {typed('k'), 8}};
const Weighted ENTRY_KEYS[] = {{typed(ch::BACKSPACE), 10}, {ENTER, 4}, {ESC, 2}};

// Every key the game knows, and the keys it gives no meaning, each as likely.
KeyText any_key(Pcg32& random) {
    static constexpr std::uint8_t SCANS[] = {
        scan::UP,      scan::DOWN,      scan::LEFT,   scan::RIGHT,  scan::HOME, scan::END,
        scan::PAGE_UP, scan::PAGE_DOWN, scan::INSERT, scan::DELETE, scan::F1,   scan::F2,
        scan::F3,      scan::F4,        scan::F5,     scan::F6,     scan::F7,   scan::F8,
        scan::F9,      scan::F10,       scan::F11};
    static constexpr char NAMED[] = {ch::ENTER, ch::ESC, ch::SPACE, ch::BACKSPACE,
                                     ch::TAB,   'k',     'K'};
    const std::uint32_t pick = random.next_u32() % 100;
    if (pick < 30) return scan_key(SCANS[random.next_u32() % std::size(SCANS)]);
    if (pick < 55) return typed(NAMED[random.next_u32() % std::size(NAMED)]);
    if (pick < 70) return typed(static_cast<char>('a' + random.next_u32() % 26));
    if (pick < 80) return typed(static_cast<char>('A' + random.next_u32() % 26));
    if (pick < 90) return typed(static_cast<char>('0' + random.next_u32() % 10));
    return typed(static_cast<char>(1 + random.next_u32() % 255)); // any byte as typed
}

template <std::size_t M> KeyText weighted(Pcg32& random, const Weighted (&keys)[M]) {
    int total = 0;
    for (const Weighted& w : keys) total += w.weight;
    int pick = static_cast<int>(random.next_u32() % static_cast<std::uint32_t>(total));
    for (const Weighted& w : keys) {
        if (pick < w.weight) return w.key;
        pick -= w.weight;
    }
    return keys[0].key;
}

// A player who looks where the ball will come down and steers it onto a roof or a
// helicopter, so that some games go all the way through the city. The key it wants, if any.
bool ball_meets_something(int x, int y) {
    for (int i = 1; i <= B.size; ++i) {
        const BUILDING& b = B[i];
        if (b.C != 0 && b.X < x + SIZE && b.X + b.W > x - SIZE && b.Y < y + SIZE) return true;
    }
    for (int i = 1; i <= H.size; ++i) {
        const HELECOPTER& h = H[i];
        const double dx = x - h.X, dy = y - h.Y;
        if (h.C != 0 && std::sqrt(dx * dx + dy * dy) < SIZE + 15) return true;
    }
    return false;
}
bool comes_down_safely(int speed) {
    int x = X, y = Y, yv = YV;
    for (int frame = 0; frame < 400; ++frame) {
        x += speed;
        y += yv;
        ++yv;
        if (y + SIZE > 479) return false;
        if (ball_meets_something(x, y)) return true;
    }
    return true;
}
bool pilot_key(KeyText& key) {
    if (QUIT != 0) { // the game is over: leave the prompt
        key = ENTER;
        return true;
    }
    if (GOING == 0) { // start, or go on after a landing
        key = SPACE;
        return true;
    }
    const struct {
        KeyText key;
        int16 xv;
    } steering[] = {{RIGHT, 8}, {SPACE, int16(-WIND)}, {LEFT, -8}};
    for (const auto& s : steering) {
        if (!comes_down_safely(s.xv + WIND)) continue;
        if (XV == s.xv) return false;
        key = s.key;
        return true;
    }
    if (XV == 8) return false;
    key = RIGHT;
    return true;
}

class KeyMaker {
  public:
    explicit KeyMaker(std::uint64_t seed) : random_(seed) {}

    // The keys that arrive before this poll, into the type-ahead buffer.
    void before_poll(std::int64_t poll) {
        const bool in_game = running_screen == RunningScreen::game;
        if (in_game && !was_in_game_) choose_mood();
        was_in_game_ = in_game;
        if (in_game && mood_ == Mood::pilot && poll >= next_pilot_poll_) {
            KeyText key;
            if (pilot_key(key)) {
                send(key);
                next_pilot_poll_ = poll + 2;
            }
            if (!chance(10)) return; // now and then a stray key besides
        }
        if (hold_left_ > 0) { // a key held down repeats at every poll
            --hold_left_;
            send(hold_key_);
            return;
        }
        if (poll < next_poll_) return;
        next_poll_ = poll + gap();
        if (chance(1)) { // held down long enough to take a setting from end to end
            hold_key_ = pick();
            hold_left_ = 50 + static_cast<int>(random_.next_u32() % 250);
            return;
        }
        int count = 1;
        if (chance(12)) count = 2 + static_cast<int>(random_.next_u32() % 6); // a burst
        const bool mashed = chance(2); // one key hit faster than the buffer empties
        if (mashed) count = 8 + static_cast<int>(random_.next_u32() % 16);
        KeyText key = pick();
        for (int n = 0; n < count; ++n) {
            send(key);
            if (!mashed) key = pick();
        }
    }

    // The menu's Quit would end the program before the last poll; the quick exit comes
    // only at the end, so a key that would quit now is held back. The buffer's first key
    // is the one this poll takes, and the menu acts on it with the choice as it is now.
    void hold_back_menu_quits() {
        if (running_screen != RunningScreen::menu) return;
        KeyText keys[TYPE_AHEAD_SIZE];
        int count = 0;
        while (count < TYPE_AHEAD_SIZE && type_ahead_pop(keys[count])) ++count;
        int first = 0;
        while (first < count && quits_menu(keys[first])) {
            ++first;
            ++held_back;
        }
        for (int n = first; n < count; ++n) type_ahead_push(keys[n]);
    }

    std::int64_t sent = 0, held_back = 0, overflowed = 0;

  private:
    void send(const KeyText& key) {
        if (type_ahead_count() == TYPE_AHEAD_SIZE) ++overflowed;
        type_ahead_push(key);
        ++sent;
    }
    static bool quits_menu(const KeyText& k) {
        return CHOICE == 5 && (k.is(ch::ESC) || k.is(ch::ENTER) || k.is(ch::SPACE));
    }
    bool chance(std::uint32_t percent) { return random_.next_u32() % 100 < percent; }
    // Mostly a key every 1 to 6 polls; now and then the player lets the game run, and once
    // in a long while walks away for a minute or two.
    std::int64_t gap() {
        if (random_.next_u32() % 20000 == 0) return 4000 + random_.next_u32() % 4000;
        if (chance(5)) return 20 + random_.next_u32() % 200;
        return 1 + random_.next_u32() % 6;
    }
    KeyText pick() {
        if (chance(running_screen == RunningScreen::game && mood_ != Mood::restless ? 10 : 25))
            return any_key(random_);
        switch (running_screen) {
        case RunningScreen::menu:
            return weighted(random_, MENU_KEYS);
        case RunningScreen::options:
            return weighted(random_, OPTIONS_KEYS);
        case RunningScreen::game:
            return mood_ == Mood::restless ? weighted(random_, RESTLESS_KEYS)
                                           : weighted(random_, PLAYER_KEYS);
        case RunningScreen::entry:
            return chance(70) ? any_key(random_) : weighted(random_, ENTRY_KEYS);
        default:
            return any_key(random_);
        }
    }

    Pcg32 random_;
    std::int64_t next_poll_ = 1;
    enum class Mood { pilot, player, restless };
    void choose_mood() {
        const std::uint32_t pick = random_.next_u32() % 100;
        mood_ = pick < 40 ? Mood::pilot : pick < 75 ? Mood::player : Mood::restless;
    }
    Mood mood_ = Mood::pilot;
    std::int64_t next_pilot_poll_ = 0;
    bool was_in_game_ = false;
    KeyText hold_key_;
    int hold_left_ = 0;
};

std::optional<KeyMaker> maker;

} // namespace

void seed_keys(std::uint64_t seed) {
    maker.emplace(seed);
}

void keys_before_poll(std::int64_t poll) {
    maker->before_poll(poll);
    maker->hold_back_menu_quits();
}

KeyCounts key_counts() {
    return {maker->sent, maker->held_back, maker->overflowed};
}

} // namespace trevlo::soak
