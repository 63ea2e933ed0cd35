// The renewal rule and the erase, test and draw shared by bonuses and point tokens.
#include "frame/items.h"

#include "frame/contact.h"
#include "numeric/numeric.h"
#include "platform/random.h"

namespace trevlo {

using namespace world;

namespace {
constexpr int16 BEHIND_MARGIN = 80;   // an item this far left of the screen is still kept
constexpr int16 AHEAD_DISTANCE = 650; // a renewed item starts beyond the 640-pixel screen
constexpr float AHEAD_SPREAD = 150.0f;
constexpr float ROWS = 480.0f;
constexpr int16 PICKUP_MARGIN = 8; // an item's radius: touched within SIZE + 8

// Strict: an item exactly 80 pixels behind the left edge is kept one frame more.
bool left_behind(const EXTRA& item) {
    return wrap16(item.X + BEHIND_MARGIN) < ACROSS;
}
} // namespace

bool renew_item_if_due(EXTRA& item) {
    if (item.C != 0 && !left_behind(item)) return false;
    item.X = wrap16(ACROSS + AHEAD_DISTANCE + INT16(RND() * AHEAD_SPREAD));
    item.Y = INT16(RND() * ROWS);
    // Nothing is erased: a taken item went when it was taken, and one left behind
    // lies off the screen.
    return true;
}

bool refresh_item(const EXTRA& item, ItemPicture picture, int colour) {
    picture(wrap16(item.X - PACROSS + PSHAKEX), wrap16(item.Y + PSHAKEY), 0);
    // The test ignores GOING: a waiting ball takes what it touches.
    if (ball_within(item.X, item.Y, PICKUP_MARGIN)) return true;
    picture(wrap16(item.X - ACROSS + SHAKEX), wrap16(item.Y + SHAKEY), colour);
    return false;
}

} // namespace trevlo
