// What the bonuses and the point tokens share: where a renewed item appears, and
// the erase, pickup test and draw of one item as each frame makes them.
#pragma once

#include "world/world.h"

namespace trevlo {

// Draws an item's picture centred at screen (x, y) in this colour; colour 0 erases.
using ItemPicture = void (*)(int16 x, int16 y, int colour);

// When the slot chosen this frame is taken (C = 0) or has been left more than 80
// pixels behind the left screen edge, it is placed anew just beyond the right
// edge: X = ACROSS + 650..799, then Y = 0..479, two random draws in that order.
// The caller gives it its C. True when the slot was placed anew.
bool renew_item_if_due(EXTRA& item);

// Erases the item's picture of the last frame, then tests it against the ball. A
// taken item is left undrawn and true returned; otherwise it is drawn anew in
// colour and false returned.
bool refresh_item(const EXTRA& item, ItemPicture picture, int colour);

} // namespace trevlo
