// Gamepads through SDL's game controller interface, plugged in and out at any time:
// the d-pad and the left stick are the arrows (repeating while held, as a held key
// does), A is Space, B and Back are Esc, Start is Enter. They go into the same
// type-ahead buffer as keys, so the game sees keys and nothing else.
#include "hosts/sdl/sdl_host.h"
#include "platform/keyboard.h"

namespace trevlo {

namespace {
constexpr std::uint8_t DIRECTION_KEYS[] = {scan::UP, scan::DOWN, scan::LEFT, scan::RIGHT};
constexpr int UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3;

// The stick counts as pushed beyond half way and as let go below a third, so a
// stick resting near the line does not flutter.
constexpr int STICK_PUSHED = 16384, STICK_RELEASED = 10923;

std::optional<KeyText> button_key(std::uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyText::character(ch::SPACE);
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyText::character(ch::ESC);
    case SDL_CONTROLLER_BUTTON_START:
        return KeyText::character(ch::ENTER);
    default:
        return std::nullopt;
    }
}

int pad_direction(std::uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return RIGHT;
    default:
        return -1;
    }
}

bool stick_held(bool was_held, int along) {
    return was_held ? along > STICK_RELEASED : along > STICK_PUSHED;
}
} // namespace

void SdlHost::open_gamepad_support() {
    // Without it the game still runs on the keyboard.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHost::handle_gamepad(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is the device index here; afterwards events name the instance.
        SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which);
        if (opened == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
        gamepads_[id].controller.reset(opened);
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        gamepads_.erase(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto found = gamepads_.find(event.cbutton.which);
        if (found == gamepads_.end()) return;
        Gamepad& pad = found->second;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        const int direction = pad_direction(event.cbutton.button);
        if (direction >= 0) {
            set_direction(pad, direction, down, pad.stick[direction]);
        } else if (down) {
            if (auto key = button_key(event.cbutton.button)) type_ahead_push(*key);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto found = gamepads_.find(event.caxis.which);
        if (found == gamepads_.end()) return;
        Gamepad& pad = found->second;
        const int value = event.caxis.value;
        int less = -1, more = -1;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) less = LEFT, more = RIGHT;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) less = UP, more = DOWN;
        if (less < 0) return;
        set_direction(pad, less, pad.pad[less], stick_held(pad.stick[less], -value));
        set_direction(pad, more, pad.pad[more], stick_held(pad.stick[more], value));
        break;
    }
    default:
        break;
    }
}

// A direction is held while its d-pad button or the stick holds it; the arrow key
// comes when it starts being held, and repeats from then on.
void SdlHost::set_direction(Gamepad& pad, int direction, bool pad_held, bool stick_held) {
    const std::size_t d = static_cast<std::size_t>(direction);
    const bool was_held = pad.pad[d] || pad.stick[d];
    pad.pad[d] = pad_held;
    pad.stick[d] = stick_held;
    if (was_held || !(pad_held || stick_held)) return;
    type_ahead_push(KeyText::scan_code(DIRECTION_KEYS[d]));
    pad.next_repeat_us[d] = now_us() + HELD_KEY_REPEAT_DELAY_US;
}

// Repeats due since the last pump all arrive, as a held key's would have.
void SdlHost::repeat_held_directions() {
    if (gamepads_.empty()) return;
    const std::int64_t now = now_us();
    for (auto& [id, pad] : gamepads_) {
        for (std::size_t d = 0; d < DIRECTIONS; ++d) {
            if (!pad.pad[d] && !pad.stick[d]) continue;
            while (pad.next_repeat_us[d] <= now) {
                type_ahead_push(KeyText::scan_code(DIRECTION_KEYS[d]));
                pad.next_repeat_us[d] += HELD_KEY_REPEAT_INTERVAL_US;
            }
        }
    }
}

void SdlHost::restart_repeats() {
    const std::int64_t now = now_us();
    for (auto& [id, pad] : gamepads_)
        for (std::int64_t& next : pad.next_repeat_us) next = now + HELD_KEY_REPEAT_DELAY_US;
}

} // namespace trevlo
