// Gamepads: their buttons and directions go into the same type-ahead buffer as keys, so
// the game sees keys and nothing else.
#include "hosts/sdl/sdl_gamepads.h"

#include <optional>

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

void SdlGamepads::open_support() {
    // Without it the game still runs on the keyboard.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::handle(const SDL_Event& event, std::int64_t now_us) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is the device index here; afterwards events name the instance.
        SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which);
        if (opened == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
        pads_[id].controller.reset(opened);
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        pads_.erase(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        handle_button(event.cbutton, now_us);
        break;
    case SDL_CONTROLLERAXISMOTION:
        handle_axis(event.caxis, now_us);
        break;
    default:
        break;
    }
}

void SdlGamepads::handle_button(const SDL_ControllerButtonEvent& button, std::int64_t now_us) {
    auto found = pads_.find(button.which);
    if (found == pads_.end()) return;
    Gamepad& pad = found->second;
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    const int direction = pad_direction(button.button);
    if (direction >= 0) {
        set_direction(pad, direction, down, pad.stick[direction], now_us);
    } else if (down) {
        if (auto key = button_key(button.button)) type_ahead_push(*key);
    }
}

void SdlGamepads::handle_axis(const SDL_ControllerAxisEvent& axis, std::int64_t now_us) {
    auto found = pads_.find(axis.which);
    if (found == pads_.end()) return;
    Gamepad& pad = found->second;
    const int value = axis.value;
    int less = -1, more = -1;
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX) less = LEFT, more = RIGHT;
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTY) less = UP, more = DOWN;
    if (less < 0) return;
    set_direction(pad, less, pad.pad[less], stick_held(pad.stick[less], -value), now_us);
    set_direction(pad, more, pad.pad[more], stick_held(pad.stick[more], value), now_us);
}

// A direction is held while its d-pad button or the stick holds it; the arrow key
// comes when it starts being held, and repeats from then on.
void SdlGamepads::set_direction(Gamepad& pad, int direction, bool pad_held, bool stick_held,
                                std::int64_t now_us) {
    const std::size_t d = static_cast<std::size_t>(direction);
    const bool was_held = pad.pad[d] || pad.stick[d];
    pad.pad[d] = pad_held;
    pad.stick[d] = stick_held;
    if (was_held || !(pad_held || stick_held)) return;
    type_ahead_push(KeyText::scan_code(DIRECTION_KEYS[d]));
    pad.next_repeat_us[d] = now_us + HELD_KEY_REPEAT_DELAY_US;
}

void SdlGamepads::repeat_held_directions(std::int64_t now_us) {
    for (auto& [id, pad] : pads_) {
        for (std::size_t d = 0; d < DIRECTIONS; ++d) {
            if (!pad.pad[d] && !pad.stick[d]) continue;
            while (pad.next_repeat_us[d] <= now_us) {
                type_ahead_push(KeyText::scan_code(DIRECTION_KEYS[d]));
                pad.next_repeat_us[d] += HELD_KEY_REPEAT_INTERVAL_US;
            }
        }
    }
}

void SdlGamepads::restart_repeats(std::int64_t now_us) {
    for (auto& [id, pad] : pads_)
        for (std::int64_t& next : pad.next_repeat_us) next = now_us + HELD_KEY_REPEAT_DELAY_US;
}

} // namespace trevlo
