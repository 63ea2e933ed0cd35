// High-score entry after a game.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace trevlo {

// The table as it stood before room was made for an entry, kept until the entry is stored.
// Between the two, the old sixteenth entry stands at the new entry's place.
struct EntrySetAside {
    Table<SCORE, 16> table_before_entry{};
    bool unfinished = false;
};

// Offers a game's score to the high-score table: a score above the sixteenth gets its
// rank, a name typed by the player, and is shown until a key is pressed.
void ADDSCORE(std::int16_t POINTS);

// For the quick exit: while an entry is still being typed, puts the table back as it
// was before room was made for it, so the file never keeps a table with an entry out of
// place. Does nothing at any other time.
void abandon_unfinished_score_entry();

// For a save while the game goes on: runs SAVE with the table as the quick exit would save
// it now (as before an unfinished entry), and gives the entry its table back after.
void with_unfinished_entry_set_aside(void (*save)());

} // namespace trevlo
