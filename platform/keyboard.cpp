// The type-ahead buffer: a small ring of keys between the host and the key poll.
#include "platform/keyboard.h"

#include "platform/services.h"

namespace trevlo {

void type_ahead_push(KeyText key) {
    TypeAhead& t = services().type_ahead;
    if (key.empty() || t.count == TYPE_AHEAD_SIZE) return; // a full buffer drops the key
    t.ring[static_cast<std::size_t>((t.first + t.count) % TYPE_AHEAD_SIZE)] = key;
    ++t.count;
}

bool type_ahead_pop(KeyText& key) {
    TypeAhead& t = services().type_ahead;
    if (t.count == 0) return false;
    key = t.ring[static_cast<std::size_t>(t.first)];
    t.first = (t.first + 1) % TYPE_AHEAD_SIZE;
    --t.count;
    return true;
}

int type_ahead_count() {
    return services().type_ahead.count;
}

void type_ahead_clear() {
    TypeAhead& t = services().type_ahead;
    t.first = 0;
    t.count = 0;
}

} // namespace trevlo
