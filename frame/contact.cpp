// The ball touches a roof when it overlaps the building's span and its lowest
// point is below the roof; it touches a helicopter inside SIZE + 15.
#include "frame/contact.h"

#include <cmath>

#include "numeric/numeric.h"
#include "world/world.h"

namespace trevlo {

using namespace world;

namespace {
constexpr std::int16_t HELICOPTER_MARGIN = 15;

// Strict on every side: a ball exactly tangent to a wall or the roof does not
// touch. There is no lower bound, so a wall met from the side counts too.
bool touches_building(const BUILDING& b) {
    return b.X < wrap16(X + SIZE) && wrap16(b.X + b.W) > wrap16(X - SIZE) &&
           b.Y < wrap16(Y + SIZE) && b.C != 0;
}
} // namespace

bool ball_within(std::int16_t x, std::int16_t y, std::int16_t margin) {
    std::int64_t dx = wrap16(X - x);
    std::int64_t dy = wrap16(Y - y);
    std::int64_t squares = dx * dx + dy * dy;
    return std::sqrt(static_cast<float>(squares)) < static_cast<float>(wrap16(SIZE + margin));
}

void contact_stage() {
    for (int i = 1; i <= B.size; ++i)
        if (touches_building(B[i])) CONTACT = -1;
    for (int i = 1; i <= H.size; ++i)
        if (ball_within(H[i].X, H[i].Y, HELICOPTER_MARGIN) && H[i].C != 0) CONTACT = -1;
    if (CONTACT != 0) {
        // The upward speed is replaced, not added to, whatever was touched.
        YV = CINT(-BOUNCEPOWER);
        SHAKED = 10;
    }
}

} // namespace trevlo
