// The keys held from before the window first had the keyboard, until each is let go.
#include "hosts/sdl/held_keys.h"

namespace trevlo {

namespace {
bool a_key(int key) {
    return key >= 0 && static_cast<std::size_t>(key) < KeySet().size();
}
} // namespace

void HeldKeys::first_focus(const KeySet& down) {
    if (had_focus_) return;
    had_focus_ = true;
    held_ = down;
}

bool HeldKeys::held_from_before(int key) const {
    return a_key(key) && held_.test(static_cast<std::size_t>(key));
}

void HeldKeys::released(int key) {
    if (a_key(key)) held_.reset(static_cast<std::size_t>(key));
}

} // namespace trevlo
