// Key scripts for replays: one key a line as "PASS KEY", the key arriving just
// before key poll number PASS.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/keyboard.h"

namespace trevlo::record {

struct ScriptedKey {
    enum class Kind { key, quick_exit };
    std::int64_t poll = 0;
    Kind kind = Kind::key;
    KeyText key;
};

// A key by name: Up, Down, Left, Right, Enter, Esc, Space, Backspace, Tab, Home,
// End, PgUp, PgDn, Ins, Del, F1..F12, Close (the window's close button), Ctrl+A..Ctrl+Z,
// or one printable character. F12 and Close are the quick exit, never a key.
// Char+N and Scan+N (N 0..255) name any other character or scan code.
bool parse_key_name(std::string_view name, ScriptedKey& out);

// The name parse_key_name reads back as this key.
std::string key_name(const KeyText& key);

// Reads a whole script; blank lines and lines starting with '#' are skipped. A bad line
// gives a fault that names it.
Fault parse_key_script(std::istream& in, std::vector<ScriptedKey>& keys);

} // namespace trevlo::record
