// The keys already held when the window first has the keyboard: none of them is a press
// until the player lets it go (an F12 held from before must not end the game at once).
// Keys are the window system's own numbers (X keycodes).
#pragma once

#include <bitset>

namespace trevlo {

// The window system's keys, by their number: which are down.
using KeySet = std::bitset<256>;

class HeldKeys {
  public:
    // The window has the keyboard for the first time; `down` are the keys held then.
    // Later focus changes hold nothing back: a key the player pressed in the window counts.
    void first_focus(const KeySet& down);
    // A press of `key`: true while it is held since before the first focus (its repeats
    // included), and then it is no press of the game's.
    bool held_from_before(int key) const;
    void released(int key);
    // The window system's raw events are still of use: before the first focus, or while
    // a key held from before is down.
    bool watching() const { return !had_focus_ || held_.any(); }

  private:
    bool had_focus_ = false;
    KeySet held_;
};

} // namespace trevlo
