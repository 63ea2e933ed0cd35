// The type-ahead buffer: a small ring of keys between the host and the key poll.
#include "platform/keyboard.h"

#include <array>

namespace trevlo {

namespace {
std::array<KeyText, TYPE_AHEAD_SIZE> ring;
int first = 0;
int count = 0;
} // namespace

void type_ahead_push(KeyText key) {
    if (key.empty() || count == TYPE_AHEAD_SIZE) return; // a full buffer drops the key
    ring[static_cast<std::size_t>((first + count) % TYPE_AHEAD_SIZE)] = key;
    ++count;
}

bool type_ahead_pop(KeyText& key) {
    if (count == 0) return false;
    key = ring[static_cast<std::size_t>(first)];
    first = (first + 1) % TYPE_AHEAD_SIZE;
    --count;
    return true;
}

int type_ahead_count() {
    return count;
}

void type_ahead_clear() {
    first = 0;
    count = 0;
}

} // namespace trevlo
