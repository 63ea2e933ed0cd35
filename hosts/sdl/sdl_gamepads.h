// Gamepads through SDL's game controller interface, plugged in and out at any time: the
// d-pad and the left stick are the arrows (repeating while held, as a held key does), A
// is Space, B and Back are Esc, Start is Enter, all into the type-ahead buffer.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace trevlo {

class SdlGamepads {
  public:
    // Taken up once the first picture is shown: a pad already plugged in then arrives as
    // if plugged in now.
    void open_support();
    void handle(const SDL_Event& event, std::int64_t now_us);
    // Repeats due since the last pump all arrive, as a held key's would have.
    void repeat_held_directions(std::int64_t now_us);
    // After a pause: a direction held through it starts its repeat anew.
    void restart_repeats(std::int64_t now_us);
    // A pad's events come from the kernel, not the X server: SDL's own pump must run.
    bool any_open() const { return !pads_.empty(); }
    void close() { pads_.clear(); }

  private:
    struct ControllerCloser {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    // The arrows in the order of a gamepad's directions: up, down, left, right.
    static constexpr int DIRECTIONS = 4;
    struct Gamepad {
        std::unique_ptr<SDL_GameController, ControllerCloser> controller;
        std::array<bool, DIRECTIONS> pad{}, stick{};
        std::array<std::int64_t, DIRECTIONS> next_repeat_us{};
    };

    void handle_button(const SDL_ControllerButtonEvent& button, std::int64_t now_us);
    void handle_axis(const SDL_ControllerAxisEvent& axis, std::int64_t now_us);
    static void set_direction(Gamepad& pad, int direction, bool pad_held, bool stick_held,
                              std::int64_t now_us);

    std::map<SDL_JoystickID, Gamepad> pads_;
};

} // namespace trevlo
